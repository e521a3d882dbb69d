#pragma once

// Which language the tray program speaks. Its source texts are Japanese; every other language
// of the desktop gets the English catalog, Japanese the source-language one. The setting
// "general.language" (0 auto, 1 Japanese, 2 English) overrides the desktop's choice.

#include <QStringList>

#include <cstdint>

namespace orv::ui {

enum class UiLanguage { Japanese, English };

// The stored values of "general.language".
inline constexpr std::uint32_t kLanguageAuto = 0;
inline constexpr std::uint32_t kLanguageJapanese = 1;
inline constexpr std::uint32_t kLanguageEnglish = 2;

// The language for the setting `stored` and the desktop's languages in order of preference
// (QLocale::uiLanguages: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG). The first of them that is
// Japanese or English decides; none of them: English.
UiLanguage ChooseUiLanguage(std::uint32_t stored, const QStringList& desktopLanguages);

// Puts the program's catalog and Qt's own (standard buttons, the folder picker) for `language`
// in place of any installed before. Returns false when the program's catalog could not be
// loaded; the texts then stay Japanese.
bool InstallUiLanguage(UiLanguage language);

// Takes both catalogs away again: the source texts show as they are (the widget tests' state).
void ResetUiLanguage();

// The language installed last (Japanese before any).
UiLanguage CurrentUiLanguage();

} // namespace orv::ui
