#include "platform/fake/FakeHandles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orv {

FakeFolderReader::FakeFolderReader(FakePlatform& platform, Path folder, FakeNodePtr node,
                                   std::shared_ptr<FakeMount> mount)
    : platform_(platform), folder_(std::move(folder)), node_(std::move(node)),
      mount_(std::move(mount)) {
    for (const FakeChild& child : FakeFileSystem::Enumerate(*node_)) {
        names_.push_back(child.name);
    }
}

bool FakeFolderReader::Next(EntryInfo& entry) {
    platform_.Enter(FakeOp::ReadFolder, folder_);
    std::lock_guard lock(platform_.mutex_);
    statusError_ = 0;
    if (error_ != 0 || next_ >= names_.size()) {
        return false;
    }
    const std::string& name = names_[next_];
    const Path entryPath = folder_ / name;
    if (ErrorCode e = platform_.TakeFailure(FakeOp::ReadFolder, folder_, entryPath)) {
        error_ = e;
        return false;
    }
    ++next_;
    entry = EntryInfo{};
    entry.name = name;
    if (ErrorCode e = platform_.TakeFailure(FakeOp::EntryStatus, entryPath)) {
        statusError_ = e;
        return true;
    }
    const auto index = FakeFileSystem::FindChild(*node_, name, false);
    if (!index) {
        statusError_ = ENOENT;
        return true;
    }
    const FakeNode& child = *node_->children[*index].node;
    entry = FakeFileSystem::Info(child, name, child.mount ? *child.mount : *mount_);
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

FakeOutputFile::FakeOutputFile(FakePlatform& platform, Path path, FakeLookup where, bool exclusive)
    : platform_(platform), path_(std::move(path)), where_(std::move(where)), exclusive_(exclusive) {
}

FakeOutputFile::~FakeOutputFile() {
    std::lock_guard lock(platform_.mutex_);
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
    if (ErrorCode e = platform_.CheckSpace(where_, size)) {
        return e;
    }
    where_.node->data.append(static_cast<const char*>(data), size);
    where_.node->mtimeNs = platform_.nowNs_;
    return 0;
}

ErrorCode FakeOutputFile::Sync() {
    platform_.Enter(FakeOp::OutputSync, path_);
    std::lock_guard lock(platform_.mutex_);
    if (closed_) {
        return EBADF;
    }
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
    const std::string& data = node_->data;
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
    platform_.Release(node_);
}

} // namespace orv
