/*
 * Implements the open objects the fake platform hands out: folder streams, held folders, output
 * and input files, and file locks, each keeping a reference to its node. Each call first reports
 * itself through the platform's Enter, outside the platform's mutex, so a test hook can act before
 * the call. It then takes that mutex, asks TakeFailure for an injected error, and works on the
 * shared tree. Because they keep nodes and not paths, these objects keep seeing the same node
 * after it is renamed or unlinked. Exclusive opens and locks clear the node's held flag through
 * Release when they are closed or destroyed.
 */
#include "platform/fake/FakeHandles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orv {

FakeFolderReader::FakeFolderReader(FakePlatform& platform, Path folder, FakeNodePtr node,
                                   std::shared_ptr<FakeMount> mount, FakeListing listing)
    : platform_(platform), folder_(std::move(folder)), node_(std::move(node)),
      mount_(std::move(mount)), listing_(listing) {
    // The names and kinds are fixed when the stream is opened: entries added later never appear,
    // and removed ones are still listed.
    for (const FakeChild& child : FakeFileSystem::Enumerate(*node_)) {
        listed_.emplace_back(child.name, child.node->kind);
    }
}

bool FakeFolderReader::Next(EntryInfo& entry) {
    platform_.Enter(FakeOp::ReadFolder, folder_);
    // The listing and the position are the stream's own: whether this turn reads a status is
    // known before the platform's lock is taken, as the observation must be.
    if (error_ == 0 && next_ < listed_.size() && ReadsStatus(listed_[next_].second))
        platform_.Enter(FakeOp::EntryStatus, folder_ / listed_[next_].first);
    std::lock_guard lock(platform_.mutex_);
    // Cleared on every call, so statusError always describes the entry just returned.
    statusError_ = 0;
    if (error_ != 0 || next_ >= listed_.size()) {
        return false;
    }
    const auto& [name, listedKind] = listed_[next_];
    const Path entryPath = folder_ / name;
    // An injected listing failure leaves next_ where it was and sets error_ for good, so this call
    // and every later one return false.
    if (ErrorCode e = platform_.TakeFailure(FakeOp::ReadFolder, folder_, entryPath)) {
        error_ = e;
        return false;
    }
    ++next_;
    entry = EntryInfo{};
    entry.name = name;
    // An entry whose status fails is still returned with only its name and moves the stream on, as
    // a real stat failure after readdir does.
    if (ErrorCode e = platform_.TakeFailure(FakeOp::EntryStatus, entryPath)) {
        statusError_ = e;
        return true;
    }
    if (!ReadsStatus(listedKind)) {
        // Without a status read, the kind is the one seen at open time, even if the entry changed
        // since.
        entry.kind = listedKind;
        return true;
    }
    // An exact match is enough because listed names are the stored names. A rename or removal
    // since the listing gives ENOENT.
    const auto index = FakeFileSystem::FindChild(*node_, name, false);
    if (!index) {
        statusError_ = ENOENT;
        return true;
    }
    const FakeNode& child = *node_->children[*index].node;
    // A mounted child reports its own device, and other children report the device of the stream's
    // folder.
    entry = FakeFileSystem::Info(child, name, child.mount ? *child.mount : *mount_);
    return true;
}

bool FakeFolderReader::ReadsStatus(EntryKind listedKind) const {
    switch (listing_) {
    case FakeListing::Statuses:
        return true;
    case FakeListing::Kinds:
        return listedKind == EntryKind::Folder;
    case FakeListing::Names:
        return false;
    }
    // Reached only for a value outside the enum, which is treated like a full status read.
    return true;
}

ErrorCode FakeFolderReader::error() const {
    std::lock_guard lock(platform_.mutex_);
    return error_;
}

ErrorCode FakeFolderReader::statusError() const {
    std::lock_guard lock(platform_.mutex_);
    return statusError_;
}

namespace {

// The names a held folder answers itself; anything else takes the path's way, which gives the
// same answer.
bool IsSingleName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

FakeHeldFolder::FakeHeldFolder(FakePlatform& platform, Path folder, FakeLookup where,
                               std::unique_ptr<HeldFolder> byPath)
    : platform_(platform), folder_(std::move(folder)), where_(std::move(where)),
      byPath_(std::move(byPath)) {}

Result<EntryInfo> FakeHeldFolder::Status(const std::string& name) {
    if (!IsSingleName(name)) {
        return byPath_->Status(name);
    }
    const Path path = folder_ / name;
    platform_.Enter(FakeOp::Status, path);
    std::lock_guard lock(platform_.mutex_);
    if (ErrorCode e = platform_.TakeFailure(FakeOp::Status, path)) {
        return Result<EntryInfo>::Error(e);
    }
    const FakeNode& folder = *where_.node;
    // A removed folder answers ENOENT for every name, even if a node still sits in its children.
    const auto index =
        folder.removed ? std::nullopt
                       : FakeFileSystem::FindChild(folder, name, where_.mount->volume.foldsCase);
    if (!index) {
        return Result<EntryInfo>::Error(ENOENT);
    }
    const FakeChild& child = folder.children[*index];
    // Returns the stored spelling, which differs from `name` when a case-folding mount matched it.
    return FakeFileSystem::Info(*child.node, child.name,
                                child.node->mount ? *child.node->mount : *where_.mount);
}

Result<bool> FakeHeldFolder::CaseFolded() {
    std::lock_guard lock(platform_.mutex_);
    return where_.mount->volume.foldsCase;
}

Result<std::string> FakeHeldFolder::CopyIn(const Path& source, const Path& target) {
    using R = Result<std::string>;
    if (ErrorCode e = platform_.TakeFailure(FakeOp::CopyToTemporary, source, target)) {
        return R::Error(e);
    }
    // The source is opened without following a final link, and must be a plain file.
    const FakeLookup from = platform_.fs_.Resolve(source, false);
    if (from.error != 0 || !from.node) {
        return R::Error(from.error != 0 ? from.error : ENOENT);
    }
    switch (from.node->kind) {
    case EntryKind::File:
        break;
    case EntryKind::Symlink:
        return R::Error(ELOOP);
    case EntryKind::Folder:
        return R::Error(EISDIR);
    case EntryKind::Other:
        return R::Error(EINVAL);
    }
    FakeNode& folder = *where_.node;
    if (folder.removed) {
        return R::Error(ENOENT);
    }
    if (ErrorCode e = platform_.CheckSpace(where_, from.node->data.size())) {
        return R::Error(e);
    }
    // May change the source (adding a byte and a newer time) and fail, so that callers can be
    // tested on a source that changes during the copy.
    if (ErrorCode e = platform_.ChangeUnderCopy(*from.node, source)) {
        return R::Error(e);
    }
    std::string name = platform_.TemporaryName(folder, target, where_.mount->volume.foldsCase);
    FakeNodePtr copy = platform_.fs_.NewNode(EntryKind::File, platform_.nowNs_);
    copy->data = from.node->data;
    // The copy keeps the source's last-write time, and takes its mode from the volume when the
    // volume refuses chmod.
    copy->mtimeNs = from.node->mtimeNs;
    copy->mode = where_.mount->volume.fixedMode.value_or(from.node->mode);
    FakeFileSystem::Attach(folder, name, copy);
    platform_.Touch(folder);
    return name;
}

ErrorCode FakeHeldFolder::PlaceCopy(const Path& source, EntryKind kind, const std::string& name) {
    // Links are rare enough to take the path's way.
    if (!IsSingleName(name) || kind != EntryKind::File || !source.is_absolute()) {
        return byPath_->PlaceCopy(source, kind, name);
    }
    const Path target = folder_ / name;
    platform_.Enter(FakeOp::CopyToTemporary, source);
    // The platform's mutex is held only for the copy and is released before the Rename hook. A
    // test can therefore take the target name, or remove the temporary, between the two steps.
    const Result<std::string> temporary = [&] {
        std::lock_guard lock(platform_.mutex_);
        return CopyIn(source, target);
    }();
    if (!temporary) {
        return temporary.error();
    }
    // The copy takes its name without replacing what took it meanwhile.
    const Path temporaryPath = folder_ / *temporary;
    platform_.Enter(FakeOp::Rename, temporaryPath);
    std::lock_guard lock(platform_.mutex_);
    FakeNode& folder = *where_.node;
    // The temporary is found by exact name, since TemporaryName chose it as unique under the
    // folder's folding.
    const auto copy = FakeFileSystem::FindChild(folder, *temporary, false);
    ErrorCode error = platform_.TakeFailure(FakeOp::Rename, temporaryPath, target);
    if (error == 0 && !copy) {
        error = ENOENT;
    }
    // The check uses the mount's folding, so on a case-folding volume "A" already taken blocks
    // placing "a".
    if (error == 0 && FakeFileSystem::FindChild(folder, name, where_.mount->volume.foldsCase)) {
        error = EEXIST;
    }
    if (error != 0) {
        if (copy) {
            // The temporary is removed on any failure, so a failed placement leaves no leftover
            // entry.
            FakeFileSystem::Detach(folder, *copy);
        }
        platform_.Touch(folder);
        return error;
    }
    // The rename only changes the stored name: the node, its inode and its position among the
    // children stay the same.
    folder.children[*copy].name = name;
    platform_.Touch(folder);
    return 0;
}

FakeOutputFile::FakeOutputFile(FakePlatform& platform, Path path, FakeLookup where, bool exclusive)
    : platform_(platform), path_(std::move(path)), where_(std::move(where)), exclusive_(exclusive) {
}

FakeOutputFile::~FakeOutputFile() {
    std::lock_guard lock(platform_.mutex_);
    // Close has already released an exclusive hold, so the destructor releases only a handle that
    // was never closed.
    if (!closed_ && exclusive_) {
        platform_.Release(where_.node);
    }
}

ErrorCode FakeOutputFile::Write(const void* data, std::size_t size) {
    platform_.Enter(FakeOp::OutputWrite, path_);
    std::lock_guard lock(platform_.mutex_);
    if (closed_) {
        return EBADF;
    }
    if (ErrorCode e = platform_.TakeFailure(FakeOp::OutputWrite, path_)) {
        return e;
    }
    // Space is checked for each write against the whole filesystem, so an append that would pass
    // available fails with ENOSPC and adds nothing.
    if (ErrorCode e = platform_.CheckSpace(where_, size)) {
        return e;
    }
    where_.node->data.append(static_cast<const char*>(data), size);
    where_.node->mtimeNs = platform_.nowNs_;
    where_.node->ctimeNs = platform_.fs_.NextChangeNs(platform_.nowNs_);
    return 0;
}

ErrorCode FakeOutputFile::Sync() {
    platform_.Enter(FakeOp::OutputSync, path_);
    std::lock_guard lock(platform_.mutex_);
    if (closed_) {
        return EBADF;
    }
    // Only an injected failure can make it fail; the mount's syncCount is not changed.
    return platform_.TakeFailure(FakeOp::OutputSync, path_);
}

ErrorCode FakeOutputFile::Close() {
    platform_.Enter(FakeOp::OutputClose, path_);
    std::lock_guard lock(platform_.mutex_);
    if (closed_) {
        return EBADF;
    }
    closed_ = true; // like close(2): the descriptor is gone even when an error is reported
    if (exclusive_) {
        // Released before the injected failure is read, so the hold is gone whatever Close
        // returns.
        platform_.Release(where_.node);
    }
    return platform_.TakeFailure(FakeOp::OutputClose, path_);
}

FakeInputFile::FakeInputFile(FakePlatform& platform, Path path, FakeNodePtr node, bool exclusive)
    : platform_(platform), path_(std::move(path)), node_(std::move(node)), exclusive_(exclusive) {}

FakeInputFile::~FakeInputFile() {
    std::lock_guard lock(platform_.mutex_);
    if (exclusive_) {
        platform_.Release(node_);
    }
}

Result<std::size_t> FakeInputFile::Read(void* buffer, std::size_t size) {
    platform_.Enter(FakeOp::InputRead, path_);
    std::lock_guard lock(platform_.mutex_);
    if (ErrorCode e = platform_.TakeFailure(FakeOp::InputRead, path_)) {
        return Result<std::size_t>::Error(e);
    }
    // Reads the live node, so writes, or a change under copy, made after opening show up in later
    // reads.
    const std::string& data = node_->data;
    // End of data gives a count of 0, also when the file shrank below the position.
    if (position_ >= data.size()) {
        return std::size_t{0};
    }
    const std::size_t count = std::min(size, data.size() - position_);
    std::memcpy(buffer, data.data() + position_, count);
    position_ += count;
    return count;
}

FakeFileLock::FakeFileLock(FakePlatform& platform, FakeNodePtr node)
    : platform_(platform), node_(std::move(node)) {}

FakeFileLock::~FakeFileLock() {
    std::lock_guard lock(platform_.mutex_);
    // Released without conditions: a lock always marks its node held.
    platform_.Release(node_);
}

} // namespace orv
