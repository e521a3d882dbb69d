#pragma once

// "|"-terminated lists: "a|b|" holds a and b. Mirror sources and Twin pairs live in this form.

#include <string>
#include <string_view>

namespace orv {

void AppendListItem(std::string& list, std::string_view item);
void PrependListItem(std::string_view item, std::string& list);
std::string TakeListItem(std::string& list);

} // namespace orv
