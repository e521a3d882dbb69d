#pragma once

#include <string>
#include <string_view>

namespace orv::cli {

// Help of one command ("status", "run", "daemon", "settings"), or of the program for any
// other topic.
std::string HelpText(std::string_view topic);

// What to do while no settings have been saved yet.
std::string FirstRunAdvice();

} // namespace orv::cli
