#pragma once

// The program's texts are Japanese: when the desktop's UI font lacks any of their characters,
// a Japanese font of the system takes its place, so that no text shows as empty boxes.

#include <QStringList>

namespace orv::ui {

// True when the application font has every character of `texts`.
bool FontCovers(const QStringList& texts);

// Sets a Japanese font as the application font when the current one does not cover `texts`.
// Returns whether the texts are covered afterwards.
bool ChooseJapaneseFont(const QStringList& texts);

} // namespace orv::ui
