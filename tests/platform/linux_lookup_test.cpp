// Folder streams that give kinds only, and status reads relative to a held folder: the walks
// take them in place of whole-path status reads, so they must give the same answers.

#include "platform/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Checks that the lighter lookups used by the walks match whole-path Status. These are
// OpenFolderKinds, a folder stream that reports kinds, and Status relative to a folder held with
// HoldFolder. SetUp builds one root holding a folder, a 5-byte file, a relative link to it, a FIFO
// and a file whose name has bytes that are not UTF-8. Tests compare each answer with
// platform.Status on the joined path.
class LinuxLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() / "root";
        fs::create_directories(root / "sub");
        WriteFile(root / "file.txt", "12345");
        fs::create_symlink("file.txt", root / "link");
        ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
        WriteFile(root / std::string("odd\xff\xfe"), "x");
    }

    LinuxPlatform platform;
    TempDir dir;
    Path root;
};

TEST_F(LinuxLookupTest, KindsOnlyStreamGivesTheKindsAndWholeFolders) {
    auto reader = platform.OpenFolderKinds(root);
    ASSERT_TRUE(reader);
    std::map<std::string, EntryInfo> seen;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        // statusError must stay 0 for every entry, the FIFO included.
        EXPECT_EQ((*reader)->statusError(), 0) << entry.name;
        seen[entry.name] = entry;
    }
    EXPECT_EQ((*reader)->error(), 0);
    // Five entries: sub, file.txt, link, fifo and the odd name.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen["file.txt"].kind, EntryKind::File);
    EXPECT_EQ(seen["link"].kind, EntryKind::Symlink);
    EXPECT_EQ(seen["fifo"].kind, EntryKind::Other);
    EXPECT_EQ(seen[std::string("odd\xff\xfe")].kind, EntryKind::File);
    // A folder carries what mount-point and fence checks need.
    auto sub = platform.Status(root / "sub");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(seen["sub"].IsFolder());
    // Device and inode of the folder entry must equal those from a full Status on it.
    EXPECT_EQ(seen["sub"].device, sub->device);
    EXPECT_EQ(seen["sub"].inode, sub->inode);
}

TEST_F(LinuxLookupTest, LookupAnswersAsTheWholePathDoes) {
    auto lookup = platform.HoldFolder(root);
    // missing is in the list so that error values must match too, not just successes.
    for (const std::string name : {"file.txt", "link", "sub", "fifo", "odd\xff\xfe", "missing"}) {
        auto relative = lookup->Status(name);
        auto whole = platform.Status(root / name);
        ASSERT_EQ(relative.ok(), whole.ok()) << name;
        if (!whole) {
            EXPECT_EQ(relative.error(), whole.error()) << name;
            continue;
        }
        EXPECT_EQ(relative->name, whole->name);
        EXPECT_EQ(relative->kind, whole->kind) << name;
        EXPECT_EQ(relative->size, whole->size) << name;
        EXPECT_EQ(relative->mtimeNs, whole->mtimeNs) << name;
        EXPECT_EQ(relative->inode, whole->inode) << name;
    }
}

// A held folder reached through a link, or one that does not exist, still answers Status. Through
// the link it finds the 5-byte file, a missing folder gives ENOENT, and a relative folder gives
// EINVAL.
TEST_F(LinuxLookupTest, LookupThroughAFolderLinkOrAMissingFolderFallsBackToThePath) {
    fs::create_directory_symlink(root, dir.path() / "via-link");
    auto throughLink = platform.HoldFolder(dir.path() / "via-link");
    auto viaLink = throughLink->Status("file.txt");
    ASSERT_TRUE(viaLink);
    EXPECT_EQ(viaLink->size, 5u);

    auto missing = platform.HoldFolder(dir.path() / "nowhere");
    EXPECT_EQ(missing->Status("file.txt").error(), ENOENT);
    EXPECT_EQ(platform.HoldFolder("relative")->Status("x").error(), EINVAL);
}

} // namespace
} // namespace orv
