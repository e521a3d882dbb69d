// Status, folder streams, creation, removal and renaming of single entries.

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSys.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using lx::IsUsable;
using lx::LastError;
using lx::UniqueFd;

namespace {

// How much of each entry a folder stream reads: its whole status, the kind alone where the
// listing gives it (folders in full), or the kind alone for folders too.
enum class Listing : std::uint8_t { Statuses, Kinds, Names };

// Entries are read through the folder's descriptor and each status is taken relative to it,
// so a walk never resolves a full path again per entry. The listing is read straight from the
// kernel into a buffer of the stream's own, without the C library's folder stream, whose
// opening costs three more system calls a folder.
class LinuxFolderReader final : public FolderReader {
public:
    LinuxFolderReader(UniqueFd folder, Listing listing)
        : folder_(std::move(folder)), listing_(listing) {}
    LinuxFolderReader(const LinuxFolderReader&) = delete;
    LinuxFolderReader& operator=(const LinuxFolderReader&) = delete;

    bool Next(EntryInfo& entry) override {
        statusError_ = 0;
        if (error_ != 0)
            return false;
        for (;;) {
            if (next_ >= filled_ && !Fill())
                return false;
            const auto* item = reinterpret_cast<const dirent64*>(buffer_.data() + next_);
            next_ += item->d_reclen;
            const char* name = item->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            entry = EntryInfo{};
            if (listing_ != Listing::Statuses &&
                KindFromListing(item->d_type, listing_ == Listing::Names, entry.kind)) {
                entry.name = name;
                return true;
            }
            if (ErrorCode e = lx::StatAt(folder_.get(), name, entry); e != 0) {
                entry = EntryInfo{};
                statusError_ = e;
            }
            entry.name = name;
            return true;
        }
    }

    ErrorCode error() const override { return error_; }
    ErrorCode statusError() const override { return statusError_; }

private:
    // The next entries into the buffer; false at the end, or on an error (kept in error_).
    bool Fill() {
        if (ended_)
            return false;
        const ssize_t got = getdents64(folder_.get(), buffer_.data(), buffer_.size());
        if (got < 0)
            error_ = LastError();
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        filled_ = static_cast<std::size_t>(got);
        next_ = 0;
        return true;
    }

    // The kind the folder listing gives, where that is all a caller needs; entries of unknown
    // kind, and folders unless `folders` says so, are read in full.
    static bool KindFromListing(unsigned char type, bool folders, EntryKind& kind) {
        switch (type) {
        case DT_DIR:
            kind = EntryKind::Folder;
            return folders;
        case DT_REG:
            kind = EntryKind::File;
            return true;
        case DT_LNK:
            kind = EntryKind::Symlink;
            return true;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            kind = EntryKind::Other;
            return true;
        default:
            return false;
        }
    }

    UniqueFd folder_;
    Listing listing_;
    // The kernel lays its records out at the alignment of dirent64 from the buffer's start.
    alignas(dirent64) std::array<char, 32 * 1024> buffer_;
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
    ErrorCode error_ = 0;
    ErrorCode statusError_ = 0;
};

// Status reads and new copies relative to a descriptor held on the folder.
class LinuxHeldFolder final : public HeldFolder {
public:
    LinuxHeldFolder(UniqueFd folder, std::unique_ptr<HeldFolder> byPath)
        : folder_(std::move(folder)), byPath_(std::move(byPath)) {}

    Result<EntryInfo> Status(const std::string& name) override {
        if (!IsSingleName(name))
            return byPath_->Status(name);
        EntryInfo info;
        if (ErrorCode e = lx::StatAt(folder_.get(), name.c_str(), info); e != 0)
            return Result<EntryInfo>::Error(e);
        info.name = name;
        return info;
    }

    ErrorCode PlaceCopy(const Path& source, EntryKind kind, const std::string& name) override {
        // Links are rare enough to take the path's way.
        if (!IsSingleName(name) || kind != EntryKind::File || !IsUsable(source))
            return byPath_->PlaceCopy(source, kind, name);
        auto temporary = lx::CopyFileBeside(source, folder_.get(), name);
        if (!temporary)
            return temporary.error();
        const ErrorCode renamed = lx::RenameKeepingTimes(folder_.get(), temporary->c_str(),
                                                         folder_.get(), name.c_str(), false);
        if (renamed != 0)
            unlinkat(folder_.get(), temporary->c_str(), 0);
        return renamed;
    }

    Result<bool> CaseFolded() override {
#ifndef FS_CASEFOLD_FL
        constexpr unsigned kCaseFoldFlag = 0x40000000;
#else
        constexpr unsigned kCaseFoldFlag = FS_CASEFOLD_FL;
#endif
        // The held descriptor is a path only: the flags need the folder opened.
        UniqueFd folder(openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        int flags = 0;
        if (!folder.valid() || ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) != 0)
            return Result<bool>::Error(ENOTSUP);
        return (static_cast<unsigned>(flags) & kCaseFoldFlag) != 0;
    }

private:
    // Anything but a single name takes the path's own way, which gives the same answer.
    static bool IsSingleName(const std::string& name) {
        return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    }

    UniqueFd folder_;
    std::unique_ptr<HeldFolder> byPath_;
};

Result<std::unique_ptr<FolderReader>> OpenReader(const Path& path, Listing listing) {
    using R = Result<std::unique_ptr<FolderReader>>;
    if (!IsUsable(path))
        return R::Error(EINVAL);
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return R::Error(LastError());
    return R(std::make_unique<LinuxFolderReader>(std::move(fd), listing));
}

} // namespace

Result<EntryInfo> LinuxPlatform::Status(const Path& path) {
    if (!IsUsable(path))
        return Result<EntryInfo>::Error(EINVAL);
    EntryInfo info;
    if (ErrorCode e = lx::StatAt(AT_FDCWD, path.c_str(), info); e != 0)
        return Result<EntryInfo>::Error(e);
    info.name = path.filename().string();
    return info;
}

Result<std::unique_ptr<FolderReader>> LinuxPlatform::OpenFolder(const Path& path) {
    return OpenReader(path, Listing::Statuses);
}

Result<std::unique_ptr<FolderReader>> LinuxPlatform::OpenFolderKinds(const Path& path) {
    return OpenReader(path, Listing::Kinds);
}

Result<std::unique_ptr<FolderReader>> LinuxPlatform::OpenFolderNames(const Path& path) {
    return OpenReader(path, Listing::Names);
}

std::unique_ptr<HeldFolder> LinuxPlatform::HoldFolder(const Path& folder) {
    std::unique_ptr<HeldFolder> byPath = HoldFolderByPath(folder);
    if (!IsUsable(folder))
        return byPath;
    // The whole path is resolved once here, as each lookup by path would resolve it; a final
    // symbolic link is left to the lookups by path, which follow it as they always did.
    UniqueFd fd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return byPath;
    return std::make_unique<LinuxHeldFolder>(std::move(fd), std::move(byPath));
}

ErrorCode LinuxPlatform::CreateFolder(const Path& path) {
    if (!IsUsable(path))
        return EINVAL;
    return mkdir(path.c_str(), 0777) == 0 ? 0 : LastError();
}

ErrorCode LinuxPlatform::RemoveFolder(const Path& path) {
    if (!IsUsable(path))
        return EINVAL;
    return rmdir(path.c_str()) == 0 ? 0 : LastError();
}

ErrorCode LinuxPlatform::RemoveFile(const Path& path) {
    if (!IsUsable(path))
        return EINVAL;
    return unlink(path.c_str()) == 0 ? 0 : LastError();
}

ErrorCode LinuxPlatform::SetOwnerWritable(const Path& path) {
    if (!IsUsable(path))
        return EINVAL;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return LastError();
    // A symbolic link has no permissions of its own; changing them would change its target.
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0)
        return 0;
    return fchmodat(AT_FDCWD, path.c_str(), (st.st_mode & 07777) | S_IWUSR, 0) == 0 ? 0
                                                                                    : LastError();
}

ErrorCode LinuxPlatform::Rename(const Path& from, const Path& to, bool replace) {
    if (!IsUsable(from) || !IsUsable(to))
        return EINVAL;
    return lx::RenameKeepingTimes(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), replace);
}

ErrorCode LinuxPlatform::CreateSymlink(const Path& target, const Path& link) {
    if (target.empty() || !IsUsable(link))
        return EINVAL;
    return symlink(target.c_str(), link.c_str()) == 0 ? 0 : LastError();
}

ErrorCode LinuxPlatform::CreateHardLink(const Path& existing, const Path& link) {
    if (!IsUsable(existing) || !IsUsable(link))
        return EINVAL;
    return linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, link.c_str(), 0) == 0 ? 0 : LastError();
}

ErrorCode LinuxPlatform::SetLastWriteTime(const Path& path, std::int64_t ns) {
    if (!IsUsable(path))
        return EINVAL;
    std::int64_t seconds = ns / 1000000000;
    std::int64_t rest = ns % 1000000000;
    if (rest < 0) {
        --seconds;
        rest += 1000000000;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(seconds), static_cast<long>(rest)}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : LastError();
}

Result<std::string> LinuxPlatform::ReadSymlink(const Path& link) {
    if (!IsUsable(link))
        return Result<std::string>::Error(EINVAL);
    std::string target(256, '\0');
    for (;;) {
        ssize_t length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            return Result<std::string>::Error(LastError());
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

ErrorCode LinuxPlatform::SyncFilesystem(const Path& path) {
    if (!IsUsable(path))
        return EINVAL;
    // Any descriptor on the filesystem will do; a folder can always be opened for reading
    // where a file might not be.
    Path folder = lx::NearestExisting(path);
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (!fd.valid() && folder.has_relative_path()) {
        folder = folder.parent_path();
        fd = UniqueFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!fd.valid())
        return LastError();
    return syncfs(fd.get()) == 0 ? 0 : LastError();
}

ErrorCode LinuxPlatform::SyncEntry(const Path& path) {
    if (!IsUsable(path))
        return EINVAL;
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return LastError();
    return fsync(fd.get()) == 0 ? 0 : LastError();
}

} // namespace orv
