/*
 * Reads and edits the ".hidden" name list in a folder's parent. IsHiddenMarked looks for a line
 * exactly equal to the folder's name. SetHiddenMark either drops every copy of that line or
 * appends one. It deletes the file when no lines remain, and otherwise rewrites it atomically with
 * LF endings.
 */
#include "desktop/HiddenMark.h"

#include "filesvc/PathUtil.h"

#include <string>
#include <vector>

namespace orv {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final LF adds no empty last line, so "a\n\nb" splits into "a", "", "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

bool IsHiddenMarked(Platform& platform, const Path& folder) {
    if (!folder.is_absolute() || !folder.has_parent_path())
        return false;
    auto bytes = platform.ReadWholeFile(folder.parent_path() / ".hidden");
    if (!bytes)
        return false;
    const std::string name = folder.filename().string();
    for (const std::string& line : SplitLines(*bytes))
        if (line == name)
            return true;
    return false;
}

ErrorCode SetHiddenMark(Platform& platform, const Path& folder, bool hidden) {
    if (!folder.is_absolute() || folder.filename().empty())
        return EINVAL;
    const Path file = folder.parent_path() / ".hidden";
    const std::string name = folder.filename().string();
    auto bytes = platform.ReadWholeFile(file);
    // A missing or unreadable ".hidden" is treated as an empty list.
    std::vector<std::string> lines = bytes ? SplitLines(*bytes) : std::vector<std::string>{};
    std::vector<std::string> kept;
    bool found = false;
    for (std::string& line : lines) {
        if (line == name) {
            found = true;
            if (!hidden)
                continue;
        }
        kept.push_back(std::move(line));
    }
    // This reduces to found == hidden: the folder is already in the wanted state. Existing
    // duplicate lines are then kept, and no write happens.
    if (found == hidden && (hidden || !found))
        return 0;
    if (hidden)
        kept.push_back(name);
    // Removing the last name deletes the file rather than leaving it empty.
    if (kept.empty())
        return platform.RemoveFile(file);
    std::string text;
    for (const std::string& line : kept)
        text += line + "\n";
    return platform.WriteFileAtomic(FollowFileLinks(platform, file), text);
}

} // namespace orv
