// Copies of single files and links under a temporary name beside their target, so that the
// target's name only ever shows the old bytes or the complete new ones.

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSys.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using lx::LastError;
using lx::UniqueFd;

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kChunk = std::size_t{1} << 20;

// Errors that say copy_file_range cannot serve this pair of files, as opposed to a failure
// of the copy itself.
bool CopyRangeUnsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == EPERM;
}

constexpr std::size_t kPlainBufferMin = std::size_t{64} << 10;

ErrorCode CopyBytesPlain(int in, int out, off_t& inOffset, off_t& outOffset, std::size_t expected) {
    // Sized to the file, without zeroing: a walk copies many small files.
    const std::size_t size = std::clamp(expected, kPlainBufferMin, kChunk);
    auto buffer = std::make_unique_for_overwrite<char[]>(size);
    for (;;) {
        ssize_t got = pread(in, buffer.get(), size, inOffset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (got == 0)
            return 0;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            ssize_t put =
                pwrite(out, buffer.get() + done, static_cast<std::size_t>(got) - done, outOffset);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return LastError();
            }
            if (put == 0)
                return EIO;
            done += static_cast<std::size_t>(put);
            outOffset += put;
        }
        inOffset += got;
    }
}

// In-kernel copy where the filesystems allow it (reflinks, server-side copies), plain reads
// and writes otherwise. With `settled` the source was last written some seconds ago, so any
// write after its status was read gives it a newer last-write second than the one the copy
// keeps, and the next run takes it again: the copy then asks no further once the status's
// `expected` size is across, which saves a call per file. Otherwise it reads to the end.
ErrorCode CopyBytes(int in, int out, off_t expected, bool settled) {
    off_t inOffset = 0;
    off_t outOffset = 0;
    // Files the status calls empty are read plainly: some filesystems (procfs) report a size
    // of 0 for files that do hold bytes, and copy_file_range reports an end of file at once.
    if (expected <= 0)
        return CopyBytesPlain(in, out, inOffset, outOffset, 0);
    while (!settled || inOffset < expected) {
        ssize_t copied = copy_file_range(in, &inOffset, out, &outOffset, kChunk, 0);
        if (copied > 0)
            continue;
        if (copied == 0)
            return inOffset == 0 ? CopyBytesPlain(in, out, inOffset, outOffset,
                                                  static_cast<std::size_t>(expected))
                                 : 0;
        if (errno == EINTR)
            continue;
        if (!CopyRangeUnsupported(errno))
            return LastError();
        return CopyBytesPlain(in, out, inOffset, outOffset, static_cast<std::size_t>(expected));
    }
    return 0;
}

// True when the last write lies at least two seconds back: a later write lands in a later
// second (file times come from a clock that may lag the real one by a tick).
bool IsSettled(const struct timespec& mtime) {
    struct timespec now {};
    return clock_gettime(CLOCK_REALTIME, &now) == 0 && mtime.tv_sec + 2 <= now.tv_sec;
}

// Creates an empty file under a fresh temporary name beside `name` in the folder `dirFd`.
Result<std::string> CreateTemporaryFile(int dirFd, const Path& name, UniqueFd& fd) {
    const Path folder = name.parent_path();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = (folder / lx::TemporaryNameFor(name)).native();
        fd = UniqueFd(
            openat(dirFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.valid())
            return candidate;
        if (errno != EEXIST)
            return Result<std::string>::Error(LastError());
    }
    return Result<std::string>::Error(EEXIST);
}

Result<Path> CopySymlink(const Path& source, const Path& target, const struct stat& st) {
    std::string linkTarget(static_cast<std::size_t>(st.st_size) + 1, '\0');
    ssize_t length = readlink(source.c_str(), linkTarget.data(), linkTarget.size());
    if (length < 0)
        return Result<Path>::Error(LastError());
    // A link that grew since its status was read is gone over again through the caller.
    if (static_cast<std::size_t>(length) >= linkTarget.size())
        return Result<Path>::Error(kChangedWhileCopied);
    linkTarget.resize(static_cast<std::size_t>(length));

    const Path folder = target.parent_path();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        Path candidate = folder / lx::TemporaryNameFor(target);
        if (symlink(linkTarget.c_str(), candidate.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return Result<Path>::Error(LastError());
        }
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        // Filesystems without link times keep the link's own time; the link is still a copy.
        if (utimensat(AT_FDCWD, candidate.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != EOPNOTSUPP && errno != ENOTSUP) {
            ErrorCode e = LastError();
            unlink(candidate.c_str());
            return Result<Path>::Error(e);
        }
        return candidate;
    }
    return Result<Path>::Error(EEXIST);
}

} // namespace

Result<std::string> lx::CopyFileBeside(const Path& source, int dirFd, const Path& name) {
    using R = Result<std::string>;
    // O_NONBLOCK: should the source turn into a FIFO after its status was read, the open
    // must not wait for a writer.
    UniqueFd in(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        return R::Error(LastError());
    struct stat st {};
    if (fstat(in.get(), &st) != 0)
        return R::Error(LastError());
    if (!S_ISREG(st.st_mode))
        return R::Error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    UniqueFd out;
    R temporary = CreateTemporaryFile(dirFd, name, out);
    if (!temporary)
        return temporary;

    ErrorCode e = CopyBytes(in.get(), out.get(), st.st_size, IsSettled(st.st_mtim));
    // A source written meanwhile leaves a copy that may mix both versions under the older
    // version's size and time, which no later run would ever take for out of date. Asked of
    // the open descriptor: a save by rename gives the name a new file, not the one read here.
    if (e == 0) {
        struct stat after {};
        if (fstat(in.get(), &after) != 0)
            e = LastError();
        else if (after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
                 after.st_mtim.tv_nsec != st.st_mtim.tv_nsec ||
                 after.st_ctim.tv_sec != st.st_ctim.tv_sec ||
                 after.st_ctim.tv_nsec != st.st_ctim.tv_nsec)
            e = kChangedWhileCopied;
    }
    // Mode after the data (a write would clear set-id bits), times last of all. A filesystem
    // that keeps no modes (FAT through FUSE) refuses the call: the copy stands without it, and
    // the walk that sees its mode differ says so.
    if (e == 0 && fchmod(out.get(), st.st_mode & 07777) != 0 && !lx::RefusesModes(errno))
        e = LastError();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (e == 0 && futimens(out.get(), times) != 0)
        e = LastError();
    if (ErrorCode closed = out.Close(); e == 0)
        e = closed;
    if (e != 0) {
        unlinkat(dirFd, temporary->c_str(), 0);
        return R::Error(e);
    }
    return temporary;
}

Result<Path> LinuxPlatform::CopyToTemporary(const Path& source, const Path& target) {
    if (!lx::IsUsable(source) || !lx::IsUsable(target) || !target.has_relative_path())
        return Result<Path>::Error(EINVAL);
    struct stat st {};
    if (lstat(source.c_str(), &st) != 0)
        return Result<Path>::Error(LastError());
    if (S_ISLNK(st.st_mode))
        return CopySymlink(source, target, st);
    if (S_ISDIR(st.st_mode))
        return Result<Path>::Error(EISDIR);
    if (!S_ISREG(st.st_mode))
        return Result<Path>::Error(EINVAL);
    auto temporary = lx::CopyFileBeside(source, AT_FDCWD, target);
    if (!temporary)
        return Result<Path>::Error(temporary.error());
    return Path(std::move(*temporary));
}

} // namespace orv
