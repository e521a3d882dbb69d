/*
 * Implements the fake platform on top of an in-memory tree, with hooks, call counts and injected
 * failures that let tests drive it. Every public call starts with Enter, which counts the call and
 * runs the test's hook outside the main mutex. The call then takes mutex_, asks TakeFailure for a
 * matching injected error, resolves its paths through fs_ and changes the tree. The helpers in the
 * internals section expect mutex_ to be held and are shared with the handle objects, which reach
 * the same state: failures_, copyChanges_, nowNs_, the temporary counter, and the released_
 * condition that held nodes wait on.
 */
#include "platform/fake/FakePlatform.h"

#include "platform/TemporaryNames.h"
#include "platform/fake/FakeHandles.h"

#include <algorithm>
#include <cerrno>

namespace orv {

namespace {

// The path as given, lexically normal and without a trailing "/" (for matching failures and
// forming paths in the caller's own spelling).
Path Normal(const Path& path) {
    Path normal = path.lexically_normal();
    // For example, "/a/./b/../c/" becomes "/a/c", while "/" stays "/" because it has no filename
    // to keep.
    if (!normal.empty() && !normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

bool IsWithin(const Path& inner, const Path& outer) {
    auto o = outer.begin();
    auto i = inner.begin();
    // Compares whole components: /a/b/c is within /a/b, /a/bc is not, and a path is within itself.
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) {
            return false;
        }
    }
    return true;
}

} // namespace

FakePlatform::FakePlatform() {
    const Path home = "/home/user";
    // Only paths are recorded here; no folders are created in the tree for them.
    specialFolders_ = {
        {SpecialFolder::Home, home},
        {SpecialFolder::Desktop, home / "Desktop"},
        {SpecialFolder::Documents, home / "Documents"},
        {SpecialFolder::Music, home / "Music"},
        {SpecialFolder::Pictures, home / "Pictures"},
        {SpecialFolder::Videos, home / "Videos"},
        {SpecialFolder::Downloads, home / "Downloads"},
        {SpecialFolder::ConfigHome, home / ".config"},
        {SpecialFolder::DataHome, home / ".local/share"},
        {SpecialFolder::RuntimeDir, "/run/user/1000"},
    };
    users_ = {UserAccount{"user", 1000, home}};
}

FakePlatform::~FakePlatform() = default;

// --- internals ------------------------------------------------------------------------------

void FakePlatform::Enter(FakeOp op, const Path& path) {
    Hook hook;
    {
        std::lock_guard lock(mutex_);
        // Calls are counted even when no hook is set, and before any injected failure can end the
        // call.
        ++calls_[op];
        hook = hook_;
    }
    // The hook runs on a copy without mutex_ held, and hookMutex_ makes hooks from different
    // threads run one at a time.
    if (hook) {
        std::lock_guard serial(hookMutex_);
        hook(op, path);
    }
}

ErrorCode FakePlatform::TakeFailure(FakeOp op, const Path& path, const Path& other) {
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->op != op) {
            continue;
        }
        // An empty rule path matches every path. Otherwise the rule must equal the normalized
        // first path or, when given, the second, such as a rename's target.
        const bool matches = it->path.empty() || it->path == Normal(path) ||
                             (!other.empty() && it->path == Normal(other));
        if (!matches) {
            continue;
        }
        const ErrorCode error = it->error;
        // A positive count expires the rule when it reaches zero: times 2 fails two calls and then
        // erases the rule. A count of zero or less never expires.
        if (it->times > 0 && --it->times == 0) {
            failures_.erase(it);
        }
        return error;
    }
    return 0;
}

ErrorCode FakePlatform::CheckSpace(const FakeLookup& where, std::uint64_t bytes) const {
    std::uint64_t available = 0;
    if (where.mount->fixedSpace) {
        available = where.mount->fixedSpace->available;
    } else {
        const std::uint64_t used = FakeFileSystem::UsedBytes(*where.mountRoot);
        const std::uint64_t total = where.mount->volume.totalBytes;
        available = used < total ? total - used : 0;
    }
    // Equality still fits. For example, with total 100 and used 90, 10 bytes pass and 11 give
    // ENOSPC.
    return bytes > available ? ENOSPC : 0;
}

ErrorCode FakePlatform::ChangeUnderCopy(FakeNode& node, const Path& source) {
    for (auto it = copyChanges_.begin(); it != copyChanges_.end(); ++it) {
        // Only files match, by normalized path; the first matching entry is used and counted down
        // like a failure rule.
        if (node.kind != EntryKind::File || it->first != Normal(source)) {
            continue;
        }
        if (it->second > 0 && --it->second == 0) {
            copyChanges_.erase(it);
        }
        node.data += '~';
        // The time moves forward by at least one second from the old one. For example, an mtime of
        // 5e9 with now at 3e9 becomes 6e9, so a comparison of times notices the change.
        node.mtimeNs = std::max(nowNs_, node.mtimeNs + 1000000000);
        node.ctimeNs = fs_.NextChangeNs(nowNs_);
        return kChangedWhileCopied;
    }
    return 0;
}

std::string FakePlatform::TemporaryName(const FakeNode& folder, const Path& target,
                                        bool foldsCase) {
    std::string name;
    do {
        // The counter is shared across all folders and never reset, so the first name uses 100001.
        // The loop skips names taken under the folder's folding.
        name = "." + Normal(target).filename().native() +
               TemporarySuffix(std::to_string(100000 + ++temporaryCounter_));
    } while (FakeFileSystem::FindChild(folder, name, foldsCase));
    return name;
}

void FakePlatform::Touch(FakeNode& folder) {
    // Only the folder's mtime changes, and its ctime stays as it was.
    folder.mtimeNs = nowNs_;
}

void FakePlatform::Release(const FakeNodePtr& node) {
    node->held = false;
    // Wakes every waiter, since any of them may be waiting on this node.
    released_.notify_all();
}

// --- file system ----------------------------------------------------------------------------

Result<EntryInfo> FakePlatform::Status(const Path& path) {
    Enter(FakeOp::Status, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::Status, path)) {
        return Result<EntryInfo>::Error(e);
    }
    // The final link is not followed, so a link reports itself, as lstat does.
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return Result<EntryInfo>::Error(found.error != 0 ? found.error : ENOENT);
    }
    return fs_.Info(found);
}

Result<std::unique_ptr<FolderReader>> FakePlatform::OpenReader(const Path& path,
                                                               FakeListing listing) {
    using R = Result<std::unique_ptr<FolderReader>>;
    Enter(FakeOp::OpenFolder, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::OpenFolder, path)) {
        return R::Error(e);
    }
    // A final link is not followed: a walk never leaves its tree through one.
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return R::Error(found.error != 0 ? found.error : ENOENT);
    }
    if (!found.node->IsFolder()) {
        return R::Error(ENOTDIR);
    }
    // The stream keeps the caller's spelling of the path for hooks and failure rules, and the
    // node's own filesystem for its device numbers.
    return R(std::make_unique<FakeFolderReader>(*this, Normal(path), found.node, found.nodeMount(),
                                                listing));
}

Result<std::unique_ptr<FolderReader>> FakePlatform::OpenFolder(const Path& path) {
    return OpenReader(path, FakeListing::Statuses);
}

Result<std::unique_ptr<FolderReader>> FakePlatform::OpenFolderKinds(const Path& path) {
    return OpenReader(path, FakeListing::Kinds);
}

Result<std::unique_ptr<FolderReader>> FakePlatform::OpenFolderNames(const Path& path) {
    return OpenReader(path, FakeListing::Names);
}

std::unique_ptr<HeldFolder> FakePlatform::HoldFolder(const Path& folder) {
    // The path-based holder is made first, because each fallback below returns it.
    std::unique_ptr<HeldFolder> byPath = HoldFolderByPath(folder);
    Enter(FakeOp::HoldFolder, folder);
    std::lock_guard lock(mutex_);
    if (TakeFailure(FakeOp::HoldFolder, folder) != 0) {
        return byPath;
    }
    // A final link is left to the lookups by path, which follow it, as the real backend does.
    const FakeLookup found = fs_.Resolve(folder, false);
    // A final link is a link node and not a folder, so it also falls back to lookups by path.
    if (found.error != 0 || !found.node || !found.node->IsFolder()) {
        return byPath;
    }
    FakeLookup where;
    where.node = found.node;
    where.mount = found.nodeMount();
    where.mountRoot = found.nodeMountRoot();
    return std::make_unique<FakeHeldFolder>(*this, Normal(folder), std::move(where),
                                            std::move(byPath));
}

ErrorCode FakePlatform::CreateFolder(const Path& path) {
    Enter(FakeOp::CreateFolder, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::CreateFolder, path)) {
        return e;
    }
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0) {
        // A missing folder on the way gives ENOENT here, since only the last name may be absent.
        return found.error;
    }
    if (found.node) {
        // This also covers "/", which always resolves to the root node.
        return EEXIST;
    }
    FakeFileSystem::Attach(*found.parent, found.name, fs_.NewNode(EntryKind::Folder, nowNs_));
    Touch(*found.parent);
    return 0;
}

ErrorCode FakePlatform::RemoveFolder(const Path& path) {
    Enter(FakeOp::RemoveFolder, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::RemoveFolder, path)) {
        return e;
    }
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return found.error != 0 ? found.error : ENOENT;
    }
    if (!found.node->IsFolder()) {
        return ENOTDIR;
    }
    // The root and mounted roots cannot be removed.
    if (!found.parent || found.node->mount) {
        return EBUSY;
    }
    if (!found.node->children.empty()) {
        return ENOTEMPTY;
    }
    // Marked so that held folder handles still pointing at it see it empty and refuse new copies.
    found.node->removed = true;
    FakeFileSystem::Detach(*found.parent, found.index);
    Touch(*found.parent);
    return 0;
}

ErrorCode FakePlatform::RemoveFile(const Path& path) {
    Enter(FakeOp::RemoveFile, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::RemoveFile, path)) {
        return e;
    }
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return found.error != 0 ? found.error : ENOENT;
    }
    // Checked before the parent is used, which also keeps "/" (a folder without a parent) away
    // from Detach.
    if (found.node->IsFolder()) {
        return EISDIR;
    }
    // Only this name goes: another hard link, or an open handle, still reaches the node.
    FakeFileSystem::Detach(*found.parent, found.index);
    Touch(*found.parent);
    return 0;
}

ErrorCode FakePlatform::SetOwnerWritable(const Path& path) {
    Enter(FakeOp::SetOwnerWritable, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::SetOwnerWritable, path)) {
        return e;
    }
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return found.error != 0 ? found.error : ENOENT;
    }
    // A link has no permissions of its own; changing them would change its target.
    if (found.node->kind != EntryKind::Symlink) {
        // For example, 0444 becomes 0644, and other bits are kept.
        found.node->mode |= 0200;
        found.node->ctimeNs = fs_.NextChangeNs(nowNs_);
    }
    return 0;
}

ErrorCode FakePlatform::Rename(const Path& from, const Path& to, bool replace) {
    Enter(FakeOp::Rename, from);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::Rename, from, to)) {
        return e;
    }
    const FakeLookup source = fs_.Resolve(from, false);
    if (source.error != 0) {
        return source.error;
    }
    const FakeLookup target = fs_.Resolve(to, false);
    if (target.error != 0) {
        return target.error;
    }
    if (!source.parent || !target.parent) {
        return EBUSY; // "/" itself
    }
    // Compares the filesystems of the two parents, so moving between mounts gives EXDEV as on a
    // real system.
    if (source.mount != target.mount) {
        return EXDEV;
    }
    if (!source.node) {
        return ENOENT;
    }
    if (source.node->mount) {
        return EBUSY;
    }
    // The new entry takes the caller's spelling of the last name, not the spelling stored under a
    // folded lookup.
    const std::string newName = Normal(to).filename().native();
    source.node->ctimeNs = fs_.NextChangeNs(nowNs_);
    if (target.node == source.node) {
        // Same entry, reached through a case-folding lookup: the name is taken, yet a
        // replacing rename changes its spelling.
        if (!replace) {
            return EEXIST;
        }
        source.parent->children[source.index].name = newName;
        return 0;
    }
    // A folder cannot move into itself or below itself, such as /a to /a/b/c.
    if (source.node->IsFolder() && IsWithin(target.canonical(), source.canonical())) {
        return EINVAL;
    }
    if (target.node) {
        if (!replace) {
            return EEXIST;
        }
        if (target.node->mount) {
            return EBUSY;
        }
        if (source.node->IsFolder()) {
            if (!target.node->IsFolder()) {
                return ENOTDIR;
            }
            if (!target.node->children.empty()) {
                return ENOTEMPTY;
            }
        } else if (target.node->IsFolder()) {
            return EISDIR;
        }
        // Marking a replaced file does nothing; a replaced empty folder is marked so its held
        // handles see it gone.
        FakeFileSystem::MarkRemoved(*target.node);
        FakeFileSystem::Detach(*target.parent, target.index);
    }
    // The source is found again by its stored name, because detaching the target from the same
    // folder may have moved the source's index.
    const auto index = FakeFileSystem::FindChild(*source.parent, source.name, false);
    FakeFileSystem::Detach(*source.parent, *index);
    FakeFileSystem::Attach(*target.parent, newName, source.node);
    Touch(*source.parent);
    Touch(*target.parent);
    return 0;
}

Result<Path> FakePlatform::CopyToTemporary(const Path& sourcePath, const Path& targetPath) {
    Enter(FakeOp::CopyToTemporary, sourcePath);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::CopyToTemporary, sourcePath, targetPath)) {
        return Result<Path>::Error(e);
    }
    const FakeLookup source = fs_.Resolve(sourcePath, false);
    if (source.error != 0 || !source.node) {
        return Result<Path>::Error(source.error != 0 ? source.error : ENOENT);
    }
    if (source.node->IsFolder()) {
        return Result<Path>::Error(EISDIR);
    }
    if (source.node->kind == EntryKind::Other) {
        return Result<Path>::Error(EINVAL);
    }
    const FakeLookup target = fs_.Resolve(targetPath, false);
    if (target.error != 0) {
        return Result<Path>::Error(target.error);
    }
    if (!target.parent) {
        return Result<Path>::Error(EINVAL);
    }
    // Links are copied as links with their target text, without a space check or a simulated
    // change.
    if (source.node->kind == EntryKind::File) {
        if (ErrorCode e = CheckSpace(target, source.node->data.size())) {
            return Result<Path>::Error(e);
        }
        if (ErrorCode e = ChangeUnderCopy(*source.node, sourcePath)) {
            return Result<Path>::Error(e);
        }
    }
    const std::string name =
        TemporaryName(*target.parent, targetPath, target.mount->volume.foldsCase);
    FakeNodePtr copy = fs_.NewNode(source.node->kind, nowNs_);
    copy->data = source.node->data;
    copy->mtimeNs = source.node->mtimeNs;
    copy->mode = target.mount->volume.fixedMode.value_or(source.node->mode);
    FakeFileSystem::Attach(*target.parent, name, copy);
    Touch(*target.parent);
    // The result uses the caller's spelling of the target folder, not its canonical path.
    return Normal(targetPath).parent_path() / name;
}

ErrorCode FakePlatform::CreateSymlink(const Path& target, const Path& link) {
    Enter(FakeOp::CreateSymlink, link);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::CreateSymlink, link)) {
        return e;
    }
    const FakeLookup found = fs_.Resolve(link, false);
    if (found.error != 0) {
        return found.error;
    }
    if (found.node) {
        return EEXIST;
    }
    // Checked after the name: an existing link name gives EEXIST even for an empty target. The
    // target text is stored as given and may point nowhere.
    if (target.empty()) {
        return ENOENT;
    }
    FakeNodePtr node = fs_.NewNode(EntryKind::Symlink, nowNs_);
    node->data = target.native();
    FakeFileSystem::Attach(*found.parent, found.name, node);
    Touch(*found.parent);
    return 0;
}

ErrorCode FakePlatform::CreateHardLink(const Path& existingPath, const Path& linkPath) {
    Enter(FakeOp::CreateHardLink, existingPath);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::CreateHardLink, existingPath, linkPath)) {
        return e;
    }
    // A final link is not followed, so the new name shares the link node itself.
    const FakeLookup existing = fs_.Resolve(existingPath, false);
    if (existing.error != 0 || !existing.node) {
        return existing.error != 0 ? existing.error : ENOENT;
    }
    if (existing.node->IsFolder()) {
        return EPERM;
    }
    const FakeLookup link = fs_.Resolve(linkPath, false);
    if (link.error != 0) {
        return link.error;
    }
    // A link path of "/" names the root, which always exists.
    if (!link.parent) {
        return EEXIST;
    }
    if (link.mount != existing.mount) {
        return EXDEV;
    }
    const std::string& type = link.mount->volume.fsType;
    if (type == "exfat" || type == "vfat") {
        return EPERM;
    }
    if (link.node) {
        return EEXIST;
    }
    // The same node goes under the new name, so both names report one inode and share later
    // writes.
    FakeFileSystem::Attach(*link.parent, link.name, existing.node);
    Touch(*link.parent);
    return 0;
}

Result<std::string> FakePlatform::ReadSymlink(const Path& link) {
    Enter(FakeOp::ReadSymlink, link);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::ReadSymlink, link)) {
        return Result<std::string>::Error(e);
    }
    const FakeLookup found = fs_.Resolve(link, false);
    if (found.error != 0 || !found.node) {
        return Result<std::string>::Error(found.error != 0 ? found.error : ENOENT);
    }
    if (found.node->kind != EntryKind::Symlink) {
        return Result<std::string>::Error(EINVAL);
    }
    return found.node->data;
}

ErrorCode FakePlatform::SetLastWriteTime(const Path& path, std::int64_t ns) {
    Enter(FakeOp::SetLastWriteTime, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::SetLastWriteTime, path)) {
        return e;
    }
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return found.error != 0 ? found.error : ENOENT;
    }
    const std::int64_t step = std::max<std::int64_t>(found.nodeMount()->volume.timeStepNs, 1);
    // Division truncates toward zero, so negative times would round up, and the correction moves
    // them down. For example, step 10 keeps 25 as 20 and -1 as -10. A step of zero or less counts
    // as 1.
    std::int64_t kept = ns / step * step;
    if (kept > ns) {
        kept -= step;
    }
    found.node->mtimeNs = kept;
    found.node->ctimeNs = fs_.NextChangeNs(nowNs_);
    return 0;
}

ErrorCode FakePlatform::SyncFilesystem(const Path& path) {
    Enter(FakeOp::SyncFilesystem, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::SyncFilesystem, path)) {
        return e;
    }
    // Any existing place on the filesystem will do, as with a descriptor for syncfs.
    const FakeLookup found = fs_.ResolveNearest(path);
    if (found.error != 0 || !found.node) {
        return found.error != 0 ? found.error : ENOENT;
    }
    // The count goes to the filesystem of the node found, which is the mounted one when that node
    // is a mount root.
    ++found.nodeMount()->syncCount;
    return 0;
}

ErrorCode FakePlatform::SyncEntry(const Path& path) {
    Enter(FakeOp::SyncEntry, path);
    std::lock_guard lock(mutex_);
    if (ErrorCode e = TakeFailure(FakeOp::SyncEntry, path)) {
        return e;
    }
    // Opened without following a final link, then flushed: only files and folders can be.
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return found.error != 0 ? found.error : ENOENT;
    }
    switch (found.node->kind) {
    case EntryKind::File:
    case EntryKind::Folder:
        return 0;
    case EntryKind::Symlink:
        return ELOOP;
    // Other kinds fall through to EINVAL after the switch.
    case EntryKind::Other:
        break;
    }
    return EINVAL;
}

} // namespace orv
