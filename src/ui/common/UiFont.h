#pragma once

// The tray's texts are Japanese: when the desktop's UI font lacks any of their characters, a
// Japanese font of the system takes its place, so that no text shows as empty boxes.

#include <QStringList>

namespace orv::ui {

// Every text the tray program itself shows: menu items, tooltip, message texts and captions,
// the About box.
QStringList TrayTexts();

// True when the application font has every character of `texts`.
bool FontCovers(const QStringList& texts);

// Sets a Japanese font as the application font when the current one does not cover the
// tray's texts. Returns whether the texts are covered afterwards.
bool ChooseJapaneseFont();

} // namespace orv::ui
