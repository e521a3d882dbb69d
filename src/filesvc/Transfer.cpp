#include "filesvc/Transfer.h"

#include "filesvc/PathUtil.h"

#include <algorithm>
#include <optional>
#include <string>

namespace orv {

namespace {

// How many numbered names a move tries before it gives up.
constexpr int kMaxNumberedName = 1000;

// A source that can be copied or moved as one entry: a file or a symbolic link.
ErrorCode CheckCopyableSource(Platform& platform, const Path& source) {
    auto info = platform.Status(source);
    if (!info)
        return info.error();
    if (info->IsFolder())
        return EISDIR;
    if (!info->IsFile() && !info->IsSymlink())
        return EINVAL; // sockets, FIFOs and device files are never copied
    return 0;
}

Path NameForAttempt(const Path& target, int attempt) {
    if (attempt == 1)
        return target;
    return target.parent_path() / NumberedName(target.filename().native(), attempt);
}

// Renames `from` onto the first free name among target, target-2, target-3, ...
Result<Path> RenameOntoFreeName(Platform& platform, const Path& from, const Path& target) {
    for (int attempt = 1; attempt <= kMaxNumberedName; ++attempt) {
        Path candidate = NameForAttempt(target, attempt);
        ErrorCode error = platform.Rename(from, candidate, false);
        if (error == 0)
            return candidate;
        if (error != EEXIST)
            return Result<Path>::Error(error);
    }
    return Result<Path>::Error(EEXIST);
}

} // namespace

std::string NumberedName(std::string_view name, int n) {
    // The number goes before the extension so the file keeps its type; a leading dot (a hidden
    // name such as ".profile") is not an extension.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        dot = name.size();
    std::string out(name.substr(0, dot));
    out += '-';
    out += std::to_string(n);
    out += name.substr(dot);
    return out;
}

ErrorCode CopyEntryAtomic(Platform& platform, const Path& source, const Path& target) {
    auto from = NormalizePath(source.native());
    auto to = NormalizePath(target.native());
    if (!from || !to || *to == "/" || *from == *to)
        return EINVAL;
    if (ErrorCode error = CheckCopyableSource(platform, *from))
        return error;
    if (ErrorCode error = MakeFolderChain(platform, to->parent_path()))
        return error;
    auto temporary = platform.CopyToTemporary(*from, *to);
    if (!temporary)
        return temporary.error();
    ErrorCode error = platform.Rename(*temporary, *to, true);
    if (error != 0)
        platform.RemoveFile(*temporary);
    return error;
}

Result<Path> MoveEntryNoReplace(Platform& platform, const Path& source, const Path& target) {
    auto from = NormalizePath(source.native());
    auto to = NormalizePath(target.native());
    if (!from || !to || *to == "/" || *from == *to)
        return Result<Path>::Error(EINVAL);
    auto info = platform.Status(*from);
    if (!info)
        return Result<Path>::Error(info.error());
    if (!info->IsFolder() && !info->IsFile() && !info->IsSymlink())
        return Result<Path>::Error(EINVAL);
    if (ErrorCode error = MakeFolderChain(platform, to->parent_path()))
        return Result<Path>::Error(error);

    auto renamed = RenameOntoFreeName(platform, *from, *to);
    if (renamed || renamed.error() != EXDEV || info->IsFolder())
        return renamed;

    // Another filesystem: copy beside the target, claim a free name without replacing, and
    // only then let go of the source. A source that cannot be deleted leaves both copies.
    auto temporary = platform.CopyToTemporary(*from, *to);
    if (!temporary)
        return Result<Path>::Error(temporary.error());
    auto placed = RenameOntoFreeName(platform, *temporary, *to);
    if (!placed) {
        platform.RemoveFile(*temporary);
        return placed;
    }
    // The copy, and its name, are on their device before the only other copy goes.
    ErrorCode synced = info->IsSymlink() ? 0 : platform.SyncEntry(*placed);
    if (synced == 0)
        synced = platform.SyncEntry(placed->parent_path());
    if (synced != 0)
        return Result<Path>::Error(synced);
    if (ErrorCode error = DeleteFileForce(platform, *from); error != 0 && !IsNotFound(error))
        return Result<Path>::Error(error);
    return placed;
}

} // namespace orv
