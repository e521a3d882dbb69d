#pragma once

// Where the core's texts become Qt's. The core's texts are UTF-8 (names, settings texts, paths
// to show); QString::toStdString is the way back, for what the user typed.

#include "res/Strings.h"

#include <QString>

#include <string_view>

namespace orv::ui {

QString FromUtf8(std::string_view text);

// The string table's text of `id`, one of the kText constants.
QString TableText(int id);

} // namespace orv::ui
