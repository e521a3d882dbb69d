#include "filesvc/PathList.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"

#include <string>
#include <vector>

namespace orv {

namespace {

ErrorCode GoneIsSuccess(ErrorCode error) {
    return IsNotFound(error) ? 0 : error;
}

// Removes a folder that lies on `device` with everything below it. Entries on another device
// (mount points) are left alone, so the folders above them stay.
ErrorCode RemoveFolderTree(Platform& platform, const Path& folder, const EntryInfo& info,
                           std::uint64_t device) {
    // Without the owner write bit no entry inside could be removed.
    if (info.IsReadOnly())
        platform.SetOwnerWritable(folder);

    // Read the whole folder first: removing entries while a reader streams them may make it
    // skip some.
    std::vector<EntryInfo> entries;
    std::vector<bool> unknown;
    if (auto reader = platform.OpenFolder(folder)) {
        EntryInfo entry;
        while ((*reader)->Next(entry)) {
            unknown.push_back((*reader)->statusError() != 0);
            entries.push_back(entry);
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryInfo& entry = entries[i];
        const Path child = folder / entry.name;
        if (unknown[i]) {
            // Unknown kind: unlinking is harmless, it fails on a folder.
            platform.RemoveFile(child);
        } else if (entry.device != device) {
            continue;
        } else if (entry.IsFolder()) {
            RemoveFolderTree(platform, child, entry, device);
        } else {
            DeleteFileForce(platform, child);
        }
    }
    return GoneIsSuccess(platform.RemoveFolder(folder));
}

ErrorCode RemoveTree(Platform& platform, const Path& path) {
    auto normal = NormalizePath(path.native());
    // The whole root filesystem is never a thing to delete, whatever a caller computed.
    if (!normal || *normal == "/")
        return EINVAL;
    auto info = platform.Status(*normal);
    if (!info)
        return GoneIsSuccess(info.error());
    if (!info->IsFolder())
        return GoneIsSuccess(DeleteFileForce(platform, *normal));
    return RemoveFolderTree(platform, *normal, *info, info->device);
}

ErrorCode DeleteListDirectError(Platform& platform, std::string_view list) {
    std::string rest(list);
    while (!rest.empty()) {
        std::string item = TakeListItem(rest);
        if (item.empty())
            continue;
        if (ErrorCode error = RemoveTree(platform, Path(item)))
            return error;
    }
    return 0;
}

} // namespace

ErrorCode DeleteFileForce(Platform& platform, const Path& path) {
    auto normal = NormalizePath(path.native());
    if (!normal)
        return EINVAL;
    auto info = platform.Status(*normal);
    if (info && info->IsFile() && info->IsReadOnly())
        platform.SetOwnerWritable(*normal);
    return platform.RemoveFile(*normal);
}

bool DeleteTree(Platform& platform, const Path& path) {
    return RemoveTree(platform, path) == 0;
}

bool DeleteListDirect(Platform& platform, std::string_view list) {
    return DeleteListDirectError(platform, list) == 0;
}

ErrorCode DeletePaths(Platform& platform, std::string_view list, bool direct) {
    if (direct)
        return DeleteListDirectError(platform, list);
    ErrorCode first = 0;
    std::string rest(list);
    while (!rest.empty()) {
        std::string item = TakeListItem(rest);
        if (item.empty())
            continue;
        ErrorCode error = EINVAL;
        if (auto normal = NormalizePath(item)) {
            // Moving a folder to another parent rewrites its "..", which needs its write bit.
            auto info = platform.Status(*normal);
            if (info && info->IsFolder() && info->IsReadOnly())
                platform.SetOwnerWritable(*normal);
            error = platform.MoveToTrash(*normal);
        }
        if (error != 0 && first == 0)
            first = error;
    }
    return first;
}

} // namespace orv
