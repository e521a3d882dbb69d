/*
 * Picks the language from the stored setting or the desktop's list, and swaps the program's and
 * Qt's translators on the application. The last language installed is kept in a file-level
 * variable. It falls back to Japanese when the program's catalog fails to load or the catalogs are
 * removed. A QCoreApplication must exist before the first install or reset, because both
 * translators are created as its children on first use.
 */
#include "ui/common/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orv::ui {

namespace {

// Japanese until an install succeeds, because the untranslated source texts are Japanese.
UiLanguage g_current = UiLanguage::Japanese;

// Kept for the program's life: QCoreApplication only holds pointers to them.
QTranslator& OwnCatalog() {
    // Created once and parented to the application, so the same object is removed and installed
    // again on every later call.
    static QTranslator* translator = new QTranslator(QCoreApplication::instance());
    return *translator;
}

QTranslator& QtCatalog() {
    static QTranslator* translator = new QTranslator(QCoreApplication::instance());
    return *translator;
}

} // namespace

// Any stored value other than 1 or 2, such as 0 or 3, falls through to the desktop list. For
// example, ["de-DE", "en-US", "ja"] gives English, because "en-US" comes before "ja".
UiLanguage ChooseUiLanguage(std::uint32_t stored, const QStringList& desktopLanguages) {
    if (stored == kLanguageJapanese)
        return UiLanguage::Japanese;
    if (stored == kLanguageEnglish)
        return UiLanguage::English;
    for (const QString& language : desktopLanguages) {
        // "ja", "ja-JP", "ja_JP"; "C" and "POSIX" say nothing about a language.
        if (language.startsWith(QLatin1String("ja"), Qt::CaseInsensitive))
            return UiLanguage::Japanese;
        if (language.startsWith(QLatin1String("en"), Qt::CaseInsensitive))
            return UiLanguage::English;
    }
    return UiLanguage::English;
}

bool InstallUiLanguage(UiLanguage language) {
    const QString code =
        language == UiLanguage::Japanese ? QStringLiteral("ja") : QStringLiteral("en");
    // Both translators are removed first, so a second install never leaves a translator from the
    // earlier language behind. A failed load leaves the program's catalog uninstalled.
    QCoreApplication::removeTranslator(&OwnCatalog());
    QCoreApplication::removeTranslator(&QtCatalog());
    const bool loaded = OwnCatalog().load(QStringLiteral(":/i18n/orvanta_%1.qm").arg(code));
    if (loaded)
        QCoreApplication::installTranslator(&OwnCatalog());
    // Qt's texts are English without a catalog; Debian's qt6-translations-l10n has Japanese.
    if (language == UiLanguage::Japanese &&
        QtCatalog().load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&QtCatalog());
    // Only the program's catalog decides the result. The Qt catalog loads only for Japanese, and
    // whether it loads changes neither the return value nor g_current.
    g_current = loaded ? language : UiLanguage::Japanese;
    return loaded;
}

void ResetUiLanguage() {
    QCoreApplication::removeTranslator(&OwnCatalog());
    QCoreApplication::removeTranslator(&QtCatalog());
    g_current = UiLanguage::Japanese;
}

UiLanguage CurrentUiLanguage() {
    return g_current;
}

} // namespace orv::ui
