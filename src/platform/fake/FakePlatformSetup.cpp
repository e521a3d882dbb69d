// FakePlatform: what tests use to build, inspect and steer the fake.

#include "platform/fake/FakePlatform.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orv {

namespace {

// Builds an std::invalid_argument whose message is "FakePlatform: ", then the reason, then the
// native path, and throws it. Each setup or inspection call that finds the tree in the wrong shape
// reports this way, so a test's misuse surfaces as an exception rather than as an error code.
[[noreturn]] void Misuse(const std::string& what, const Path& path) {
    throw std::invalid_argument("FakePlatform: " + what + ": " + path.native());
}

// Normalizes the path lexically, then drops a trailing separator, leaving the root as it is.
// Example: "/a/b/" normalizes to "/a/b/", which has no filename, so it becomes "/a/b". "/" stays
// "/". Without this, parent_path() of "/a/b/" would give "/a/b" instead of "/a".
Path Trimmed(const Path& path) {
    Path normal = path.lexically_normal();
    if (!normal.empty() && !normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

} // namespace

// Reports a failed lookup with its own errno text. A lookup with no error but no node is reported
// as ENOENT, so callers can dereference .node without checking it.
FakeLookup FakePlatform::MustFind(const Path& path, bool followFinal) const {
    FakeLookup found = fs_.Resolve(path, followFinal);
    if (found.error != 0 || !found.node) {
        Misuse(std::strerror(found.error != 0 ? found.error : ENOENT), path);
    }
    return found;
}

// Takes no lock itself; every caller shown already holds mutex_. It creates any missing ancestors
// first, like "mkdir -p", and returns the existing or new folder.
FakeNodePtr FakePlatform::MakeFolders(const Path& rawPath) {
    const Path path = Trimmed(rawPath);
    FakeLookup found = fs_.Resolve(path, true);
    // The recursion stops at the root. Example: with only "/a" present, "/a/b/c" first creates
    // "/a/b" and then resolves "/a/b/c" again, which now finds its parent.
    if (found.error == ENOENT && path != path.root_path()) {
        MakeFolders(path.parent_path());
        found = fs_.Resolve(path, true);
    }
    if (found.error != 0) {
        Misuse(std::strerror(found.error), path);
    }
    // An existing folder is returned untouched, so repeated calls are harmless and keep its times.
    // An existing file or link in the way throws.
    if (found.node) {
        if (!found.node->IsFolder()) {
            Misuse("not a folder", path);
        }
        return found.node;
    }
    // A new folder takes the fake clock's current time and is attached under the parent and name
    // the lookup found.
    FakeNodePtr node = fs_.NewNode(EntryKind::Folder, nowNs_);
    FakeFileSystem::Attach(*found.parent, found.name, node);
    return node;
}

// --- building and inspecting the tree ---------------------------------------------------------

void FakePlatform::AddFolder(const Path& path, std::optional<std::int64_t> birthNs) {
    std::lock_guard lock(mutex_);
    FakeNodePtr node = MakeFolders(path);
    // Overwrites the birth and modification times even when the folder already existed.
    if (birthNs) {
        node->birthNs = *birthNs;
        node->mtimeNs = *birthNs;
    }
}

// Creates or overwrites a file, making any missing parent folders. The final name is not followed,
// so a link there counts as "not a file" rather than letting the write go through it. Times that
// are not given default to nowNs_.
void FakePlatform::AddFile(const Path& path, std::string_view content,
                           std::optional<std::int64_t> mtimeNs,
                           std::optional<std::int64_t> birthNs) {
    std::lock_guard lock(mutex_);
    const Path trimmed = Trimmed(path);
    MakeFolders(trimmed.parent_path());
    FakeLookup found = fs_.Resolve(trimmed, false);
    // A failed lookup is refused, and so is one that yields no parent, as for the root itself.
    if (found.error != 0 || !found.parent) {
        Misuse("cannot add a file", path);
    }
    if (found.node && found.node->kind != EntryKind::File) {
        Misuse("not a file", path);
    }
    if (!found.node) {
        found.node = fs_.NewNode(EntryKind::File, nowNs_);
        FakeFileSystem::Attach(*found.parent, found.name, found.node);
    }
    found.node->data.assign(content.data(), content.size());
    found.node->mtimeNs = mtimeNs.value_or(nowNs_);
    found.node->birthNs = birthNs.value_or(nowNs_);
    // The change time comes from fs_.NextChangeNs rather than straight from nowNs_, as in SetMtime
    // and SetMode.
    found.node->ctimeNs = fs_.NextChangeNs(nowNs_);
}

// The target text is stored as given and never resolved, so a dangling link is allowed. Any
// existing entry at the link's name makes this throw.
void FakePlatform::AddSymlink(const Path& link, const std::string& target) {
    std::lock_guard lock(mutex_);
    const Path trimmed = Trimmed(link);
    MakeFolders(trimmed.parent_path());
    const FakeLookup found = fs_.Resolve(trimmed, false);
    if (found.error != 0 || !found.parent || found.node) {
        Misuse("cannot add a link", link);
    }
    FakeNodePtr node = fs_.NewNode(EntryKind::Symlink, nowNs_);
    node->data = target;
    FakeFileSystem::Attach(*found.parent, found.name, node);
}

void FakePlatform::SetBirthTime(const Path& path, std::int64_t ns) {
    std::lock_guard lock(mutex_);
    // Acts on a link itself, not on what it points to. Unlike SetMtime and SetMode, it leaves
    // ctimeNs as it is.
    MustFind(path, false).node->birthNs = ns;
}

void FakePlatform::SetMtime(const Path& path, std::int64_t ns) {
    std::lock_guard lock(mutex_);
    FakeNode& node = *MustFind(path, false).node;
    node.mtimeNs = ns;
    node.ctimeNs = fs_.NextChangeNs(nowNs_);
}

void FakePlatform::SetMode(const Path& path, std::uint32_t mode) {
    std::lock_guard lock(mutex_);
    FakeNode& node = *MustFind(path, false).node;
    // Keeps only the permission, set-id and sticky bits. Example: 0100644 becomes 0644.
    node.mode = mode & 07777;
    node.ctimeNs = fs_.NextChangeNs(nowNs_);
}

void FakePlatform::SetReadOnly(const Path& path, bool readOnly) {
    std::lock_guard lock(mutex_);
    FakeNode& node = *MustFind(path, false).node;
    // Read-only clears all three write bits, while writable adds only the owner's. Example: 0666
    // becomes 0444 and then 0644. The change time is not touched.
    node.mode = readOnly ? (node.mode & ~0222u) : (node.mode | 0200u);
}

void FakePlatform::RemoveTree(const Path& path) {
    std::lock_guard lock(mutex_);
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        // A missing path is not an error here; there is simply nothing to remove.
        return;
    }
    // The root has no parent, and a mounted volume's root must be removed with Unmount instead.
    if (!found.parent || found.node->mount) {
        Misuse("cannot remove a mount point", path);
    }
    FakeFileSystem::MarkRemoved(*found.node);
    FakeFileSystem::Detach(*found.parent, found.index);
}

bool FakePlatform::Exists(const Path& path) {
    std::lock_guard lock(mutex_);
    const FakeLookup found = fs_.Resolve(path, false);
    // The final link is not followed, so a dangling link still counts as existing.
    return found.error == 0 && found.node;
}

std::optional<EntryInfo> FakePlatform::Info(const Path& path) {
    std::lock_guard lock(mutex_);
    const FakeLookup found = fs_.Resolve(path, false);
    if (found.error != 0 || !found.node) {
        return std::nullopt;
    }
    return fs_.Info(found);
}

std::optional<std::string> FakePlatform::ReadContent(const Path& path) {
    std::lock_guard lock(mutex_);
    const FakeLookup found = fs_.Resolve(path, false);
    // Folders, links and missing paths all give nullopt.
    if (found.error != 0 || !found.node || found.node->kind != EntryKind::File) {
        return std::nullopt;
    }
    return found.node->data;
}

std::vector<std::string> FakePlatform::Tree(const Path& folder) {
    std::lock_guard lock(mutex_);
    // Follows a final link, so a link to a folder lists that folder.
    const FakeLookup found = MustFind(folder, true);
    if (!found.node->IsFolder()) {
        Misuse("not a folder", folder);
    }
    return FakeFileSystem::Listing(*found.node);
}

void FakePlatform::SetOrder(const Path& folder, FakeOrder order) {
    std::lock_guard lock(mutex_);
    // Sets the order on whatever node the path names; there is no check that it is a folder.
    MustFind(folder, true).node->order = order;
}

void FakePlatform::SetExplicitOrder(const Path& folder, std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    FakeNode& node = *MustFind(folder, true).node;
    node.order = FakeOrder::Explicit;
    node.explicitOrder = std::move(names);
}

// --- mounts -----------------------------------------------------------------------------------

std::uint64_t FakePlatform::AddMount(const Path& mountPoint, const FakeVolume& volume) {
    std::lock_guard lock(mutex_);
    // Creates the mount point's folders first, so a test can mount on a path that does not exist
    // yet.
    MakeFolders(mountPoint);
    const FakeLookup found = MustFind(mountPoint, true);
    if (found.node->mount) {
        Misuse("already a mount point", mountPoint);
    }
    // The mount root takes the covered folder's slot in its parent, and the folder is kept in
    // covered so Unmount can put it back. The folder goes back with its children cleared here.
    found.node->children.clear();
    FakeNodePtr root = fs_.NewNode(EntryKind::Folder, nowNs_);
    root->mount = fs_.NewMount(volume);
    root->covered = found.node;
    found.parent->children[found.index].node = root;
    return root->mount->device;
}

void FakePlatform::Unmount(const Path& mountPoint) {
    std::lock_guard lock(mutex_);
    const FakeLookup found = MustFind(mountPoint, true);
    // The root mount has no parent and no covered folder, so it can never be unmounted. Whatever
    // the mounted volume held is dropped along with its root.
    if (!found.node->mount || !found.parent || !found.node->covered) {
        Misuse("not a removable mount point", mountPoint);
    }
    found.parent->children[found.index].node = found.node->covered;
}

void FakePlatform::SetVolumeLabel(const Path& mountPoint, const std::string& label) {
    std::lock_guard lock(mutex_);
    const FakeLookup found = MustFind(mountPoint, true);
    if (!found.node->mount) {
        Misuse("not a mount point", mountPoint);
    }
    found.node->mount->volume.label = label;
}

void FakePlatform::SetDiskSpace(const Path& mountPoint, std::optional<DiskSpace> space) {
    std::lock_guard lock(mutex_);
    const FakeLookup found = MustFind(mountPoint, true);
    if (!found.node->mount) {
        Misuse("not a mount point", mountPoint);
    }
    // Passing nullopt clears the fixed figures.
    found.node->mount->fixedSpace = space;
}

int FakePlatform::SyncCount(const Path& path) {
    std::lock_guard lock(mutex_);
    // Reads the count stored on the mount that fs_.ResolveNearest reaches, so the count belongs to
    // a mount, not to a single path.
    return fs_.ResolveNearest(path).nodeMount()->syncCount;
}

// --- failures and observation -------------------------------------------------------------------

void FakePlatform::FailOn(FakeOp op, const Path& path, ErrorCode error, int times) {
    std::lock_guard lock(mutex_);
    if (times != 0) {
        // Zero times records nothing, while negative counts are stored as given. An empty path
        // stays empty, and any other is trimmed, so "/a/" and "/a" match the same failure.
        failures_.push_back(Failure{op, path.empty() ? Path() : Trimmed(path), error, times});
    }
}

void FakePlatform::ChangeDuringCopy(const Path& source, int times) {
    std::lock_guard lock(mutex_);
    if (times != 0) {
        copyChanges_.emplace_back(Trimmed(source), times);
    }
}

void FakePlatform::ClearFailures() {
    std::lock_guard lock(mutex_);
    // Only the failure list is cleared; the changes queued by ChangeDuringCopy stay.
    failures_.clear();
}

void FakePlatform::SetHook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

int FakePlatform::CallCount(FakeOp op) {
    std::lock_guard lock(mutex_);
    const auto it = calls_.find(op);
    // An operation never called counts as 0.
    return it == calls_.end() ? 0 : it->second;
}

std::vector<TrashedItem> FakePlatform::Trashed() {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so a test can inspect it while other threads keep using
    // the fake.
    return trashed_;
}

std::vector<std::thread::id> FakePlatform::LoweredThreads() {
    std::lock_guard lock(mutex_);
    return loweredThreads_;
}

// --- clock, places, identity
// ----------------------------------------------------------------------

void FakePlatform::SetNow(std::int64_t ns) {
    std::lock_guard lock(mutex_);
    nowNs_ = ns;
}

void FakePlatform::Advance(std::int64_t ns) {
    std::lock_guard lock(mutex_);
    // A negative step moves the clock back.
    nowNs_ += ns;
}

void FakePlatform::SetUtcOffset(std::int32_t seconds) {
    std::lock_guard lock(mutex_);
    utcOffset_ = seconds;
    // A fixed offset discards any rule. Setting a rule does not reset utcOffset_.
    utcOffsetRule_ = nullptr;
}

void FakePlatform::SetUtcOffsetRule(std::function<std::int32_t(std::int64_t)> rule) {
    std::lock_guard lock(mutex_);
    utcOffsetRule_ = std::move(rule);
}

void FakePlatform::SetSpecialFolder(SpecialFolder which, const Path& path) {
    std::lock_guard lock(mutex_);
    // A later call for the same folder replaces the earlier path.
    specialFolders_[which] = path;
}

void FakePlatform::SetLogonName(const std::string& name) {
    std::lock_guard lock(mutex_);
    logonName_ = name;
}

void FakePlatform::SetProgramPath(const Path& path) {
    std::lock_guard lock(mutex_);
    programPath_ = path;
}

void FakePlatform::SetUsers(std::vector<UserAccount> users) {
    std::lock_guard lock(mutex_);
    users_ = std::move(users);
}

} // namespace orv
