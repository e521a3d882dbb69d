#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"

#include <algorithm>

namespace orv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

} // namespace

void RankOldestFirst(std::vector<FileInfo>& entries) {
    std::sort(entries.begin(), entries.end(), [](const FileInfo& a, const FileInfo& b) {
        if (a.birthNs != b.birthNs)
            return a.birthNs < b.birthNs;
        return a.order < b.order;
    });
}

bool IsGenerationName(std::string_view name, std::string_view prefix) {
    if (name.size() < prefix.size() || name.substr(0, prefix.size()) != prefix)
        return false;
    std::string_view stamp = name.substr(prefix.size());
    if (stamp.size() < 9 || !AllDigits(stamp.substr(0, 4)) || stamp[4] != '-' ||
        !AllDigits(stamp.substr(5, 4)))
        return false;
    std::string_view suffix = stamp.substr(9);
    if (suffix.empty())
        return true;
    // A numbered name given when the stamp was already taken: "-2", "-3", ...
    return suffix.size() >= 2 && suffix[0] == '-' && suffix[1] != '0' &&
           AllDigits(suffix.substr(1));
}

void PruneGenerations(Platform& platform, const Path& folder, std::size_t keep,
                      std::string_view prefix) {
    // The run that prunes has just written the newest generation: a count of 0 (a hand-edited
    // setting) would take it too, with everything that run displaced.
    keep = std::max<std::size_t>(keep, 1);
    auto normal = NormalizePath(folder.native());
    if (!normal)
        return;
    auto self = platform.Status(*normal);
    if (!self || !self->IsFolder())
        return;
    auto reader = platform.OpenFolder(*normal);
    if (!reader)
        return;

    std::vector<FileInfo> generations;
    EntryInfo entry;
    for (std::size_t order = 0; (*reader)->Next(entry); ++order) {
        // A folder mounted under a generation's name is another filesystem: never pruned.
        if ((*reader)->statusError() != 0 || !entry.IsFolder() || entry.device != self->device ||
            !IsGenerationName(entry.name, prefix))
            continue;
        generations.push_back(FileInfo{*normal / entry.name, entry.birthNs, order});
    }
    reader->reset();
    if (generations.size() <= keep)
        return;
    RankOldestFirst(generations);
    for (std::size_t i = 0; i < generations.size() - keep; ++i)
        DeleteTree(platform, generations[i].path);
}

} // namespace orv
