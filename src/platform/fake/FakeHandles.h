#pragma once

// The open objects FakePlatform hands out: folder readers, output and input files, file
// locks. Each takes the platform's lock for every call.

#include "platform/fake/FakePlatform.h"

namespace orv {

// Lists the names (and kinds) the folder held when it was opened, as a listing read ahead by
// the kernel gives them. The status of each is read when it is returned, so an entry removed
// meanwhile comes back with statusError ENOENT. A kinds-only stream reads the status of
// folders alone, as the real one does where the listing tells the kind; a names-only stream
// reads none.
class FakeFolderReader final : public FolderReader {
public:
    FakeFolderReader(FakePlatform& platform, Path folder, FakeNodePtr node,
                     std::shared_ptr<FakeMount> mount, FakeListing listing);
    bool Next(EntryInfo& entry) override;
    ErrorCode error() const override;
    ErrorCode statusError() const override;

private:
    bool ReadsStatus(EntryKind listedKind) const;

    FakePlatform& platform_;
    Path folder_;
    FakeNodePtr node_;
    std::shared_ptr<FakeMount> mount_;
    FakeListing listing_;
    std::vector<std::pair<std::string, EntryKind>> listed_;
    std::size_t next_ = 0;
    ErrorCode error_ = 0;
    ErrorCode statusError_ = 0;
};

// Status reads and new copies in one folder's node, whatever path leads to it meanwhile.
// Anything but a single name, and copies of anything but files, take the path's way (as the
// real backend does), through `byPath`.
class FakeHeldFolder final : public HeldFolder {
public:
    FakeHeldFolder(FakePlatform& platform, Path folder, FakeLookup where,
                   std::unique_ptr<HeldFolder> byPath);
    Result<EntryInfo> Status(const std::string& name) override;
    ErrorCode PlaceCopy(const Path& source, EntryKind kind, const std::string& name) override;
    // Answers from the mount's case folding, as a folder marked on ext4 would.
    Result<bool> CaseFolded() override;

private:
    // Under the platform's lock: the copy under a temporary name in the folder, or an error.
    Result<std::string> CopyIn(const Path& source, const Path& target);

    FakePlatform& platform_;
    Path folder_;
    FakeLookup where_; // node, filesystem and filesystem root of the folder when it was held
    std::unique_ptr<HeldFolder> byPath_;
};

// Writes land in the node at once, so a reader sees partial data as on a real file.
class FakeOutputFile final : public OutputFile {
public:
    FakeOutputFile(FakePlatform& platform, Path path, FakeLookup where, bool exclusive);
    ~FakeOutputFile() override;
    ErrorCode Write(const void* data, std::size_t size) override;
    ErrorCode Sync() override;
    ErrorCode Close() override;

private:
    FakePlatform& platform_;
    Path path_;
    FakeLookup where_;
    bool exclusive_;
    bool closed_ = false;
};

class FakeInputFile final : public InputFile {
public:
    FakeInputFile(FakePlatform& platform, Path path, FakeNodePtr node, bool exclusive);
    ~FakeInputFile() override;
    Result<std::size_t> Read(void* buffer, std::size_t size) override;

private:
    FakePlatform& platform_;
    Path path_;
    FakeNodePtr node_;
    bool exclusive_;
    std::size_t position_ = 0;
};

class FakeFileLock final : public FileLock {
public:
    FakeFileLock(FakePlatform& platform, FakeNodePtr node);
    ~FakeFileLock() override;

private:
    FakePlatform& platform_;
    FakeNodePtr node_;
};

} // namespace orv
