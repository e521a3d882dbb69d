// Whole small files, streamed input and output with optional exclusive use, lock files.

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using lx::IsUsable;
using lx::LastError;
using lx::UniqueFd;

namespace {

// Caps ReadWholeFile at 64 MiB (64 << 20 = 67108864 bytes).
constexpr std::size_t kWholeFileLimit = std::size_t{64} << 20;

// An advisory lock on the open file; every cooperating opener asks for it the same way.
ErrorCode LockExclusive(int fd, bool wait) {
    // An advisory flock, retried when interrupted by a signal. Without wait, LOCK_NB makes a held
    // lock fail at once, and that failure is returned as EWOULDBLOCK. Returns 0 on success.
    for (;;) {
        if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
            return 0;
        if (errno != EINTR)
            return errno == EAGAIN ? EWOULDBLOCK : LastError();
    }
}

// Opens without waiting on a FIFO and admits regular files only.
Result<UniqueFd> OpenRegular(const Path& path, int flags) {
    // O_NONBLOCK keeps the open from waiting on a FIFO and has no effect on reads and writes of a
    // regular file. Mode 0666 applies only when O_CREAT creates the file, narrowed by the umask.
    // On any error return, the UniqueFd closes the descriptor.
    UniqueFd fd(open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid())
        return Result<UniqueFd>::Error(LastError());
    struct stat st {};
    if (fstat(fd.get(), &st) != 0)
        return Result<UniqueFd>::Error(LastError());
    if (!S_ISREG(st.st_mode))
        return Result<UniqueFd>::Error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return fd;
}

// Owns the descriptor, and Write and Sync return EBADF once it is no longer valid.
class LinuxOutputFile final : public OutputFile {
public:
    explicit LinuxOutputFile(UniqueFd fd) : fd_(std::move(fd)) {}

    ErrorCode Write(const void* data, std::size_t size) override {
        return fd_.valid() ? lx::WriteAll(fd_.get(), data, size) : EBADF;
    }
    ErrorCode Sync() override {
        if (!fd_.valid())
            return EBADF;
        return fsync(fd_.get()) == 0 ? 0 : LastError();
    }
    ErrorCode Close() override { return fd_.Close(); }

private:
    UniqueFd fd_;
};

class LinuxInputFile final : public InputFile {
public:
    explicit LinuxInputFile(UniqueFd fd) : fd_(std::move(fd)) {}

    // Returns 0 at the end of the file and passes short reads through; only EINTR is retried.
    Result<std::size_t> Read(void* buffer, std::size_t size) override {
        for (;;) {
            ssize_t got = ::read(fd_.get(), buffer, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                return Result<std::size_t>::Error(LastError());
        }
    }

private:
    UniqueFd fd_;
};

// The lock lasts exactly as long as this object owns the descriptor.
class LinuxFileLock final : public FileLock {
public:
    explicit LinuxFileLock(UniqueFd fd) : fd_(std::move(fd)) {}

private:
    UniqueFd fd_; // closing the descriptor releases the lock
};

// Syncing the parent folder makes a rename into it durable, not just the file's bytes.
ErrorCode SyncFolderOf(const Path& path) {
    UniqueFd folder(open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return LastError();
    return fsync(folder.get()) == 0 ? 0 : LastError();
}

} // namespace

Result<std::string> LinuxPlatform::ReadWholeFile(const Path& path) {
    using R = Result<std::string>;
    if (!IsUsable(path))
        return R::Error(EINVAL);
    Result<UniqueFd> opened = OpenRegular(path, O_RDONLY);
    if (!opened)
        return R::Error(opened.error());
    UniqueFd fd = std::move(opened).value();
    std::string bytes;
    // Reads in 64 KiB chunks, checking the limit before each append. A file of exactly 64 MiB is
    // returned, while one byte more gives EFBIG.
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return R::Error(LastError());
        }
        if (got == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > kWholeFileLimit)
            return R::Error(EFBIG);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

ErrorCode LinuxPlatform::WriteFileAtomic(const Path& path, std::string_view bytes) {
    if (!IsUsable(path) || !path.has_relative_path())
        return EINVAL;
    struct stat old {};
    // stat follows links, so a link to a regular file passes on its target's mode.
    const bool hadOld = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    UniqueFd fd;
    Path temporary;
    // O_EXCL never reuses an existing name. Up to 100 fresh names are tried before giving up with
    // EEXIST.
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temporary = path.parent_path() / lx::TemporaryNameFor(path);
        fd = UniqueFd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.valid() && errno != EEXIST)
            return LastError();
    }
    if (!fd.valid())
        return EEXIST;

    ErrorCode e = lx::WriteAll(fd.get(), bytes.data(), bytes.size());
    // A rewritten file keeps the permissions the user gave it.
    if (e == 0 && hadOld && fchmod(fd.get(), old.st_mode & 07777) != 0)
        e = LastError();
    // Syncing before the rename means the name never points at bytes still unwritten after a
    // crash.
    if (e == 0 && fsync(fd.get()) != 0)
        e = LastError();
    if (ErrorCode closed = fd.Close(); e == 0)
        e = closed;
    // rename replaces the name in one step, so readers see either the old file or the complete new
    // one.
    if (e == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        e = LastError();
    // Every failure removes the temporary file, even one that failed to close.
    if (e != 0) {
        unlink(temporary.c_str());
        return e;
    }
    return SyncFolderOf(path);
}

Result<std::unique_ptr<OutputFile>> LinuxPlatform::OpenOutput(const Path& path, OutputMode mode,
                                                              bool exclusive) {
    using R = Result<std::unique_ptr<OutputFile>>;
    if (!IsUsable(path))
        return R::Error(EINVAL);
    // Emptied only once the lock is held, so a refused opener destroys nothing.
    const int flags = mode == OutputMode::Append      ? O_WRONLY | O_APPEND
                      : mode == OutputMode::CreateNew ? O_WRONLY | O_CREAT | O_EXCL
                                                      : O_WRONLY | O_CREAT;
    // O_NOFOLLOW makes the open fail if the final name is a link.
    Result<UniqueFd> opened = OpenRegular(path, flags | O_NOFOLLOW);
    if (!opened)
        return R::Error(opened.error());
    UniqueFd fd = std::move(opened).value();
    if (exclusive) {
        // The lock never waits: if another opener holds it, the call fails with EWOULDBLOCK and
        // the descriptor is closed.
        if (ErrorCode e = LockExclusive(fd.get(), false); e != 0)
            return R::Error(e);
    }
    if (mode == OutputMode::Truncate && ftruncate(fd.get(), 0) != 0)
        return R::Error(LastError());
    return R(std::make_unique<LinuxOutputFile>(std::move(fd)));
}

Result<std::unique_ptr<InputFile>> LinuxPlatform::OpenInput(const Path& path, bool exclusive) {
    using R = Result<std::unique_ptr<InputFile>>;
    if (!IsUsable(path))
        return R::Error(EINVAL);
    Result<UniqueFd> opened = OpenRegular(path, O_RDONLY);
    if (!opened)
        return R::Error(opened.error());
    UniqueFd fd = std::move(opened).value();
    if (exclusive) {
        // Readers take the same exclusive lock as writers, so an exclusive read shuts out
        // exclusive writers too.
        if (ErrorCode e = LockExclusive(fd.get(), false); e != 0)
            return R::Error(e);
    }
    return R(std::make_unique<LinuxInputFile>(std::move(fd)));
}

Result<std::unique_ptr<FileLock>> LinuxPlatform::LockFile(const Path& path, bool wait) {
    using R = Result<std::unique_ptr<FileLock>>;
    if (!IsUsable(path))
        return R::Error(EINVAL);
    // Creates the lock file with mode 0600 if it is missing. Unlike the other opens, it does not
    // check that the path is a regular file. With wait set, the lock call blocks until the lock is
    // free.
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return R::Error(LastError());
    if (ErrorCode e = LockExclusive(fd.get(), wait); e != 0)
        return R::Error(e);
    return R(std::make_unique<LinuxFileLock>(std::move(fd)));
}

} // namespace orv
