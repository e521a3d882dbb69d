/*
 * Reads where a folder lies and whether that has changed: IdentityOf records a folder's path and
 * volume, HasMoved compares two such records, and IsEmptyStandIn spots an empty folder sharing its
 * parent's device.
 */
#include "sync/FolderIdentity.h"

namespace orv {

std::optional<FolderIdentity> IdentityOf(Platform& platform, const Path& folder) {
    auto status = platform.Status(folder);
    if (!status || !status->IsFolder())
        return std::nullopt;
    FolderIdentity identity{folder.native(), {}};
    // When the volume query fails, the identity keeps only the path, so HasMoved then compares
    // paths alone.
    if (auto volume = platform.QueryVolume(folder)) {
        identity.filesystem = !volume->label.empty() ? "label:" + volume->label
                                                     : "mount:" + volume->mountPoint.native();
        identity.mountPoint = volume->mountPoint.native();
    }
    return identity;
}

bool HasMoved(const FolderIdentity& before, const FolderIdentity& now) {
    if (before.path != now.path)
        return true;
    if (!before.mountPoint.empty() && !now.mountPoint.empty() &&
        before.mountPoint != now.mountPoint)
        return true;
    if (before.filesystem.empty() || now.filesystem.empty())
        return false;
    // For example, "label:A" against "label:B" counts as moved, but "label:A" against
    // "mount:/media/x" does not, since their kinds differ.
    const auto kind = [](const std::string& fs) { return fs.substr(0, fs.find(':')); };
    return kind(before.filesystem) == kind(now.filesystem) && before.filesystem != now.filesystem;
}

bool IsEmptyStandIn(Platform& platform, const Path& folder) {
    auto info = platform.Status(folder);
    auto parent = platform.Status(folder.parent_path());
    if (!info || !parent || info->device != parent->device)
        return false;
    auto reader = platform.OpenFolder(folder);
    EntryInfo entry;
    return reader && !(*reader)->Next(entry) && (*reader)->error() == 0;
}

} // namespace orv
