#pragma once

// A Platform for tests: an in-memory file system with POSIX errno behaviour, mounts with their
// own devices and volume data, a trash that keeps what it receives, a settable clock and
// injectable failures. Every method is thread-safe (one mutex), so engine workers can run on it.
// Files, readers and locks it hands out must not outlive it.

#include "platform/Platform.h"
#include "platform/fake/FakeFileSystem.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv {

// The operations whose calls can be observed (hook, call counts) and failed.
enum class FakeOp : std::uint8_t {
    Status,     // also a status read in a held folder (matched on folder / name)
    OpenFolder, // also OpenFolderKinds
    HoldFolder, // a failure leaves the folder worked on by path, as when it cannot be opened
    ReadFolder, // each FolderReader::Next; a failure ends the enumeration with error()
    // Status of one entry during enumeration (matched on the entry's path), observed for each
    // status a stream reads. A kinds-only stream reads no status for entries that are not
    // folders, and a names-only one none at all, except for those with a failure injected
    // here: they stand for entries whose listing gave no kind.
    EntryStatus,
    CreateFolder,
    RemoveFolder,
    RemoveFile,
    SetOwnerWritable,
    Rename,          // matched on either path; also the last step of a held folder's copy
    CopyToTemporary, // matched on the source or the target; also a held folder's copy
    CreateSymlink,   // matched on the link
    ReadSymlink,
    SyncFilesystem,
    SyncEntry,
    ReadWholeFile,
    WriteFileAtomic,
    OpenOutput,
    OutputWrite,
    OutputSync,
    OutputClose,
    OpenInput,
    InputRead,
    LockFile,
    MoveToTrash,
    RestoreFromTrash,
    QueryVolume,
    QueryDiskSpace,
    CreateHardLink, // matched on either path
    SetLastWriteTime,
    LowerThreadPriority, // counted and recorded (LoweredThreads); never failed, no hook
};

// How much of each entry a folder stream reads: its whole status, the kind alone for entries
// that are not folders, or the kind alone for every entry.
enum class FakeListing : std::uint8_t { Statuses, Kinds, Names };

struct TrashedItem {
    Path originalPath;
    std::int64_t trashedAtNs = 0;
    EntryInfo info;                // as the item was when trashed
    std::string content;           // file bytes or link target
    std::vector<std::string> tree; // for a folder: its listing, as FakePlatform::Tree gives it
    Path trashedAs;                // its place in the trash, as MoveToTrash gives it
    FakeNodePtr node;              // the item itself, for RestoreFromTrash
};

class FakePlatform final : public Platform {
public:
    using Op = FakeOp;
    using Hook = std::function<void(FakeOp, const Path&)>;

    static constexpr std::int64_t kDefaultNowNs = 1704067200LL * 1000000000LL; // 2024-01-01 UTC

    FakePlatform();
    ~FakePlatform() override;

    // --- Platform --------------------------------------------------------------------------
    Result<EntryInfo> Status(const Path& path) override;
    Result<std::unique_ptr<FolderReader>> OpenFolder(const Path& path) override;
    Result<std::unique_ptr<FolderReader>> OpenFolderKinds(const Path& path) override;
    Result<std::unique_ptr<FolderReader>> OpenFolderNames(const Path& path) override;
    // Holds the folder's node, as the real backend holds a descriptor on the folder: the
    // answers follow it when it is moved, find it empty once it is removed, and stay on its
    // filesystem after an Unmount. A final link, a missing folder or a failure injected on
    // HoldFolder leave it worked on by path.
    std::unique_ptr<HeldFolder> HoldFolder(const Path& folder) override;
    ErrorCode CreateFolder(const Path& path) override;
    ErrorCode RemoveFolder(const Path& path) override;
    ErrorCode RemoveFile(const Path& path) override;
    ErrorCode SetOwnerWritable(const Path& path) override;
    ErrorCode Rename(const Path& from, const Path& to, bool replace) override;
    Result<Path> CopyToTemporary(const Path& source, const Path& target) override;
    ErrorCode CreateSymlink(const Path& target, const Path& link) override;
    // Refused with EPERM on a volume whose fsType is "exfat" or "vfat".
    ErrorCode CreateHardLink(const Path& existing, const Path& link) override;
    Result<std::string> ReadSymlink(const Path& link) override;
    ErrorCode SetLastWriteTime(const Path& path, std::int64_t ns) override;
    ErrorCode SyncFilesystem(const Path& path) override;
    ErrorCode SyncEntry(const Path& path) override;
    Result<std::string> ReadWholeFile(const Path& path) override;
    ErrorCode WriteFileAtomic(const Path& path, std::string_view bytes) override;
    Result<std::unique_ptr<OutputFile>> OpenOutput(const Path& path, OutputMode mode,
                                                   bool exclusive) override;
    Result<std::unique_ptr<InputFile>> OpenInput(const Path& path, bool exclusive) override;
    Result<std::unique_ptr<FileLock>> LockFile(const Path& path, bool wait) override;
    ErrorCode MoveToTrash(const Path& path, Path* trashedAs = nullptr) override;
    ErrorCode RestoreFromTrash(const Path& trashed, const Path& to) override;
    Result<VolumeInfo> QueryVolume(const Path& path) override;
    Result<DiskSpace> QueryDiskSpace(const Path& path) override;
    Path GetSpecialFolder(SpecialFolder which) override;
    std::string LogonName() override;
    Path ProgramPath() override;
    std::vector<UserAccount> ListUsers() override;
    std::int64_t NowNs() override;
    std::int32_t UtcOffsetAt(std::int64_t unixSeconds) override;
    void LowerThreadPriority() override;

    // --- building and inspecting the tree (misuse throws std::invalid_argument) -------------
    // Each creates missing parent folders; times default to the clock's now. Parents' times
    // are left alone, so a test's setup reads exactly as written.
    void AddFolder(const Path& path, std::optional<std::int64_t> birthNs = std::nullopt);
    // Creates the file or replaces the content and times of an existing one.
    void AddFile(const Path& path, std::string_view content = {},
                 std::optional<std::int64_t> mtimeNs = std::nullopt,
                 std::optional<std::int64_t> birthNs = std::nullopt);
    void AddSymlink(const Path& link, const std::string& target);
    void SetBirthTime(const Path& path, std::int64_t ns);
    void SetMtime(const Path& path, std::int64_t ns);
    void SetMode(const Path& path, std::uint32_t mode);
    void SetReadOnly(const Path& path, bool readOnly = true);
    // Removes whatever is at `path` (with everything below it); nothing when it is missing.
    void RemoveTree(const Path& path);

    bool Exists(const Path& path);                            // without following a final link
    std::optional<EntryInfo> Info(const Path& path);          // Status without hook or failures
    std::optional<std::string> ReadContent(const Path& path); // files only, no link followed
    // Sorted paths relative to `folder`: folders end in "/", links read "name -> target".
    std::vector<std::string> Tree(const Path& folder = "/");

    // Enumeration order of one folder.
    void SetOrder(const Path& folder, FakeOrder order);
    void SetExplicitOrder(const Path& folder, std::vector<std::string> names);

    // --- mounts ----------------------------------------------------------------------------
    // Mounts a new empty filesystem at `mountPoint` (created when missing, emptied when it
    // held anything); returns its device number. The folder it covers stays what a held folder
    // on it holds. "/" is mounted from the start: ext4, fixed, empty label, 1 TiB.
    std::uint64_t AddMount(const Path& mountPoint, const FakeVolume& volume);
    // Takes the filesystem away, as a lazy unmount does: the path shows the covered folder
    // again (empty), while what already refers into the filesystem (held folders, open
    // streams and files) goes on working on it, unseen by any path.
    void Unmount(const Path& mountPoint);
    void SetVolumeLabel(const Path& mountPoint, const std::string& label);
    // Fixed numbers for QueryDiskSpace (and the ENOSPC limit); nullopt goes back to
    // total − sum of file sizes.
    void SetDiskSpace(const Path& mountPoint, std::optional<DiskSpace> space);
    // SyncFilesystem calls made on the filesystem holding `path`.
    int SyncCount(const Path& path);

    // --- failures and observation ------------------------------------------------------------
    // The next `times` calls of `op` on `path` (every call with -1; any path when empty) fail
    // with `error` before touching anything.
    void FailOn(FakeOp op, const Path& path, ErrorCode error, int times = -1);
    void ClearFailures();
    // The next `times` copies of the file `source` (every copy with -1) see it rewritten while
    // they read it: it gains a byte and a last-write time one second later (or the clock's now
    // when that is later); the copy is dropped and gives kChangedWhileCopied. A copy made
    // through a held folder counts too.
    void ChangeDuringCopy(const Path& source, int times = 1);
    // Called before each operation, outside the lock: it may change the tree. Calls come one
    // at a time, though copy walks make them from two threads (the source is read ahead).
    void SetHook(Hook hook);
    int CallCount(FakeOp op);

    std::vector<TrashedItem> Trashed();
    // The threads that called LowerThreadPriority, in the order of their calls.
    std::vector<std::thread::id> LoweredThreads();

    // --- clock, places, identity -------------------------------------------------------------
    void SetNow(std::int64_t ns);
    void Advance(std::int64_t ns);
    void SetUtcOffset(std::int32_t seconds);
    void SetUtcOffsetRule(std::function<std::int32_t(std::int64_t unixSeconds)> rule);
    // Autostart follows ConfigHome unless set itself. Folders are never created in the tree.
    void SetSpecialFolder(SpecialFolder which, const Path& path);
    void SetLogonName(const std::string& name);
    void SetProgramPath(const Path& path);
    void SetUsers(std::vector<UserAccount> users);

private:
    friend class FakeFolderReader;
    friend class FakeOutputFile;
    friend class FakeInputFile;
    friend class FakeFileLock;
    friend class FakeHeldFolder;

    struct Failure {
        FakeOp op;
        Path path;
        ErrorCode error;
        int times;
    };

    // Counts the call and runs the hook; takes and releases the lock itself.
    void Enter(FakeOp op, const Path& path);
    // Under the lock: the injected failure for this call, or 0.
    ErrorCode TakeFailure(FakeOp op, const Path& path, const Path& other = Path());
    FakeLookup MustFind(const Path& path, bool followFinal) const; // throws when missing
    FakeNodePtr MakeFolders(const Path& path);                     // under the lock
    Result<std::unique_ptr<FolderReader>> OpenReader(const Path& path, FakeListing listing);
    // Under the lock: a free hidden name in `folder` for a copy of `target` under way.
    std::string TemporaryName(const FakeNode& folder, const Path& target, bool foldsCase);
    ErrorCode CheckSpace(const FakeLookup& where, std::uint64_t bytes) const;
    // Under the lock: rewrites the file `node` at `source` when a test asked for a change
    // during its copy; kChangedWhileCopied then, else 0.
    ErrorCode ChangeUnderCopy(FakeNode& node, const Path& source);
    void Touch(FakeNode& folder);
    void Release(const FakeNodePtr& node);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    FakeFileSystem fs_;
    std::vector<Failure> failures_;
    std::vector<std::pair<Path, int>> copyChanges_; // ChangeDuringCopy: source, times left
    Hook hook_;
    std::recursive_mutex hookMutex_; // a hook may itself call operations
    std::map<FakeOp, int> calls_;
    std::vector<TrashedItem> trashed_;
    std::uint64_t trashCount_ = 0;
    std::int64_t nowNs_ = kDefaultNowNs;
    std::int32_t utcOffset_ = 0;
    std::function<std::int32_t(std::int64_t)> utcOffsetRule_;
    std::map<SpecialFolder, Path> specialFolders_;
    std::string logonName_ = "user";
    Path programPath_ = "/usr/bin/orvanta";
    std::vector<UserAccount> users_;
    int temporaryCounter_ = 0;
    std::vector<std::thread::id> loweredThreads_;
};

} // namespace orv
