#pragma once

// Deletion, copies and moves of entries, and the pruning of generation folders.

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// One directory entry for choosing the oldest (Forgets selection, generation pruning).
struct FileInfo {
    Path path;
    std::int64_t birthNs = 0;
    std::size_t order = 0; // position in enumeration order
};

// Oldest first; equal creation times keep enumeration order.
void RankOldestFirst(std::vector<FileInfo>& entries);

// Makes a read-only file writable, then deletes it. Symbolic links are deleted as links.
ErrorCode DeleteFileForce(Platform& platform, const Path& path);

// Deletes a file, a link, or a folder with everything below it, directly. Never follows a
// symbolic link, never enters another filesystem. True when the path is gone.
bool DeleteTree(Platform& platform, const Path& path);

// DeleteTree of each item of a "|" list, stopping at the first failure.
bool DeleteListDirect(Platform& platform, std::string_view list);

// Each item of a "|" list to the trash (or, with `direct`, deleted directly). 0 on success,
// else the first error; an item the trash cannot take stays where it is.
ErrorCode DeletePaths(Platform& platform, std::string_view list, bool direct);

// Copies a file or link over `target` without ever leaving a partial file under the target's
// name: temporary name beside it, then rename. Missing target folders are created.
ErrorCode CopyEntryAtomic(Platform& platform, const Path& source, const Path& target);

// Moves a file or link to `target` without replacing anything there: when the name is taken
// the entry gets a numbered name ("name-2.ext", "name-3.ext", ...). A rename where possible,
// otherwise copy then delete. Missing target folders are created. Gives the final path.
Result<Path> MoveEntryNoReplace(Platform& platform, const Path& source, const Path& target);

// The name `name` with the numbered suffix n (n >= 2): "a.txt" -> "a-2.txt", "dir" -> "dir-2".
std::string NumberedName(std::string_view name, int n);

// True for a generation folder name: `prefix`, then a run stamp "MMDD-HHMM", then optionally a
// numbered suffix "-N".
bool IsGenerationName(std::string_view name, std::string_view prefix);

// Deletes all but the newest `keep` generation sub-folders (ranked by creation time) of
// `folder`. Sub-folders that are not generations of `prefix` are never touched.
void PruneGenerations(Platform& platform, const Path& folder, std::size_t keep,
                      std::string_view prefix);

} // namespace orv
