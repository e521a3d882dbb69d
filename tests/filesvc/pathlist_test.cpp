/*
 * Checks the "|"-terminated path lists: TakeListItem cuts off and returns the text before the
 * first "|", or the whole text when none is left. AppendListItem and PrependListItem each add an
 * item followed by "|", skipping empty items.
 */
#include "filesvc/PathList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

struct TakeCase {
    std::string list;
    std::string item;
    std::string rest;
};

TEST(TakeListItem, TakesTheFirstItemAndLeavesTheRest) {
    // A last item without "|" is taken whole, a leading "|" yields an empty item, and ";" is
    // ordinary text.
    const std::vector<TakeCase> cases = {
        {"a|b|", "a", "b|"}, {"b|", "b", ""},   {"c", "c", ""},
        {"", "", ""},        {"|x|", "", "x|"}, {"/p;q|/r;s|", "/p;q", "/r;s|"},
    };
    for (const auto& c : cases) {
        std::string list = c.list;
        EXPECT_EQ(TakeListItem(list), c.item) << c.list;
        EXPECT_EQ(list, c.rest) << c.list;
    }
}

TEST(PathList, AppendAndPrependIgnoreEmptyItems) {
    std::string list;
    AppendListItem(list, "b");
    AppendListItem(list, "");
    PrependListItem("a", list);
    PrependListItem("", list);
    AppendListItem(list, "c");
    EXPECT_EQ(list, "a|b|c|");

    std::vector<std::string> taken;
    // Taking until the list is empty returns the items in the order they were built.
    while (!list.empty())
        taken.push_back(TakeListItem(list));
    EXPECT_EQ(taken, (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
} // namespace orv
