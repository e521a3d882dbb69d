#pragma once

#include <string_view>

namespace orv {

// The program's string table, addressed by the numbers the dialogs and messages use.
// Returns the empty text for a number the table does not hold.
std::string_view LoadString(int id);

} // namespace orv
