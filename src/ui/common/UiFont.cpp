#include "ui/common/UiFont.h"

#include "ui/common/MessagePresenter.h"
#include "ui/tray/AboutDlg.h"
#include "ui/tray/MenuModel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace orv::ui {

QStringList TrayTexts() {
    QStringList texts;
    for (const MenuEntry& entry : kTrayMenu)
        if (entry.command != 0)
            texts << QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()));
    texts << QString::fromUtf8(kHeldDeletionsText.data(), qsizetype(kHeldDeletionsText.size()));
    for (int id : {102, 109, 110, 125, 126, 135, 137})
        texts << TableText(id);
    texts << QStringLiteral("バージョン情報 Orvanta") << CAboutDlg::Texts() << QStringLiteral("OK");
    return texts;
}

bool FontCovers(const QStringList& texts) {
    const QFontMetrics metrics(QApplication::font());
    for (const QString& text : texts)
        for (char32_t c : text.toUcs4())
            if (c != U' ' && !metrics.inFontUcs4(c))
                return false;
    return true;
}

bool ChooseJapaneseFont() {
    const QStringList texts = TrayTexts();
    if (FontCovers(texts))
        return true;
    const QFont current = QApplication::font();
    QStringList candidates{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
                           QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans JP")};
    candidates << QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& family : candidates) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        QFont font = current;
        font.setFamilies({family});
        QApplication::setFont(font);
        if (FontCovers(texts))
            return true;
    }
    QApplication::setFont(current);
    return false;
}

} // namespace orv::ui
