/*
 * Counts the entries of a tree the way a bare reader would. WalkFloor opens the root once and
 * notes its device. WalkFolder then lists each folder with getdents64 and reads each entry's
 * status with statx relative to that folder's descriptor. It recurses into subfolders on the same
 * device, closing each child descriptor after its subtree. WalkFloor closes the root's descriptor,
 * and the root itself is never counted.
 */
#include "FloorWalk.h"

#include <array>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orv::bench {

namespace {

// The fields a copy walk decides by: kind, mode, size, last-write and status-change times,
// identity.
constexpr unsigned kMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_INO;

std::int64_t WalkFolder(int folder, std::uint64_t device) {
    std::int64_t entries = 0;
    std::array<char, 32 * 1024> buffer;
    for (;;) {
        // Fills the 32 KiB buffer with a batch of records; zero ends the listing, and an error
        // (negative) also ends it, keeping the count made so far.
        const ssize_t got = getdents64(folder, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* item = reinterpret_cast<const dirent64*>(buffer.data() + at);
            // The offset advances before any continue below, so a skipped record never stalls the
            // loop.
            at += item->d_reclen;
            if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
                continue;
            struct statx status {};
            // An entry whose status cannot be read is neither counted nor entered; with
            // AT_SYMLINK_NOFOLLOW a link is counted as itself.
            if (statx(folder, item->d_name, AT_SYMLINK_NOFOLLOW, kMask, &status) != 0)
                continue;
            ++entries;
            // Only folders on the root's device are entered, so a mount point below the root is
            // counted but its contents are not.
            if (!S_ISDIR(status.stx_mode) ||
                makedev(status.stx_dev_major, status.stx_dev_minor) != device)
                continue;
            const int child =
                openat(folder, item->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A folder that cannot be opened stays counted, but its contents are skipped.
            if (child < 0)
                continue;
            entries += WalkFolder(child, device);
            close(child);
        }
    }
    return entries;
}

} // namespace

std::int64_t WalkFloor(const std::filesystem::path& root) {
    const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    struct statx status {};
    std::int64_t entries = -1;
    // The device comes from the open descriptor itself (AT_EMPTY_PATH with an empty name); if that
    // fails, -1 is returned.
    if (statx(folder, "", AT_EMPTY_PATH, STATX_TYPE, &status) == 0)
        entries = WalkFolder(folder, makedev(status.stx_dev_major, status.stx_dev_minor));
    close(folder);
    return entries;
}

} // namespace orv::bench
