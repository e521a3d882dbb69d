#pragma once

// The XDG autostart entry that starts the tray program at log-on.

#include "platform/Platform.h"

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// File name of the entry in the autostart folder.
inline constexpr std::string_view kAutostartFileName = "Orvanta.desktop";

// The entry's text for a program at `programPath`; nothing when the path cannot be written
// into a desktop entry (not absolute, not UTF-8, or holding a line break).
std::optional<std::string> AutostartEntryText(const Path& programPath);

// The program path as one argument of an Exec line, quoted when it needs to be.
std::string QuoteExecArgument(std::string_view argument);

} // namespace orv
