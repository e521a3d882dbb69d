#pragma once

// Which entries of the Forgets folder belong to its contents. The trash folders a filesystem
// keeps at its top must stay out: a trashed entry would otherwise never leave the folder's
// size, and the next oldest entry would follow it for nothing. Entries on another filesystem
// (a mount point inside the folder) are not the folder's either.

#include "platform/Platform.h"

#include <cstdint>
#include <string_view>

namespace orv {

// ".Trash" or ".Trash-" followed by a user id.
bool IsTopTrashName(std::string_view name);

struct ForgetsFolderView {
    std::uint64_t device = 0;
    bool isFilesystemTop = false; // the folder is the mount point of its filesystem

    // True for a top-level entry that is measured and may be chosen for deletion.
    bool AdmitsTopEntry(const EntryInfo& entry) const;
    // True for a folder below the top whose contents the size scan enters.
    bool AdmitsSubFolder(const EntryInfo& entry) const;
};

// The view of `folder`, whose own status is `folderStatus`.
ForgetsFolderView ViewForgetsFolder(Platform& platform, const Path& folder,
                                    const EntryInfo& folderStatus);

} // namespace orv
