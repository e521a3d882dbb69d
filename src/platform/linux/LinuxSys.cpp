/*
 * Helpers over Linux system calls: an owning descriptor, status reads relative to a folder
 * descriptor, names for temporary files, writes that run to completion, and renames that can
 * refuse a taken name and keep a file's modification time. StatAt prefers statx and falls back to
 * fstatat where statx is missing. RenameKeepingTimes goes through RenameNoReplaceAt, which steps
 * down from renameat2 to a hard link, or to a look before renaming. TemporaryNameFor combines
 * RandomLetters and FitName so the name stays within NAME_MAX.
 */
#include "platform/linux/LinuxSys.h"

#include "platform/TemporaryNames.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orv::lx {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // The self-check stops a move onto itself from closing the very descriptor it would then take
    // over.
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

int UniqueFd::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Unlike Reset, this reports a failed close to the caller; EINTR is treated as success.
ErrorCode UniqueFd::Close() {
    if (fd_ < 0)
        return 0;
    int fd = Release();
    // Linux releases the descriptor even when close fails, so it is never retried.
    return ::close(fd) == 0 || errno == EINTR ? 0 : LastError();
}

namespace {

EntryKind KindOf(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return EntryKind::File;
    case S_IFDIR:
        return EntryKind::Folder;
    case S_IFLNK:
        return EntryKind::Symlink;
    default:
        return EntryKind::Other;
    }
}

// For example, 2 seconds and 5 nanoseconds give 2000000005.
std::int64_t Nanoseconds(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * 1000000000 + nanoseconds;
}

// For kernels or sandboxes without statx: no birth time, so the status change time stands in.
ErrorCode StatAtClassic(int dirFd, const char* name, EntryInfo& info) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return LastError();
    info.kind = KindOf(st.st_mode);
    // Only regular files report a size; folders, links and other entries report zero.
    info.size = info.kind == EntryKind::File ? static_cast<std::uint64_t>(st.st_size) : 0;
    info.birthNs = Nanoseconds(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    info.mtimeNs = Nanoseconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    info.ctimeNs = Nanoseconds(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    info.mode = st.st_mode & 07777;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return 0;
}

// Rename without replacing, for filesystems whose rename knows no RENAME_NOREPLACE: a hard
// link fails on a taken name by itself; where links are unknown too (vfat, some network
// shares) a look before the rename is the best there is.
ErrorCode RenameWithoutFlag(int fromDir, const char* from, int toDir, const char* to) {
    struct stat st {};
    if (fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return LastError();
    // Folders cannot be hard linked, so they go straight to the look before the rename.
    if (!S_ISDIR(st.st_mode)) {
        if (linkat(fromDir, from, toDir, to, 0) == 0) {
            // The hard link left the entry under both names; if the old name cannot be removed,
            // the new one is removed instead, so the move fails as a whole.
            if (unlinkat(fromDir, from, 0) != 0) {
                ErrorCode e = LastError();
                unlinkat(toDir, to, 0);
                return e;
            }
            return 0;
        }
        // These errors mean the name is taken or a rename would fail too. Any other failure, such
        // as links being unsupported, falls through to the look before renaming.
        if (errno == EEXIST || errno == ENOENT || errno == ENOTDIR || errno == EACCES ||
            errno == EROFS || errno == ENOSPC)
            return LastError();
    }
    if (fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(fromDir, from, toDir, to) == 0 ? 0 : LastError();
}

} // namespace

ErrorCode StatAt(int dirFd, const char* name, EntryInfo& info) {
    // What an EntryInfo holds and no more: a filesystem that must fetch a field (a network
    // share's access time, a link count) is never asked for one nobody reads.
    constexpr unsigned kMask =
        STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
    struct statx st {};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, kMask, &st) != 0) {
        // Only a kernel without statx takes the fallback; any other failure belongs to the entry
        // itself.
        if (errno == ENOSYS)
            return StatAtClassic(dirFd, name, info);
        return LastError();
    }
    info.kind = KindOf(st.stx_mode);
    info.size = info.kind == EntryKind::File ? st.stx_size : 0;
    // When the filesystem leaves STATX_BTIME out of the returned mask, the status change time is
    // used instead, as in StatAtClassic.
    const auto& birth = (st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime : st.stx_ctime;
    info.birthNs = Nanoseconds(birth.tv_sec, birth.tv_nsec);
    info.mtimeNs = Nanoseconds(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    info.ctimeNs = Nanoseconds(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec);
    info.mode = st.stx_mode & 07777;
    info.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    info.inode = st.stx_ino;
    return 0;
}

Path NearestExisting(const Path& path) {
    Path current = path;
    struct stat st {};
    // Climbs until lstat finds an entry or only the root is left: for "/a/b/c" where only "/a"
    // exists, the result is "/a".
    while (lstat(current.c_str(), &st) != 0 && current.has_relative_path())
        current = current.parent_path();
    return current;
}

std::string TemporaryNameFor(const Path& target) {
    // Built piece by piece: GCC 12 warns falsely on "." + string at high optimisation.
    std::string stem = ".";
    stem += target.filename().native();
    return FitName(stem, TemporarySuffix(RandomLetters(6)));
}

std::string RandomLetters(std::size_t count) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator;
    thread_local pid_t seededIn = 0;
    // A forked child would otherwise draw the very names its parent draws.
    if (seededIn != getpid()) {
        seededIn = getpid();
        generator.seed(std::random_device{}() ^ (static_cast<std::uint64_t>(seededIn) << 32));
    }
    // sizeof counts the closing NUL, so the indices run from 0 to 61 over the 62 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string text(count, 'x');
    for (char& c : text)
        c = kLetters[pick(generator)];
    return text;
}

std::string FitName(std::string_view stem, std::string_view suffix) {
    const std::size_t limit = NAME_MAX;
    if (stem.size() + suffix.size() > limit) {
        std::size_t cut = suffix.size() < limit ? limit - suffix.size() : 0;
        // A cut that lands on a UTF-8 continuation byte (10xxxxxx) moves back to the start of its
        // character, so no character is split. With a 12-byte suffix and NAME_MAX of 255, the stem
        // is cut to at most 243 bytes.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem = stem.substr(0, cut);
    }
    std::string name(stem);
    name += suffix;
    return name;
}

ErrorCode WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        // A write that writes nothing would loop forever, so it is reported as an I/O error.
        if (written == 0)
            return EIO;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

ErrorCode RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
    if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    // These errors mean the flag is not understood here; any other error, EEXIST among them, is
    // returned as the answer.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return LastError();
    return RenameWithoutFlag(fromDir, from, toDir, to);
}

ErrorCode RenameKeepingTimes(int fromDir, const char* from, int toDir, const char* to,
                             bool replace) {
    // The source is read before the rename, because its name is gone afterwards; only regular
    // files have their times restored.
    struct stat before {};
    const bool file =
        fstatat(fromDir, from, &before, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(before.st_mode);
    if (replace) {
        if (renameat(fromDir, from, toDir, to) != 0)
            return LastError();
    } else if (ErrorCode error = RenameNoReplaceAt(fromDir, from, toDir, to); error != 0) {
        return error;
    }
    struct stat after {};
    // When the rename left a changed modification time, both the access and modification times are
    // put back. A failure to restore them still leaves the rename reported as a success.
    if (!file || fstatat(toDir, to, &after, AT_SYMLINK_NOFOLLOW) != 0 ||
        (after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
         after.st_mtim.tv_nsec == before.st_mtim.tv_nsec))
        return 0;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    (void)utimensat(toDir, to, times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

ErrorCode RenameNoReplace(const Path& from, const Path& to) {
    return RenameNoReplaceAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

} // namespace orv::lx
