/*
 * Checks whether the application font has a glyph for every character of the given texts. When it
 * does not, it tries a few named Japanese families and then every family the font database lists
 * for the Japanese writing system, keeping the first one that covers them all. The starting font
 * is put back when none does.
 */
#include "ui/common/UiFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace orv::ui {

bool FontCovers(const QStringList& texts) {
    const QFontMetrics metrics(QApplication::font());
    // Spaces are not checked. An empty list, or texts made only of spaces, counts as covered.
    for (const QString& text : texts)
        for (char32_t c : text.toUcs4())
            if (c != U' ' && !metrics.inFontUcs4(c))
                return false;
    return true;
}

bool ChooseJapaneseFont(const QStringList& texts) {
    if (FontCovers(texts))
        return true;
    const QFont current = QApplication::font();
    QStringList candidates{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
                           QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans JP")};
    candidates << QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& family : candidates) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        // Only the family changes: the size and style of the current font are kept. The font is
        // set on the application because FontCovers measures QApplication::font().
        QFont font = current;
        font.setFamilies({family});
        QApplication::setFont(font);
        if (FontCovers(texts))
            return true;
    }
    // No candidate covered the texts, so the font from before the search comes back.
    QApplication::setFont(current);
    return false;
}

} // namespace orv::ui
