/*
 * Builds and reads "|"-terminated lists: appending and prepending skip empty items, so no empty
 * item is ever stored, and taking removes the front item with its bar.
 */
#include "filesvc/PathList.h"

#include <utility>

namespace orv {

void AppendListItem(std::string& list, std::string_view item) {
    if (item.empty())
        return;
    list += item;
    list += '|';
}

void PrependListItem(std::string_view item, std::string& list) {
    if (item.empty())
        return;
    std::string joined;
    joined.reserve(item.size() + 1 + list.size());
    joined += item;
    joined += '|';
    joined += list;
    list = std::move(joined);
}

std::string TakeListItem(std::string& list) {
    std::size_t bar = list.find('|');
    // Without a bar the rest is the last item: "a" yields "a" and leaves the list empty.
    if (bar == std::string::npos) {
        std::string item = std::move(list);
        list.clear();
        return item;
    }
    std::string item = list.substr(0, bar);
    list.erase(0, bar + 1);
    return item;
}

} // namespace orv
