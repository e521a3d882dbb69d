#pragma once

#include <string>

namespace orv::cli {

// What to do while no settings have been saved yet.
std::string FirstRunAdvice();

} // namespace orv::cli
