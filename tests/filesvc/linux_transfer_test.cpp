/*
 * Runs DeleteTree, CopyEntryAtomic and MoveEntryNoReplace through LinuxPlatform on a real
 * temporary folder, using names that are not valid UTF-8, a read-only file, and links to a folder,
 * a file and nothing. A copy replaces the target in place, while a move never replaces one and
 * picks a free "-2" name instead. The cross-filesystem move runs only when /dev/shm lies on
 * another device.
 */
#include "filesvc/Transfer.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace orv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own TempDir.
class LinuxTransferTest : public ::testing::Test {
protected:
    test::TempDir temp;
    LinuxPlatform platform;
};

TEST_F(LinuxTransferTest, DeleteTreeRemovesLinksButNeverWhatTheyName) {
    test::WriteFile(temp / "outside/keep.txt", "keep");
    // A file name made of bytes that are not UTF-8 must be handled as raw bytes.
    test::WriteFile(temp / "tree/sub/\xff\xfe.bin", "not UTF-8");
    test::WriteFile(temp / "tree/ro.txt", "read-only");
    // The file keeps only the owner-read bit, so deleting it cannot rely on write permission.
    fs::permissions(temp / "tree/ro.txt", fs::perms::owner_read);
    fs::create_directory_symlink(temp / "outside", temp / "tree/sub/dirlink");
    fs::create_symlink(temp / "outside/keep.txt", temp / "tree/filelink");
    // A link to a path that does not exist must be removed as a link.
    fs::create_symlink(temp / "missing", temp / "tree/dangling");

    EXPECT_TRUE(DeleteTree(platform, temp / "tree"));
    // symlink_status is used so that even a leftover link named "tree" would count as still
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "tree")));
    EXPECT_EQ(test::ReadFile(temp / "outside/keep.txt"), "keep");
}

TEST_F(LinuxTransferTest, CopyAndMoveOnARealFilesystem) {
    test::WriteFile(temp / "src/\xff.txt", "new");
    test::WriteFile(temp / "dst/\xff.txt", "old");
    // The copy returns 0 and replaces the existing target's content with the source's.
    ASSERT_EQ(CopyEntryAtomic(platform, temp / "src/\xff.txt", temp / "dst/\xff.txt"), 0);
    EXPECT_EQ(test::ReadFile(temp / "dst/\xff.txt"), "new");

    // The target exists, so the move picks a new name with "-2" before the extension and returns
    // it; the old target keeps the copied content.
    auto moved = MoveEntryNoReplace(platform, temp / "src/\xff.txt", temp / "dst/\xff.txt");
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, temp / "dst/\xff-2.txt");
    EXPECT_EQ(test::ReadFile(temp / "dst/\xff.txt"), "new");
    EXPECT_FALSE(fs::exists(temp / "src/\xff.txt"));

    // Exactly two entries, the copied target and the moved file, show that neither call left a
    // temporary file behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp / "dst"))
        ++entries;
    EXPECT_EQ(entries, 2) << "no temporary left beside the targets";
}

TEST_F(LinuxTransferTest, MoveToAnotherFilesystemWhenOneIsAtHand) {
    // Devices are compared with st_dev; the test skips when /dev/shm is missing or lies on the
    // same filesystem as the temporary folder.
    struct stat here {};
    struct stat shm {};
    if (stat(temp.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second filesystem to move to";
    const fs::path target = fs::path("/dev/shm") / temp.path().filename() / "moved.txt";
    // The destructor removes the folder made under /dev/shm even when an ASSERT ends the test
    // early; the error_code overload keeps cleanup from throwing.
    struct RemoveAtEnd {
        fs::path folder;
        ~RemoveAtEnd() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{target.parent_path()};
    test::WriteFile(temp / "a.txt", "payload");
    // The source must be gone afterwards, so a move across filesystems is not left behind as a
    // mere copy.
    auto moved = MoveEntryNoReplace(platform, temp / "a.txt", target);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, target);
    EXPECT_EQ(test::ReadFile(target), "payload");
    EXPECT_FALSE(fs::exists(temp / "a.txt"));
}

} // namespace
} // namespace orv
