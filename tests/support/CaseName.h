#pragma once

// Names for the cases of parameterised tests, so that test lists (ctest -N, --gtest_list_tests)
// and failures show what a case is about rather than its index.

#include <cctype>
#include <string>
#include <string_view>

namespace orv::test {

// The words of a description run together, each capitalised, as GoogleTest accepts in a name:
// "count above one hundred" -> "CountAboveOneHundred", ".Trash-1000" -> "Trash1000". Anything
// but ASCII letters and digits separates words.
inline std::string CaseName(std::string_view words) {
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || !std::isalnum(byte)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name;
}

} // namespace orv::test
