// FakePlatform: whole files, streams, locks, trash, volumes, places, threads and the clock.

#include "platform/fake/FakeHandles.h"
#include "platform/fake/FakePlatform.h"

#include <algorithm>
#include <cerrno>

namespace orv {

namespace {

// Callers report a single code for "not there": the lookup's own errno when it had one, else
// ENOENT for a lookup that failed quietly and found no node.
ErrorCode MissingOr(const FakeLookup& found) {
    return found.error != 0 ? found.error : ENOENT;
}

// Output and lock files are opened without following a final link (ELOOP), as O_NOFOLLOW does.
ErrorCode NotAPlainFile(const FakeLookup& found) {
    // Without a parent there is no folder entry to write into, so that case is refused like a
    // folder, with EISDIR.
    if (!found.parent || (found.node && found.node->IsFolder())) {
        return EISDIR;
    }
    // The lookups that use this do not follow a final link, so a link is the node itself here and
    // is refused rather than written through.
    if (found.node && found.node->kind == EntryKind::Symlink) {
        return ELOOP;
    }
    return 0;
}

} // namespace

Result<std::string> FakePlatform::ReadWholeFile(const Path& path) {
    // Enter comes before taking mutex_ because it takes the lock itself and runs the hook, which
    // may call other operations; holding the plain mutex here would deadlock.
    Enter(FakeOp::ReadWholeFile, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::ReadWholeFile, path)) {
        return Result<std::string>::Error(e);
    }
    // The final link is followed, so a symlink reads as its target's bytes; a dangling link gives
    // the lookup's error or ENOENT.
    const FakeLookup found = fs_.Resolve(path, true);
    if (found.error != 0 || !found.node) {
        return Result<std::string>::Error(MissingOr(found));
    }
    if (found.node->IsFolder()) {
        return Result<std::string>::Error(EISDIR);
    }
    return found.node->data;
}

ErrorCode FakePlatform::WriteFileAtomic(const Path& path, std::string_view bytes) {
    Enter(FakeOp::WriteFileAtomic, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::WriteFileAtomic, path)) {
        return e;
    }
    // The final link is not followed: a link at `path` is replaced by a plain file and its target
    // is left as it was.
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0) {
        return found.error;
    }
    if (!found.parent || (found.node && found.node->IsFolder())) {
        return EISDIR;
    }
    // Space is checked before anything changes, so a refused write leaves the old file and the
    // folder untouched.
    if (ErrorCode e = CheckSpace(found, bytes.size())) {
        return e;
    }
    // A new file renamed over the old one: new inode and birth time, readers of the old
    // node keep the old bytes.
    FakeNodePtr node = fs_.NewNode(EntryKind::File, nowNs_);
    node->data.assign(bytes.data(), bytes.size());
    // Only a replaced plain file passes on its mode; a replaced link leaves the new file with the
    // mode NewNode gave it.
    if (found.node && found.node->kind == EntryKind::File) {
        node->mode = found.node->mode;
    }
    if (found.node) {
        // Swapping the node in the existing slot keeps the entry's name and its place in the
        // folder's order.
        found.parent->children[found.index].node = node;
    } else {
        FakeFileSystem::Attach(*found.parent, found.name, node);
    }
    Touch(*found.parent);
    return 0;
}

Result<std::unique_ptr<OutputFile>> FakePlatform::OpenOutput(const Path& path, OutputMode mode,
                                                             bool exclusive) {
    using R = Result<std::unique_ptr<OutputFile>>;
    Enter(FakeOp::OpenOutput, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::OpenOutput, path)) {
        return R::Error(e);
    }
    FakeLookup found = fs_.Resolve(path, false);
    // The lookup's own error wins; otherwise the root or a folder gives EISDIR and a final link
    // ELOOP.
    if (ErrorCode e = found.error != 0 ? found.error : NotAPlainFile(found)) {
        return R::Error(e);
    }
    // Append needs an existing file, CreateNew a missing one, and Truncate accepts either.
    if (!found.node && mode == OutputMode::Append) {
        return R::Error(ENOENT);
    }
    if (found.node && mode == OutputMode::CreateNew) {
        return R::Error(EEXIST);
    }
    // An exclusive open does not wait: a node already held by an exclusive stream or a lock
    // refuses it at once.
    if (found.node && exclusive && found.node->held) {
        return R::Error(EWOULDBLOCK);
    }
    if (!found.node) {
        found.node = fs_.NewNode(EntryKind::File, nowNs_);
        FakeFileSystem::Attach(*found.parent, found.name, found.node);
        // The new entry was attached last, so this keeps `found` pointing at it for the
        // FakeOutputFile that receives the lookup.
        found.index = found.parent->children.size() - 1;
        Touch(*found.parent);
    } else if (mode == OutputMode::Truncate) {
        found.node->data.clear();
        found.node->mtimeNs = nowNs_;
        found.node->ctimeNs = fs_.NextChangeNs(nowNs_);
    }
    // A shared open leaves `held` as it found it, so it never clears another holder's claim.
    found.node->held = found.node->held || exclusive;
    return R(std::make_unique<FakeOutputFile>(*this, path, std::move(found), exclusive));
}

Result<std::unique_ptr<InputFile>> FakePlatform::OpenInput(const Path& path, bool exclusive) {
    using R = Result<std::unique_ptr<InputFile>>;
    Enter(FakeOp::OpenInput, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::OpenInput, path)) {
        return R::Error(e);
    }
    // Unlike output streams and locks, input follows a final link and opens the link's target.
    const FakeLookup found = fs_.Resolve(path, true);
    if (found.error != 0 || !found.node) {
        return R::Error(MissingOr(found));
    }
    if (found.node->IsFolder()) {
        return R::Error(EISDIR);
    }
    if (exclusive && found.node->held) {
        return R::Error(EWOULDBLOCK);
    }
    found.node->held = found.node->held || exclusive;
    return R(std::make_unique<FakeInputFile>(*this, path, found.node, exclusive));
}

Result<std::unique_ptr<FileLock>> FakePlatform::LockFile(const Path& path, bool wait) {
    using R = Result<std::unique_ptr<FileLock>>;
    Enter(FakeOp::LockFile, path);
    // A unique_lock is needed because released_.wait unlocks and relocks it.
    std::unique_lock lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::LockFile, path)) {
        return R::Error(e);
    }
    FakeLookup found = fs_.Resolve(path, false);
    if (ErrorCode e = found.error != 0 ? found.error : NotAPlainFile(found)) {
        return R::Error(e);
    }
    // A missing lock file is created empty, so locking also makes the file, and its folder's times
    // are touched.
    if (!found.node) {
        found.node = fs_.NewNode(EntryKind::File, nowNs_);
        FakeFileSystem::Attach(*found.parent, found.name, found.node);
        Touch(*found.parent);
    }
    FakeNodePtr node = found.node;
    // With wait the call sleeps, with mutex_ released, until the node's `held` is cleared and
    // released_ is notified; `node` keeps the same node even if its path changes meanwhile.
    if (node->held && !wait) {
        return R::Error(EWOULDBLOCK);
    }
    released_.wait(lock, [&] { return !node->held; });
    node->held = true;
    return R(std::make_unique<FakeFileLock>(*this, node));
}

ErrorCode FakePlatform::MoveToTrash(const Path& path, Path* trashedAs) {
    Enter(FakeOp::MoveToTrash, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::MoveToTrash, path)) {
        return e;
    }
    // The final link is not followed, so trashing a link trashes the link and not its target.
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return MissingOr(found);
    }
    if (!found.parent) {
        return EINVAL;
    }
    // A folder something is mounted on cannot be trashed and gives EBUSY.
    if (found.node->mount) {
        return EBUSY;
    }
    TrashedItem item;
    item.originalPath = found.canonical();
    item.trashedAtNs = nowNs_;
    item.info = fs_.Info(found);
    if (found.node->IsFolder()) {
        item.tree = FakeFileSystem::Listing(*found.node);
    } else {
        item.content = found.node->data;
    }
    // Example: the third item trashed, named "a.txt", gets "/.fake-trash/files/3-a.txt".
    // trashCount_ only grows, so names stay distinct after restores; nothing is attached at that
    // path in the tree, it is only the key RestoreFromTrash matches.
    item.trashedAs =
        Path("/.fake-trash/files") / (std::to_string(++trashCount_) + "-" + found.name);
    // The node itself is kept, so a restore puts back the same node with its data, times and
    // children.
    item.node = found.node;
    if (trashedAs)
        *trashedAs = item.trashedAs;
    trashed_.push_back(std::move(item));
    FakeFileSystem::Detach(*found.parent, found.index);
    Touch(*found.parent);
    return 0;
}

ErrorCode FakePlatform::RestoreFromTrash(const Path& trashed, const Path& to) {
    // Hook and failures are matched on the destination `to`, not on the trash path.
    Enter(FakeOp::RestoreFromTrash, to);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::RestoreFromTrash, to)) {
        return e;
    }
    auto item = std::find_if(trashed_.begin(), trashed_.end(),
                             [&](const TrashedItem& t) { return t.trashedAs == trashed; });
    if (item == trashed_.end()) {
        return ENOENT;
    }
    // Restoring never replaces: any entry at `to`, even a link (not followed), gives EEXIST, and
    // the item stays in the trash.
    const FakeLookup found = fs_.Resolve(to, false);
    if (found.error != 0 || !found.parent) {
        return found.error != 0 ? found.error : EINVAL;
    }
    if (found.node) {
        return EEXIST;
    }
    FakeFileSystem::Attach(*found.parent, found.name, item->node);
    Touch(*found.parent);
    // The item leaves the trash only once it is attached, so a second restore of the same path
    // gives ENOENT.
    trashed_.erase(item);
    return 0;
}

Result<VolumeInfo> FakePlatform::QueryVolume(const Path& path) {
    Enter(FakeOp::QueryVolume, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::QueryVolume, path)) {
        return Result<VolumeInfo>::Error(e);
    }
    const FakeLookup found = fs_.ResolveNearest(path);
    if (found.error != 0 || !found.node) {
        return Result<VolumeInfo>::Error(MissingOr(found));
    }
    const FakeMount& mount = *found.nodeMount();
    VolumeInfo info;
    // A node that is itself a mount point reports its own canonical path; any other reports the
    // mount path the lookup passed through.
    info.mountPoint = found.node->mount ? found.canonical() : found.mountPath;
    info.label = mount.volume.label;
    info.fsType = mount.volume.fsType;
    info.driveType = mount.volume.driveType;
    info.device = mount.device;
    return info;
}

Result<DiskSpace> FakePlatform::QueryDiskSpace(const Path& path) {
    Enter(FakeOp::QueryDiskSpace, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::QueryDiskSpace, path)) {
        return Result<DiskSpace>::Error(e);
    }
    const FakeLookup found = fs_.ResolveNearest(path);
    if (found.error != 0 || !found.node) {
        return Result<DiskSpace>::Error(MissingOr(found));
    }
    // Space gives the fixed numbers from SetDiskSpace when set, else the volume's total less the
    // sizes of its files.
    return fs_.Space(found);
}

// --- identity and places --------------------------------------------------------------------

Path FakePlatform::GetSpecialFolder(SpecialFolder which) {
    std::lock_guard lock(mutex_);
    const auto it = specialFolders_.find(which);
    // An explicitly set path wins, even an empty one.
    if (it != specialFolders_.end()) {
        return it->second;
    }
    // An unset Autostart falls back to "<ConfigHome>/autostart", e.g. "/home/u/.config/autostart";
    // with no or an empty ConfigHome the result is an empty Path.
    if (which == SpecialFolder::Autostart) {
        const auto config = specialFolders_.find(SpecialFolder::ConfigHome);
        if (config != specialFolders_.end() && !config->second.empty()) {
            return config->second / "autostart";
        }
    }
    return Path();
}

std::string FakePlatform::LogonName() {
    // Read under the lock so a concurrent SetLogonName cannot be seen half written.
    std::lock_guard lock(mutex_);
    return logonName_;
}

Path FakePlatform::ProgramPath() {
    std::lock_guard lock(mutex_);
    return programPath_;
}

std::vector<UserAccount> FakePlatform::ListUsers() {
    std::lock_guard lock(mutex_);
    return users_;
}

// --- threads --------------------------------------------------------------------------------

void FakePlatform::LowerThreadPriority() {
    // Not a file operation: no hook, so that hooks written for the file system see none.
    std::lock_guard lock(mutex_);
    // Counted under the same mutex as the other calls so CallCount sees it, and thread ids are
    // kept in call order.
    ++calls_[FakeOp::LowerThreadPriority];
    loweredThreads_.push_back(std::this_thread::get_id());
}

// --- clock ----------------------------------------------------------------------------------

std::int64_t FakePlatform::NowNs() {
    std::lock_guard lock(mutex_);
    return nowNs_;
}

std::int32_t FakePlatform::UtcOffsetAt(std::int64_t unixSeconds) {
    // The rule is copied out under the lock and called after releasing it, so a rule may itself
    // call back into the platform without deadlocking.
    std::function<std::int32_t(std::int64_t)> rule;
    {
        std::lock_guard lock(mutex_);
        // A set rule always overrides the fixed offset from SetUtcOffset.
        if (!utcOffsetRule_) {
            return utcOffset_;
        }
        rule = utcOffsetRule_;
    }
    return rule(unixSeconds);
}

} // namespace orv
