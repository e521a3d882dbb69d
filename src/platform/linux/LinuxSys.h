#pragma once

// Small pieces shared by the Linux backend: owned descriptors, status records, names.

#include "platform/Platform.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace orv::lx {

// A file descriptor closed when the object goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int Release();
    void Reset();
    // Closes now and reports what close said (late write errors of network filesystems).
    ErrorCode Close();

private:
    int fd_ = -1;
};

// errno after a failed call; never 0, so a failure is never mistaken for success.
inline ErrorCode LastError() {
    return errno != 0 ? errno : EIO;
}

// Errors of chmod on a filesystem that keeps no modes of its own (FAT through FUSE, vfat
// refusing a mode its mount options cannot show).
inline bool RefusesModes(int error) {
    return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

// True for a path a file operation may use: absolute, so the working folder never matters.
inline bool IsUsable(const Path& path) {
    return path.is_absolute();
}

// Status of `name` relative to the folder `dirFd` (or AT_FDCWD), never following a final
// symbolic link. Fills everything but the name.
ErrorCode StatAt(int dirFd, const char* name, EntryInfo& info);

// The path itself when something exists there, else its nearest existing parent.
Path NearestExisting(const Path& path);

// Letters and digits for unique temporary names.
std::string RandomLetters(std::size_t count);

// A fresh hidden name beside `target` for a copy or a new version of it under way:
// ".<name>.orvanta-<run id>-XXXXXX" (TemporaryNames.h), the name shortened to fit.
std::string TemporaryNameFor(const Path& target);

// `stem` followed by `suffix`, the stem shortened (never inside a UTF-8 sequence) so that the
// whole fits in one file name.
std::string FitName(std::string_view stem, std::string_view suffix);

// Renames without ever replacing an existing `to` (EEXIST), also on filesystems that know no
// RENAME_NOREPLACE.
ErrorCode RenameNoReplace(const Path& from, const Path& to);
// The same for names relative to folder descriptors (or AT_FDCWD).
ErrorCode RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);
// A rename (replacing or not) after which a file keeps the times it had: some FUSE drivers
// (fusefat) keep a time set on a file while it was open only until it is renamed, and a copy
// would then read as newer than its source. Where the time did not survive, it is set again
// on the new name.
ErrorCode RenameKeepingTimes(int fromDir, const char* from, int toDir, const char* to,
                             bool replace);

// Copies the regular file `source` under a fresh temporary name beside `name`, keeping
// last-write time and mode; `name` is taken relative to the folder `dirFd`, or is a whole path
// with AT_FDCWD. Returns the temporary's name in the same form. On failure nothing is left.
Result<std::string> CopyFileBeside(const Path& source, int dirFd, const Path& name);

// Writes everything, going on after partial writes and interruptions.
ErrorCode WriteAll(int fd, const void* data, std::size_t size);

} // namespace orv::lx
