#pragma once

// A real platform with a clock the test sets: every call goes to the wrapped platform except
// NowNs, so time rules run against real files at chosen instants.

#include "platform/Platform.h"

#include <atomic>

namespace orv::test {

class ClockedPlatform final : public Platform {
public:
    ClockedPlatform(Platform& real, std::int64_t nowNs) : real_(real), now_(nowNs) {}

    void SetNow(std::int64_t ns) { now_ = ns; }
    void Advance(std::int64_t ns) { now_ += ns; }

    Result<EntryInfo> Status(const Path& p) override { return real_.Status(p); }
    Result<std::unique_ptr<FolderReader>> OpenFolder(const Path& p) override {
        return real_.OpenFolder(p);
    }
    ErrorCode CreateFolder(const Path& p) override { return real_.CreateFolder(p); }
    ErrorCode RemoveFolder(const Path& p) override { return real_.RemoveFolder(p); }
    ErrorCode RemoveFile(const Path& p) override { return real_.RemoveFile(p); }
    ErrorCode SetOwnerWritable(const Path& p) override { return real_.SetOwnerWritable(p); }
    ErrorCode Rename(const Path& from, const Path& to, bool replace) override {
        return real_.Rename(from, to, replace);
    }
    Result<Path> CopyToTemporary(const Path& source, const Path& target) override {
        return real_.CopyToTemporary(source, target);
    }
    ErrorCode CreateSymlink(const Path& target, const Path& link) override {
        return real_.CreateSymlink(target, link);
    }
    Result<std::string> ReadSymlink(const Path& p) override { return real_.ReadSymlink(p); }
    ErrorCode SyncFilesystem(const Path& p) override { return real_.SyncFilesystem(p); }
    Result<std::string> ReadWholeFile(const Path& p) override { return real_.ReadWholeFile(p); }
    ErrorCode WriteFileAtomic(const Path& p, std::string_view bytes) override {
        return real_.WriteFileAtomic(p, bytes);
    }
    Result<std::unique_ptr<OutputFile>> OpenOutput(const Path& p, OutputMode mode,
                                                   bool exclusive) override {
        return real_.OpenOutput(p, mode, exclusive);
    }
    Result<std::unique_ptr<InputFile>> OpenInput(const Path& p, bool exclusive) override {
        return real_.OpenInput(p, exclusive);
    }
    Result<std::unique_ptr<FileLock>> LockFile(const Path& p, bool wait) override {
        return real_.LockFile(p, wait);
    }
    ErrorCode MoveToTrash(const Path& p) override { return real_.MoveToTrash(p); }
    Result<VolumeInfo> QueryVolume(const Path& p) override { return real_.QueryVolume(p); }
    Result<DiskSpace> QueryDiskSpace(const Path& p) override { return real_.QueryDiskSpace(p); }
    Path GetSpecialFolder(SpecialFolder which) override { return real_.GetSpecialFolder(which); }
    std::string LogonName() override { return real_.LogonName(); }
    Path ProgramPath() override { return real_.ProgramPath(); }
    std::vector<UserAccount> ListUsers() override { return real_.ListUsers(); }
    std::int64_t NowNs() override { return now_; }
    std::int32_t UtcOffsetAt(std::int64_t unixSeconds) override {
        return real_.UtcOffsetAt(unixSeconds);
    }

private:
    Platform& real_;
    std::atomic<std::int64_t> now_;
};

} // namespace orv::test
