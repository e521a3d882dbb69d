// The GTK bookmarks file: any text, any label, any folder.
//
// Properties: every line that is not ours stays as it was, in its place; ours is there once
// (or not at all when removed); setting it twice changes nothing more.

#include "FuzzSupport.h"

#include "desktop/Bookmarks.h"

#include <string>
#include <vector>

namespace {

std::string_view LabelOf(std::string_view line) {
    const std::size_t space = line.find(' ');
    return space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> OthersOf(std::string_view text, std::string_view label) {
    std::vector<std::string_view> others;
    for (std::string_view line : Lines(text))
        if (LabelOf(line) != label)
            others.push_back(line);
    return others;
}

std::size_t OursIn(std::string_view text, std::string_view label, std::string_view uri) {
    std::size_t count = 0;
    for (std::string_view line : Lines(text)) {
        if (LabelOf(line) == label) {
            FUZZ_CHECK(line.substr(0, line.find(' ')) == uri);
            ++count;
        }
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::fuzz::InputPieces in(data, size);
    const std::string_view label = in.Text();
    const std::string_view folder = in.Text();
    const std::string_view text = in.Rest();
    // Labels are ours, and never hold a line break.
    if (label.find_first_of("\r\n") != std::string_view::npos)
        return 0;
    const std::string uri =
        folder.empty() ? std::string() : orv::FileUri("/" + std::string(folder));
    FUZZ_CHECK(uri.find_first_of(" \r\n") == std::string::npos);

    const std::string set = orv::SetBookmarkLine(text, label, uri);
    FUZZ_CHECK(OthersOf(set, label) == OthersOf(text, label));
    FUZZ_CHECK(OursIn(set, label, uri) == (uri.empty() ? 0 : 1));
    FUZZ_CHECK(orv::SetBookmarkLine(set, label, uri) == set);

    const std::string removed = orv::SetBookmarkLine(set, label, "");
    FUZZ_CHECK(OthersOf(removed, label) == OthersOf(text, label));
    FUZZ_CHECK(OursIn(removed, label, "") == 0);
    return 0;
}
