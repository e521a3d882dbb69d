#pragma once

// The platform on a Linux desktop: POSIX and Linux system calls, the freedesktop.org trash and
// XDG folder conventions, /proc and /sys for volumes. Holds no state of its own, so one
// object may serve every thread; the environment is read afresh at each call.

#include "platform/Platform.h"

namespace orv {

class LinuxPlatform final : public Platform {
public:
    LinuxPlatform() = default;

    // --- file system -----------------------------------------------------------------------
    // Every file operation refuses an empty or relative path with EINVAL.
    Result<EntryInfo> Status(const Path& path) override;
    // Never follows a final symbolic link: a link gives ELOOP or ENOTDIR.
    Result<std::unique_ptr<FolderReader>> OpenFolder(const Path& path) override;
    Result<std::unique_ptr<FolderReader>> OpenFolderKinds(const Path& path) override;
    Result<std::unique_ptr<FolderReader>> OpenFolderNames(const Path& path) override;
    // Holds the folder open (O_PATH) and reads each status relative to it.
    std::unique_ptr<HeldFolder> HoldFolder(const Path& folder) override;
    ErrorCode CreateFolder(const Path& path) override;
    ErrorCode RemoveFolder(const Path& path) override;
    ErrorCode RemoveFile(const Path& path) override;
    ErrorCode SetOwnerWritable(const Path& path) override;
    ErrorCode Rename(const Path& from, const Path& to, bool replace) override;
    Result<Path> CopyToTemporary(const Path& source, const Path& target) override;
    ErrorCode CreateSymlink(const Path& target, const Path& link) override;
    ErrorCode CreateHardLink(const Path& existing, const Path& link) override;
    Result<std::string> ReadSymlink(const Path& link) override;
    ErrorCode SetLastWriteTime(const Path& path, std::int64_t ns) override;
    ErrorCode SyncFilesystem(const Path& path) override;
    ErrorCode SyncEntry(const Path& path) override;

    Result<std::string> ReadWholeFile(const Path& path) override;
    // Keeps the mode of the file it replaces; a symbolic link at `path` is replaced, never
    // written through.
    ErrorCode WriteFileAtomic(const Path& path, std::string_view bytes) override;
    // Never writes through a symbolic link (ELOOP).
    Result<std::unique_ptr<OutputFile>> OpenOutput(const Path& path, OutputMode mode,
                                                   bool exclusive) override;
    Result<std::unique_ptr<InputFile>> OpenInput(const Path& path, bool exclusive) override;
    Result<std::unique_ptr<FileLock>> LockFile(const Path& path, bool wait) override;

    // --- trash -----------------------------------------------------------------------------
    ErrorCode MoveToTrash(const Path& path, Path* trashedAs = nullptr) override;
    ErrorCode RestoreFromTrash(const Path& trashed, const Path& to) override;

    // --- volumes ---------------------------------------------------------------------------
    Result<VolumeInfo> QueryVolume(const Path& path) override;
    Result<DiskSpace> QueryDiskSpace(const Path& path) override;

    // --- identity and places ---------------------------------------------------------------
    Path GetSpecialFolder(SpecialFolder which) override;
    std::string LogonName() override;
    Path ProgramPath() override;
    std::vector<UserAccount> ListUsers() override;

    // --- clock -----------------------------------------------------------------------------
    std::int64_t NowNs() override;
    std::int32_t UtcOffsetAt(std::int64_t unixSeconds) override;

    // --- threads ---------------------------------------------------------------------------
    void LowerThreadPriority() override;
};

} // namespace orv
