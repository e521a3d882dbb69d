// Copies under a temporary name: what they keep, and that a failed copy leaves nothing behind.

#include "linux_test_child.h"
#include "platform/TemporaryNames.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Exercises CopyToTemporary and a held folder's PlaceCopy against real files in a fresh TempDir
// for each test. Each test builds sources and targets and copies them. It then checks the
// temporary's folder, name prefix, bytes, mode and nanosecond time, and that an existing target is
// untouched. Failing cases cover missing or refused sources, a source rewritten mid-copy, a full
// tmpfs and an injected EIO. Each must return the matching errno and leave no extra name behind.
// Names lists a folder sorted, so a whole folder compares in one EXPECT_EQ.
std::vector<std::string> Names(const Path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Byte i is seed + i % 251, wrapping as a char, so the bytes repeat every 251 positions; with seed
// 'a', bytes 0 and 251 are both 'a'. The same size and seed always rebuild the same content, which
// is how copies are compared.
std::string Pattern(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i % 251);
    return bytes;
}

// Access and modification times get the same value. AT_SYMLINK_NOFOLLOW makes a link receive its
// own times rather than its target's. A failing ASSERT_EQ here only returns from this helper, not
// from the calling test.
void SetTimes(const Path& path, std::int64_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Each test gets a new platform and an empty TempDir, so target folders start with no temporaries
// in them.
class LinuxCopyTest : public ::testing::Test {
protected:
    LinuxPlatform platform;
    TempDir dir;
};

TEST_F(LinuxCopyTest, CopyKeepsBytesModeAndTimeAndLeavesTheTargetAlone) {
    // 3 << 20 is 3 MiB of patterned bytes; the target already holds "old" so the test can show it
    // is left alone.
    WriteFile(dir / "src" / "report.txt", Pattern(3 << 20, 'a'));
    chmod((dir / "src" / "report.txt").c_str(), 0640);
    SetTimes(dir / "src" / "report.txt", 981173106, 123456789);
    WriteFile(dir / "dst" / "report.txt", "old");

    auto temporary =
        platform.CopyToTemporary(dir / "src" / "report.txt", dir / "dst" / "report.txt");
    ASSERT_TRUE(temporary.ok()) << temporary.error();
    EXPECT_EQ(temporary->parent_path(), dir / "dst");
    // rfind starting at position 0 can only match at the front, so this checks that the
    // temporary's name begins with the dot-prefixed target name and its marker.
    EXPECT_EQ(temporary->filename().string().rfind(".report.txt.orvanta-", 0), 0u);
    EXPECT_EQ(ReadFile(dir / "dst" / "report.txt"), "old");
    EXPECT_EQ(ReadFile(*temporary), Pattern(3 << 20, 'a'));
    auto copy = platform.Status(*temporary);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->mode, 0640u);
    // Nanoseconds since the epoch: 981173106 s times 10^9 plus 123456789 ns, exactly what SetTimes
    // wrote, so the copy must keep full precision.
    EXPECT_EQ(copy->mtimeNs, 981173106LL * 1000000000 + 123456789);
}

TEST_F(LinuxCopyTest, ASourceWrittenDuringTheCopyGivesNoCopyAndTheRunIdIsInTheName) {
    const Path source = dir / "src" / "big.bin";
    WriteFile(source, Pattern(32 << 20, 'a'));
    WriteFile(dir / "dst" / "keep.txt", "k");
    // Rewritten in place, byte by byte, as long as the copies go on.
    std::atomic<bool> writing = true;
    // Overwrites byte 0 with a changing value until writing is cleared. A failing pwrite ends the
    // loop early, and the descriptor is closed either way.
    std::thread writer([&] {
        const int fd = open(source.c_str(), O_WRONLY | O_CLOEXEC);
        for (char c = 0; writing; ++c)
            if (pwrite(fd, &c, 1, 0) != 1)
                break;
        close(fd);
    });
    int changed = 0;
    {
        // Every temporary made while run is alive must carry this id, which TemporaryRunId reads
        // back from the file name.
        const ScopedRunId run("abcdefghij12");
        // At most 20 attempts, stopping at the first copy reported as kChangedWhileCopied. A copy
        // that happens to finish between writes is checked for the id and deleted, so it cannot
        // count as a leftover.
        for (int attempt = 0; attempt < 20 && changed == 0; ++attempt) {
            auto temporary = platform.CopyToTemporary(source, dir / "dst" / "big.bin");
            if (!temporary) {
                EXPECT_EQ(temporary.error(), kChangedWhileCopied);
                ++changed;
                continue;
            }
            EXPECT_EQ(TemporaryRunId(temporary->filename().native()), "abcdefghij12");
            fs::remove(*temporary);
        }
    }
    // The writer has to stop and be joined before the settled copy below, or that copy could also
    // see a change.
    writing = false;
    writer.join();
    EXPECT_GT(changed, 0);
    // Neither the refused copies nor the removed ones may leave anything: only the untouched
    // keep.txt remains.
    EXPECT_EQ(Names(dir / "dst"), std::vector<std::string>{"keep.txt"});

    // Settled, the same file copies whole.
    auto temporary = platform.CopyToTemporary(source, dir / "dst" / "big.bin");
    ASSERT_TRUE(temporary.ok()) << temporary.error();
    EXPECT_EQ(ReadFile(*temporary), ReadFile(source));
}

TEST_F(LinuxCopyTest, LinkIsCopiedAsALinkWithItsTime) {
    fs::create_symlink("../somewhere/else", dir / "link");
    // SetTimes does not follow the link, so this time belongs to the link itself and must come
    // through the copy as 10^9 s in nanoseconds.
    SetTimes(dir / "link", 1000000000, 0);
    auto temporary = platform.CopyToTemporary(dir / "link", dir / "copy");
    ASSERT_TRUE(temporary.ok()) << temporary.error();
    EXPECT_TRUE(platform.Status(*temporary)->IsSymlink());
    EXPECT_EQ(platform.ReadSymlink(*temporary).value(), "../somewhere/else");
    EXPECT_EQ(platform.Status(*temporary)->mtimeNs, 1000000000LL * 1000000000);
}

TEST_F(LinuxCopyTest, RefusedSourcesAndMissingFoldersLeaveNothing) {
    WriteFile(dir / "file", "x");
    // Opening a FIFO for reading blocks until a writer appears, so a copy that simply opened it
    // would hang the test; the case expects EINVAL instead.
    mkfifo((dir / "fifo").c_str(), 0600);
    fs::create_directory(dir / "out");
    struct Case {
        const char* what;
        Path source;
        Path target;
        ErrorCode error;
    };
    const std::vector<Case> cases = {
        {"missing source", dir / "none", dir / "out" / "t", ENOENT},
        {"missing target folder", dir / "file", dir / "out" / "no" / "t", ENOENT},
        {"folder source", dir / "out", dir / "out" / "t", EISDIR},
        {"fifo source (must not wait for a writer)", dir / "fifo", dir / "out" / "t", EINVAL},
        {"relative target", dir / "file", "out/t", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform.CopyToTemporary(c.source, c.target).error(), c.error);
    }
    // No case may leave a temporary in out, including the cases whose target folder is out itself.
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(LinuxCopyTest, LongestNameStillGetsATemporaryName) {
    // NAME_MAX - 4 plus the four bytes of ".txt" gives a name of exactly NAME_MAX bytes. The
    // temporary prefix and suffix seen in the first test would push past the limit, yet the copy
    // must still succeed.
    const std::string name(NAME_MAX - 4, 'n');
    WriteFile(dir / (name + ".txt"), "long");
    auto temporary = platform.CopyToTemporary(dir / (name + ".txt"), dir / (name + ".txt"));
    ASSERT_TRUE(temporary.ok()) << temporary.error();
    EXPECT_EQ(ReadFile(*temporary), "long");
}

TEST_F(LinuxCopyTest, FileWhoseStatusSaysEmptyIsStillReadToItsEnd) {
    // procfs gives its files a size of 0.
    auto status = platform.CopyToTemporary("/proc/self/status", dir / "status");
    ASSERT_TRUE(status.ok()) << status.error();
    // A copy that trusted the zero size would give an empty file; finding "Name:" shows it read on
    // to the real end.
    EXPECT_NE(ReadFile(*status).find("Name:"), std::string::npos);

    WriteFile(dir / "empty", "");
    // A source that really is empty must still succeed and give an empty copy.
    auto empty = platform.CopyToTemporary(dir / "empty", dir / "copy");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_EQ(ReadFile(*empty), "");
}

TEST_F(LinuxCopyTest, CopyIntoAHeldFolderTakesOnlyAFreeName) {
    WriteFile(dir / "src" / "report.txt", Pattern(200 << 10, 'r'));
    chmod((dir / "src" / "report.txt").c_str(), 0604);
    SetTimes(dir / "src" / "report.txt", 981173106, 5);
    fs::create_symlink("report.txt", dir / "src" / "link");
    mkfifo((dir / "src" / "fifo").c_str(), 0600);
    WriteFile(dir / "dst" / "taken", "mine");
    auto held = platform.HoldFolder(dir / "dst");

    // PlaceCopy returns 0 on success and writes straight to the given name in the held folder. The
    // copy carries over mode 0604 and the time 981173106 s plus 5 ns.
    ASSERT_EQ(held->PlaceCopy(dir / "src" / "report.txt", EntryKind::File, "report.txt"), 0);
    EXPECT_EQ(ReadFile(dir / "dst" / "report.txt"), Pattern(200 << 10, 'r'));
    auto copy = platform.Status(dir / "dst" / "report.txt");
    EXPECT_EQ(copy->mode, 0604u);
    EXPECT_EQ(copy->mtimeNs, 981173106LL * 1000000000 + 5);
    ASSERT_EQ(held->PlaceCopy(dir / "src" / "link", EntryKind::Symlink, "link"), 0);
    EXPECT_EQ(platform.ReadSymlink(dir / "dst" / "link").value(), "report.txt");

    // A taken name gives EEXIST and keeps its own bytes. Below, a FIFO source is refused with
    // EINVAL and a missing one with ENOENT.
    EXPECT_EQ(held->PlaceCopy(dir / "src" / "report.txt", EntryKind::File, "taken"), EEXIST);
    EXPECT_EQ(ReadFile(dir / "dst" / "taken"), "mine");
    EXPECT_EQ(held->PlaceCopy(dir / "src" / "fifo", EntryKind::File, "fifo"), EINVAL);
    EXPECT_EQ(held->PlaceCopy(dir / "src" / "none", EntryKind::File, "none"), ENOENT);
    // Only the two placed entries and the original taken remain: no fifo, no none, no temporary.
    EXPECT_EQ(Names(dir / "dst"), (std::vector<std::string>{"link", "report.txt", "taken"}));
}

// A disk that fills up half-way through the copy.
TEST_F(LinuxCopyTest, CopyOntoAFullDiskKeepsTheOldTargetAndLeavesNoTemporary) {
    ORV_RUN_IN_MOUNT_NAMESPACE();
    const Path disk = dir / "small disk";
    // size=1m caps the tmpfs at 1 MiB and it already holds 100 KiB, so the 3 MiB copy runs out of
    // space part way.
    lxtest::MountTmpfs(disk, "size=1m");
    WriteFile(dir / "big", Pattern(3 << 20, 'b'));
    const std::string old = Pattern(100 << 10, 'o');
    WriteFile(disk / "big", old);

    // ENOSPC must come back, the partial temporary must be gone, and the old 100 KiB target must
    // be kept byte for byte.
    EXPECT_EQ(platform.CopyToTemporary(dir / "big", disk / "big").error(), ENOSPC);
    EXPECT_EQ(Names(disk), std::vector<std::string>{"big"});
    EXPECT_EQ(ReadFile(disk / "big"), old);
}

// A device that fails with an I/O error after the first chunk.
TEST_F(LinuxCopyTest, CopyFailingWithAnIoErrorKeepsTheOldTargetAndLeavesNoTemporary) {
    // Reruns the test in a child under a wrapper that makes copy_file_range fail with EIO.
    // lxtest::CanTrace and the message cover hosts where strace cannot trace.
    ORV_RERUN_IN_CHILD(lxtest::FailingSyscallWrapper("copy_file_range", "EIO", 2),
                       lxtest::CanTrace(), "strace cannot trace here");
    WriteFile(dir / "src" / "big", Pattern(3 << 20, 'c'));
    WriteFile(dir / "dst" / "big", "old bytes");

    EXPECT_EQ(platform.CopyToTemporary(dir / "src" / "big", dir / "dst" / "big").error(), EIO);
    EXPECT_EQ(Names(dir / "dst"), std::vector<std::string>{"big"});
    EXPECT_EQ(ReadFile(dir / "dst" / "big"), "old bytes");
}

} // namespace
} // namespace orv
