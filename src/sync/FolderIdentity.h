#pragma once

// Where each pair side and Mirror source was found by its last run: the folder its path
// resolved to and the filesystem it lay on (label or UUID, else the mount point), kept in the
// data folder (records/FolderIdentityRecord.h). A side found elsewhere since (a link pointed at
// another folder, a drive replaced, a drive not mounted leaving its empty mount folder) is "moved":
// a list or a copy made of the old folder says nothing about the new one. Device and inode numbers
// are never kept: they change from one boot to the next.

#include "platform/Platform.h"
#include "records/FolderIdentityRecord.h"

#include <optional>

namespace orv {

// The identity of an existing folder; nothing when its filesystem cannot be read.
std::optional<FolderIdentity> IdentityOf(Platform& platform, const Path& folder);

// Compares like with like: a part unknown at either time, or of another kind (a label against
// a mount point), is not a difference.
bool HasMoved(const FolderIdentity& before, const FolderIdentity& now);

// An empty folder on its parent's filesystem: what a drive not mounted leaves behind. A moved
// folder like this is never confirmed: the drive's contents would be taken as deleted.
bool IsEmptyStandIn(Platform& platform, const Path& folder);

} // namespace orv
