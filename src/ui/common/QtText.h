#pragma once

// Where the core's texts become Qt's. The core's texts are UTF-8 (names, settings texts, paths
// to show); QString::toStdString is the way back, for what the user typed.

#include "res/Strings.h"

#include <QString>

#include <string_view>
#include <utility>
#include <vector>

namespace orv::ui {

QString FromUtf8(std::string_view text);

// The string table's text of `id`, one of the kText constants, in the program's language.
QString TableText(int id);
// A text the core took from the string table (a drive type), in the program's language.
QString TranslateTableText(std::string_view text);

// Every number of the table with its text as the catalogs know it (for the tests).
std::vector<std::pair<int, std::string_view>> TableSources();

} // namespace orv::ui
