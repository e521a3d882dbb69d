#pragma once

// The one door from the core to the operating system. The core sees files, trash, volumes,
// special folders, identity, clock and locks only through this interface; `LinuxPlatform`
// serves a real desktop and `FakePlatform` serves tests with an in-memory file system, a
// settable clock and injectable failures.

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

using Path = std::filesystem::path;

// The source of a copy changed while it was read (its status moved, or a link grew): the copy
// was dropped and may succeed when tried again.
inline constexpr ErrorCode kChangedWhileCopied = EAGAIN;

enum class EntryKind : std::uint8_t { File, Folder, Symlink, Other };

// One directory entry, or the status of one path (never following a final symbolic link).
struct EntryInfo {
    std::string name; // leaf name, raw bytes (need not be UTF-8)
    EntryKind kind = EntryKind::Other;
    std::uint64_t size = 0;   // bytes for files; 0 for folders
    std::int64_t birthNs = 0; // creation time (ns since 1970 UTC); status-change time if unknown
    std::int64_t mtimeNs = 0; // last-write time (ns since 1970 UTC)
    std::int64_t ctimeNs = 0; // status-change time (ns since 1970 UTC)
    std::uint32_t mode = 0;   // permission bits (07777)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool IsFolder() const { return kind == EntryKind::Folder; }
    bool IsFile() const { return kind == EntryKind::File; }
    bool IsSymlink() const { return kind == EntryKind::Symlink; }
    bool IsReadOnly() const { return (mode & 0200) == 0; }
};

// Streams the entries of one folder; "." and ".." are never returned.
class FolderReader {
public:
    virtual ~FolderReader() = default;
    // Fills `entry` and returns true, or returns false at the end or on an error (see error()).
    // An entry whose status cannot be read is still returned, with kind Other and statusError set.
    virtual bool Next(EntryInfo& entry) = 0;
    virtual ErrorCode error() const = 0;
    // Status failure of the entry last returned by Next (0 when its status was read).
    virtual ErrorCode statusError() const = 0;
};

// One folder held for work on its entries by name, without resolving the folder's path again
// for each of them.
class HeldFolder {
public:
    virtual ~HeldFolder() = default;
    // Same answer as Platform::Status(folder / name).
    virtual Result<EntryInfo> Status(const std::string& name) = 0;
    // Puts a copy of the file or symbolic link `source` (of the kind its caller read) into the
    // folder as `name`, keeping last-write time and mode. The name appears only with the whole
    // copy, and an entry that took it meanwhile is never replaced (EEXIST); on failure nothing
    // is left behind. kChangedWhileCopied as for Platform::CopyToTemporary.
    virtual ErrorCode PlaceCopy(const Path& source, EntryKind kind, const std::string& name) = 0;
    // Whether the folder carries the case-folding attribute (ext4, f2fs and tmpfs mark single
    // folders so); ENOTSUP where the filesystem has no such attribute or it cannot be read.
    virtual Result<bool> CaseFolded() { return Result<bool>::Error(ENOTSUP); }
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual ErrorCode Write(const void* data, std::size_t size) = 0;
    virtual ErrorCode Sync() = 0;
    virtual ErrorCode Close() = 0;
};

class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to `size` bytes; 0 at the end of the file.
    virtual Result<std::size_t> Read(void* buffer, std::size_t size) = 0;
};

// Held lock on a lock file; released when destroyed.
class FileLock {
public:
    virtual ~FileLock() = default;
};

enum class OutputMode : std::uint8_t {
    Truncate,  // create or empty the file
    Append,    // the file must exist; writes go to its end
    CreateNew, // the file must not exist yet (EEXIST otherwise): nothing of anyone's is touched
};

// Drive type codes shown by the settings dialogs.
enum DriveType : int {
    kDriveUnknown = 0,
    kDriveNoRoot = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveNetwork = 4,
    kDriveOptical = 5,
    kDriveRam = 6,
};

struct VolumeInfo {
    Path mountPoint;    // the drive root: mount point of the filesystem holding the path
    std::string label;  // filesystem label, "UUID=<uuid>", or empty
    std::string fsType; // as the kernel names it ("ext4", "vfat", "tmpfs", ...)
    int driveType = kDriveUnknown;
    std::uint64_t device = 0;
};

struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    std::uint64_t available = 0; // free for the calling user
};

enum class SpecialFolder : std::uint8_t {
    Home, // the user profile
    Desktop,
    Documents,
    Music,
    Pictures,
    Videos,
    Downloads,
    Autostart, // start-up folder: $XDG_CONFIG_HOME/autostart
    ConfigHome,
    DataHome,
    RuntimeDir, // empty when $XDG_RUNTIME_DIR is unset
};

struct UserAccount {
    std::string name;
    std::uint32_t uid = 0;
    Path home;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- file system -----------------------------------------------------------------------
    virtual Result<EntryInfo> Status(const Path& path) = 0;
    virtual Result<std::unique_ptr<FolderReader>> OpenFolder(const Path& path) = 0;
    // As OpenFolder, for walks that need only names and kinds: an entry that is not a folder
    // may come with its kind alone (size, times, mode, device and inode zero). Folders always
    // carry their whole status.
    virtual Result<std::unique_ptr<FolderReader>> OpenFolderKinds(const Path& path) = 0;
    // As OpenFolderKinds, for walks that need the names and kinds alone: folders too come with
    // their kind only. A status is read only for an entry whose listing gives no kind.
    virtual Result<std::unique_ptr<FolderReader>> OpenFolderNames(const Path& path) {
        return OpenFolderKinds(path);
    }
    // Holds `folder` for work on its entries. Never fails: a folder that cannot be held open
    // (missing, reached through a final link) is worked on by path (HoldFolderByPath). A
    // folder held open stays the one it was when held, wherever it is moved or whatever is
    // mounted over it; once removed it holds nothing and takes nothing.
    virtual std::unique_ptr<HeldFolder> HoldFolder(const Path& folder) = 0;
    virtual ErrorCode CreateFolder(const Path& path) = 0; // one level
    virtual ErrorCode RemoveFolder(const Path& path) = 0; // empty folders only
    virtual ErrorCode RemoveFile(const Path& path) = 0;   // files and symbolic links
    virtual ErrorCode SetOwnerWritable(const Path& path) = 0;
    // Renames within one filesystem. Without `replace` an existing target gives EEXIST;
    // across filesystems EXDEV.
    virtual ErrorCode Rename(const Path& from, const Path& to, bool replace) = 0;
    // Copies a file (or a symbolic link as a link) to a new temporary name in the folder of
    // `target`, keeping last-write time and mode; returns the temporary path. On failure
    // nothing is left behind. A source whose size, last-write or status-change time moved
    // while it was read gives kChangedWhileCopied: the copy may hold a mixture of versions.
    // The name carries the calling thread's run id (TemporaryNames.h).
    virtual Result<Path> CopyToTemporary(const Path& source, const Path& target) = 0;
    virtual ErrorCode CreateSymlink(const Path& target, const Path& link) = 0;
    // A second name `link` for the file or symbolic link `existing` (never followed), on the
    // same filesystem. Never replaces anything (EEXIST); across filesystems EXDEV; where the
    // filesystem or the system refuses links EPERM, EMLINK or ENOTSUP.
    virtual ErrorCode CreateHardLink(const Path& existing, const Path& link) = 0;
    virtual Result<std::string> ReadSymlink(const Path& link) = 0;
    // Sets the last-write time of a file or link (never followed); the filesystem may keep it
    // rounded to its own step.
    virtual ErrorCode SetLastWriteTime(const Path& path, std::int64_t ns) = 0;
    // Flushes the filesystem holding `path` to its device.
    virtual ErrorCode SyncFilesystem(const Path& path) = 0;
    // Flushes one file, or one folder's entries, to its device. A final symbolic link is
    // never followed (ELOOP); a missing entry is ENOENT.
    virtual ErrorCode SyncEntry(const Path& path) = 0;

    // Whole small files (settings, .hidden, user-dirs.dirs, bookmarks).
    virtual Result<std::string> ReadWholeFile(const Path& path) = 0;
    // Temporary file, flush, rename over `path`: readers see the old or the new bytes.
    virtual ErrorCode WriteFileAtomic(const Path& path, std::string_view bytes) = 0;
    // `exclusive` admits no second exclusive opener while the file is open.
    virtual Result<std::unique_ptr<OutputFile>> OpenOutput(const Path& path, OutputMode mode,
                                                           bool exclusive) = 0;
    virtual Result<std::unique_ptr<InputFile>> OpenInput(const Path& path, bool exclusive) = 0;
    // Takes a lock on a lock file (created when missing); `wait` blocks until it is free,
    // otherwise a held lock gives EWOULDBLOCK.
    virtual Result<std::unique_ptr<FileLock>> LockFile(const Path& path, bool wait) = 0;

    // --- trash -----------------------------------------------------------------------------
    // Moves a file, link or whole folder to the trash of its filesystem. A trash that
    // cannot take the item is an error; nothing is ever deleted instead.
    // `trashedAs`, when given, receives the item's place in the trash, as RestoreFromTrash
    // takes it.
    virtual ErrorCode MoveToTrash(const Path& path, Path* trashedAs = nullptr) = 0;
    // Puts an item back from its place in the trash at `to`, never over an entry there
    // (EEXIST), and drops the trash's record of it.
    virtual ErrorCode RestoreFromTrash(const Path& trashed, const Path& to) = 0;

    // --- volumes ---------------------------------------------------------------------------
    // The volume of `path`, or of its nearest existing parent.
    virtual Result<VolumeInfo> QueryVolume(const Path& path) = 0;
    virtual Result<DiskSpace> QueryDiskSpace(const Path& path) = 0;

    // --- identity and places ---------------------------------------------------------------
    virtual Path GetSpecialFolder(SpecialFolder which) = 0; // empty when unknown
    virtual std::string LogonName() = 0;
    virtual Path ProgramPath() = 0;
    virtual std::vector<UserAccount> ListUsers() = 0;

    // --- clock -----------------------------------------------------------------------------
    virtual std::int64_t NowNs() = 0; // UTC, ns since 1970
    // Seconds east of UTC of the local time zone at the given instant.
    virtual std::int32_t UtcOffsetAt(std::int64_t unixSeconds) = 0;

    // --- threads ---------------------------------------------------------------------------
    // Makes the calling thread a background one, never raising its priority: its nice value
    // becomes at least 10, its I/O priority best-effort 7 unless it is that low already (the
    // idle class stays idle). Threads it starts afterwards inherit both. Failures are ignored:
    // the work runs either way.
    virtual void LowerThreadPriority() = 0;

protected:
    // A held folder that works on `folder` by path: each call resolves the path again, so it
    // follows whatever stands there at the time. For folders that cannot be held open.
    std::unique_ptr<HeldFolder> HoldFolderByPath(const Path& folder);
};

inline std::unique_ptr<HeldFolder> Platform::HoldFolderByPath(const Path& folder) {
    class ByPath final : public HeldFolder {
    public:
        ByPath(Platform& platform, Path folder) : platform_(platform), folder_(std::move(folder)) {}
        Result<EntryInfo> Status(const std::string& name) override {
            return platform_.Status(folder_ / name);
        }
        ErrorCode PlaceCopy(const Path& source, EntryKind, const std::string& name) override {
            const Path target = folder_ / name;
            auto temporary = platform_.CopyToTemporary(source, target);
            if (!temporary)
                return temporary.error();
            const ErrorCode renamed = platform_.Rename(*temporary, target, false);
            if (renamed != 0)
                platform_.RemoveFile(*temporary);
            return renamed;
        }

    private:
        Platform& platform_;
        Path folder_;
    };
    return std::make_unique<ByPath>(*this, folder);
}

} // namespace orv
