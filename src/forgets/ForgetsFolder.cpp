/*
 * Decides which entries belong to a folder's contents. Entries of unknown kind are dropped.
 * Top-level trash folders are dropped only when the folder is its filesystem's top. Folders on
 * another device are neither counted nor entered. The view is built once per folder from its
 * status and its volume's mount point, then asked about each entry.
 */
#include "forgets/ForgetsFolder.h"

#include "filesvc/PathUtil.h"

#include <algorithm>

namespace orv {

bool IsTopTrashName(std::string_view name) {
    constexpr std::string_view kTrash = ".Trash";
    if (name == kTrash)
        return true;
    // A bare ".Trash-" is refused here, since all_of over its empty id would accept it;
    // ".Trash-1000" passes, ".Trash-x" fails.
    if (!name.starts_with(".Trash-") || name.size() == kTrash.size() + 1)
        return false;
    const std::string_view id = name.substr(kTrash.size() + 1);
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ForgetsFolderView::AdmitsTopEntry(const EntryInfo& entry) const {
    if (entry.kind == EntryKind::Other)
        return false; // unreadable status, sockets, FIFOs, devices
    if (isFilesystemTop && entry.IsFolder() && IsTopTrashName(entry.name))
        return false;
    return !entry.IsFolder() || entry.device == device;
}

bool ForgetsFolderView::AdmitsSubFolder(const EntryInfo& entry) const {
    return entry.IsFolder() && entry.device == device;
}

ForgetsFolderView ViewForgetsFolder(Platform& platform, const Path& folder,
                                    const EntryInfo& folderStatus) {
    ForgetsFolderView view;
    view.device = folderStatus.device;
    if (auto volume = platform.QueryVolume(folder)) {
        auto mountPoint = NormalizePath(volume->mountPoint.native());
        // A mount point that cannot be normalized leaves isFilesystemTop false.
        view.isFilesystemTop = mountPoint && *mountPoint == folder;
    }
    return view;
}

} // namespace orv
