#pragma once

// The platform a plan (orvanta-cli run --dry-run) runs over: every read goes to the real
// platform, and every change is kept from it and answered as done. The engines' act points
// never reach it in plan mode (they only tell their acts); it keeps the bookkeeping around them
// (probe files, list files, folder records, holds) from touching anything, so that a plan
// leaves the disk exactly as it found it even where a step was not written with plans in mind.

#include "platform/Platform.h"

namespace orv {

class PlanPlatform final : public Platform {
public:
    explicit PlanPlatform(Platform& real) : real_(real) {}

    Result<EntryInfo> Status(const Path& p) override { return real_.Status(p); }
    Result<std::unique_ptr<FolderReader>> OpenFolder(const Path& p) override {
        return real_.OpenFolder(p);
    }
    Result<std::unique_ptr<FolderReader>> OpenFolderKinds(const Path& p) override {
        return real_.OpenFolderKinds(p);
    }
    Result<std::unique_ptr<FolderReader>> OpenFolderNames(const Path& p) override {
        return real_.OpenFolderNames(p);
    }
    std::unique_ptr<HeldFolder> HoldFolder(const Path& folder) override;
    ErrorCode CreateFolder(const Path&) override { return 0; }
    ErrorCode RemoveFolder(const Path&) override { return 0; }
    ErrorCode RemoveFile(const Path&) override { return 0; }
    ErrorCode SetOwnerWritable(const Path&) override { return 0; }
    ErrorCode SetLastWriteTime(const Path&, std::int64_t) override { return 0; }
    ErrorCode Rename(const Path&, const Path&, bool) override { return 0; }
    // Nothing is copied: a caller would go on to write the copy into place.
    Result<Path> CopyToTemporary(const Path&, const Path&) override {
        return Result<Path>::Error(EROFS);
    }
    ErrorCode CreateSymlink(const Path&, const Path&) override { return 0; }
    ErrorCode CreateHardLink(const Path&, const Path&) override { return 0; }
    Result<std::string> ReadSymlink(const Path& p) override { return real_.ReadSymlink(p); }
    ErrorCode SyncFilesystem(const Path&) override { return 0; }
    ErrorCode SyncEntry(const Path&) override { return 0; }
    Result<std::string> ReadWholeFile(const Path& p) override { return real_.ReadWholeFile(p); }
    ErrorCode WriteFileAtomic(const Path&, std::string_view) override { return 0; }
    Result<std::unique_ptr<OutputFile>> OpenOutput(const Path& p, OutputMode mode,
                                                   bool exclusive) override;
    Result<std::unique_ptr<InputFile>> OpenInput(const Path& p, bool exclusive) override {
        return real_.OpenInput(p, exclusive);
    }
    // A lock file may have to be made to be locked: the plan locks nothing.
    Result<std::unique_ptr<FileLock>> LockFile(const Path& p, bool wait) override;
    ErrorCode MoveToTrash(const Path&, Path* = nullptr) override { return 0; }
    ErrorCode RestoreFromTrash(const Path&, const Path&) override { return 0; }
    Result<VolumeInfo> QueryVolume(const Path& p) override { return real_.QueryVolume(p); }
    Result<DiskSpace> QueryDiskSpace(const Path& p) override { return real_.QueryDiskSpace(p); }
    Path GetSpecialFolder(SpecialFolder which) override { return real_.GetSpecialFolder(which); }
    std::string LogonName() override { return real_.LogonName(); }
    Path ProgramPath() override { return real_.ProgramPath(); }
    std::vector<UserAccount> ListUsers() override { return real_.ListUsers(); }
    void LowerThreadPriority() override { real_.LowerThreadPriority(); }
    std::int64_t NowNs() override { return real_.NowNs(); }
    std::int32_t UtcOffsetAt(std::int64_t unixSeconds) override {
        return real_.UtcOffsetAt(unixSeconds);
    }

private:
    Platform& real_;
};

} // namespace orv
