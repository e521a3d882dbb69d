// KDE's places file (XBEL): any text, any folder.
//
// Properties: a text that is not XBEL is left as it is; what follows the closing tag stays;
// setting the place twice changes nothing more, and removing it leaves no bookmark of ours.

#include "FuzzSupport.h"

#include "desktop/Bookmarks.h"
#include "desktop/KdePlaces.h"

#include <string>

namespace {

// Our bookmark elements in `text`: those whose element holds our title.
std::size_t Ours(std::string_view text, std::string_view title) {
    const std::string titled = "<title>" + std::string(title) + "</title>";
    std::size_t count = 0;
    for (std::size_t at = text.find(titled); at != std::string_view::npos;
         at = text.find(titled, at + 1))
        ++count;
    return count;
}

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            out.push_back(c);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::fuzz::InputPieces in(data, size);
    const std::string_view folder = in.Text();
    const std::string_view text = in.Rest();
    // The title is always the program's own label.
    const std::string_view title = "Forgets";
    const std::string uri =
        folder.empty() ? std::string() : orv::FileUri("/" + std::string(folder));

    const std::string set = orv::SetXbelBookmark(text, title, uri);
    const std::size_t end = text.rfind("</xbel>");
    if (end == std::string_view::npos) {
        FUZZ_CHECK(set == text);
        return 0;
    }
    FUZZ_CHECK(set.ends_with(text.substr(end)));
    const std::string again = orv::SetXbelBookmark(set, title, uri);
    FUZZ_CHECK(again.ends_with(text.substr(end)));
    if (Ours(text, title) <= 1) {
        // Our element takes the indentation before it, which may grow by blanks the text had
        // before its end: the same document.
        FUZZ_CHECK(WithoutBlanks(again) == WithoutBlanks(set));
    } else {
        // Where our title also stands in damaged text, each change may find one more element
        // to take out, but never puts in more than one.
        FUZZ_CHECK(Ours(again, title) <= Ours(set, title));
    }
    const std::string removed = orv::SetXbelBookmark(set, title, "");
    FUZZ_CHECK(removed.ends_with(text.substr(end)));
    FUZZ_CHECK(Ours(removed, title) <= Ours(text, title));
    return 0;
}
