#include "desktop/Bookmarks.h"

#include "filesvc/PathUtil.h"

#include <cstdio>

namespace orv {

namespace {

bool Unreserved(unsigned char c) {
    // The "/" is left unencoded so that path separators stay literal in the URI.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// The label of a bookmark line: the text after the first space, or empty.
std::string_view LabelOf(std::string_view line) {
    const std::size_t space = line.find(' ');
    return space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
}

} // namespace

std::string FileUri(const Path& path) {
    std::string out = "file://";
    for (char c : path.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (Unreserved(u)) {
            out.push_back(c);
        } else {
            char buffer[4];
            // Four bytes hold "%XX" and its terminator; a space (0x20) becomes "%20".
            std::snprintf(buffer, sizeof buffer, "%%%02X", u);
            out += buffer;
        }
    }
    return out;
}

std::string SetBookmarkLine(std::string_view text, std::string_view label, std::string_view uri) {
    const std::string wanted =
        uri.empty() ? std::string() : std::string(uri) + " " + std::string(label) + "\n";
    std::string out;
    // With an empty uri, placed starts true, so every matching line is dropped and nothing is
    // appended.
    bool placed = wanted.empty();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, next - start);
        // The label is compared without the LF or CRLF ending, so CRLF files match too. Lines that
        // do not match are copied with their original ending.
        std::string_view bare = line;
        if (bare.ends_with('\n'))
            bare.remove_suffix(1);
        if (bare.ends_with('\r'))
            bare.remove_suffix(1);
        start = next;
        // LabelOf takes everything after the first space, so a label that contains spaces still
        // matches as a whole.
        if (LabelOf(bare) != label) {
            out += line;
            continue;
        }
        if (!placed) {
            out += wanted;
            placed = true;
        }
    }
    if (!placed) {
        // A last line without LF gets one first, so the new line does not join it.
        if (!out.empty() && out.back() != '\n')
            out.push_back('\n');
        out += wanted;
    }
    return out;
}

Path GtkBookmarksFile(Platform& platform) {
    const Path config = platform.GetSpecialFolder(SpecialFolder::ConfigHome);
    return config.empty() ? Path() : config / "gtk-3.0" / "bookmarks";
}

bool UpdateGtkBookmark(Platform& platform, std::string_view label, const Path& target) {
    Path file = GtkBookmarksFile(platform);
    if (file.empty())
        return false;
    auto info = platform.Status(file);
    if (info && info->IsSymlink()) {
        // Kept in a dotfiles folder, say: edit the file itself, keep the link.
        auto pointed = platform.ReadSymlink(file);
        if (!pointed)
            return false;
        Path resolved = file.parent_path() / *pointed;
        auto normal = NormalizePath(resolved.string());
        if (!normal)
            return false;
        file = *normal;
        info = platform.Status(file);
    }
    std::string before;
    if (info) {
        if (!info->IsFile())
            return false;
        auto bytes = platform.ReadWholeFile(file);
        if (!bytes)
            return false;
        before = std::move(*bytes);
    } else if (!IsNotFound(info.error())) {
        return false;
    } else if (target.empty()) {
        return true; // nothing to remove, nothing to add
    }
    const std::string after =
        SetBookmarkLine(before, label, target.empty() ? std::string() : FileUri(target));
    // An existing file whose text would not change is left untouched.
    if (after == before && info)
        return true;
    if (!info && !CreateDirectoryChain(platform, file.parent_path()))
        return false;
    // A result of 0 from WriteFileAtomic is taken as success.
    return platform.WriteFileAtomic(FollowFileLinks(platform, file), after) == 0;
}

} // namespace orv
