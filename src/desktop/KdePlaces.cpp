#include "desktop/KdePlaces.h"

#include "desktop/Bookmarks.h"
#include "filesvc/PathUtil.h"

#include <utility>
#include <vector>

namespace orv {

namespace {

// Start of the next "<bookmark" element at or after `from` ("<bookmark:icon" is another tag).
std::size_t FindBookmarkStart(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find("<bookmark", from); at != std::string_view::npos;
         at = text.find("<bookmark", at + 1)) {
        const std::size_t next = at + 9;
        if (next < text.size() &&
            (text[next] == ' ' || text[next] == '>' || text[next] == '\n' || text[next] == '\t'))
            return at;
    }
    return std::string_view::npos;
}

std::string Element(std::string_view indent, std::string_view title, std::string_view uri) {
    std::string out;
    out += indent;
    out += "<bookmark href=\"";
    out += uri;
    out += "\">\n";
    out += indent;
    out += " <title>";
    out += title;
    out += "</title>\n";
    out += indent;
    out += "</bookmark>\n";
    return out;
}

} // namespace

std::string SetXbelBookmark(std::string_view text, std::string_view title, std::string_view uri) {
    const std::size_t end = text.rfind("</xbel>");
    if (end == std::string_view::npos)
        return std::string(text);
    const std::string titled = "<title>" + std::string(title) + "</title>";
    // Our elements, each with the indentation before it and the line end after it.
    std::vector<std::pair<std::size_t, std::size_t>> ours;
    // Bookmarks lie inside the document: a start before its opening tag is damage, never the
    // start of an element of ours, and a text that does not open before it ends is no XBEL.
    const std::size_t open = text.find("<xbel");
    if (open == std::string_view::npos || open > end)
        return std::string(text);
    for (std::size_t at = FindBookmarkStart(text, open);
         at != std::string_view::npos && at < end;) {
        // An element that closes only after the document does is not one to touch: replacing
        // it would take the document's end with it.
        const std::size_t close = text.find("</bookmark>", at);
        if (close == std::string_view::npos || close > end)
            break;
        // Bookmarks do not nest: a start left open before this element's own is not part of
        // it, and stays as it is.
        for (std::size_t inner = FindBookmarkStart(text, at + 1); inner < close;
             inner = FindBookmarkStart(text, inner + 1))
            at = inner;
        std::size_t stop = close + 11;
        if (text.substr(at, stop - at).find(titled) != std::string_view::npos) {
            std::size_t begin = at;
            while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t'))
                --begin;
            if (stop < text.size() && text[stop] == '\n')
                ++stop;
            ours.emplace_back(begin, stop);
        }
        at = FindBookmarkStart(text, close);
    }
    std::string out;
    std::size_t copied = 0;
    bool placed = uri.empty();
    for (const auto& [begin, stop] : ours) {
        out += text.substr(copied, begin - copied);
        if (!placed) {
            std::size_t indentEnd = begin;
            while (text[indentEnd] == ' ' || text[indentEnd] == '\t')
                ++indentEnd;
            out += Element(text.substr(begin, indentEnd - begin), title, uri);
            placed = true;
        }
        copied = stop;
    }
    if (!placed) {
        out += text.substr(copied, end - copied);
        out += Element(" ", title, uri);
        copied = end;
    }
    out += text.substr(copied);
    return out;
}

Path KdePlacesFile(Platform& platform) {
    const Path data = platform.GetSpecialFolder(SpecialFolder::DataHome);
    return data.empty() ? Path() : data / "user-places.xbel";
}

bool UpdateKdePlace(Platform& platform, std::string_view title, const Path& target) {
    const Path file = KdePlacesFile(platform);
    if (file.empty())
        return false;
    auto info = platform.Status(file);
    if (!info)
        return IsNotFound(info.error()); // no KDE places: nothing to keep up
    if (!info->IsFile())
        return false;
    auto before = platform.ReadWholeFile(file);
    if (!before)
        return false;
    const std::string after =
        SetXbelBookmark(*before, title, target.empty() ? std::string() : FileUri(target));
    if (after == *before)
        return true;
    return platform.WriteFileAtomic(FollowFileLinks(platform, file), after) == 0;
}

} // namespace orv
