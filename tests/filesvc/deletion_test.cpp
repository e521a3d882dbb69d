/*
 * Runs the deletion helpers against the fake platform, which records each operation, can make a
 * chosen one fail with an errno, and models links, mounts, read-only modes and a trash. DeleteTree
 * returns a bool that is true only when the path is entirely gone, while DeleteFileForce and
 * DeletePaths return an errno. DeleteListDirect and DeletePaths take "|"-terminated lists. The
 * tests fix the rules: links are removed and never followed, the walk stays on one filesystem, a
 * failing entry keeps only its own ancestors, and relative paths and the root are refused.
 */
#include "filesvc/Transfer.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orv {
namespace {

using Listing = std::vector<std::string>;

// The fixture gives each test a fresh fake; WatchRemovals is opt-in, so only the read-only test
// records modes.
class DeletionTest : public ::testing::Test {
protected:
    // Records the mode each file had when it was removed, to see read-only ones made
    // writable first (the fake, like root, would remove them anyway).
    void WatchRemovals() {
        // The hook runs for every fake operation; only file removals are kept. The mode read
        // inside the hook is the one the file had when the removal was made.
        fake.SetHook([this](FakeOp op, const Path& path) {
            if (op != FakeOp::RemoveFile)
                return;
            if (auto info = fake.Info(path))
                modeAtRemoval[path.native()] = info->mode;
        });
    }

    FakePlatform fake;
    // Keyed by the native path string, so a file removed twice would be counted once.
    std::map<std::string, std::uint32_t> modeAtRemoval;
};

TEST_F(DeletionTest, DeletesAFolderWithEverythingBelowIt) {
    fake.AddFile("/h/g/a.txt", "a");
    fake.AddFile("/h/g/sub/b.txt", "b");
    fake.AddFolder("/h/g/sub/empty");
    fake.AddFile("/h/keep.txt", "k");
    EXPECT_TRUE(DeleteTree(fake, "/h/g"));
    EXPECT_EQ(fake.Tree("/h"), Listing{"keep.txt"});
}

TEST_F(DeletionTest, ReadOnlyFilesAndFoldersAreMadeWritableFirst) {
    WatchRemovals();
    fake.AddFile("/h/ro.txt", "r");
    fake.SetReadOnly("/h/ro.txt");
    fake.AddFile("/h/g/inner.txt", "i");
    fake.SetReadOnly("/h/g/inner.txt");
    // The folder itself is read-only too, so removing the file inside it needs the folder made
    // writable, not just the file.
    fake.SetReadOnly("/h/g");

    EXPECT_TRUE(DeleteTree(fake, "/h/ro.txt"));
    EXPECT_TRUE(DeleteTree(fake, "/h/g"));
    EXPECT_EQ(fake.Tree("/h"), Listing{});
    // Exactly two file removals: ro.txt and inner.txt. Removing the folder is a separate operation
    // and is not recorded. 0200 is the owner-write bit.
    ASSERT_EQ(modeAtRemoval.size(), 2u);
    for (const auto& [path, mode] : modeAtRemoval)
        EXPECT_NE(mode & 0200, 0u) << path;
}

TEST_F(DeletionTest, NeverFollowsASymbolicLink) {
    fake.AddFile("/outside/precious.txt", "p");
    fake.AddFile("/outside/dir/more.txt", "m");
    fake.AddSymlink("/h/g/to-dir", "/outside/dir");
    fake.AddSymlink("/h/g/to-file", "/outside/precious.txt");
    fake.AddSymlink("/h/top-link", "/outside");

    EXPECT_TRUE(DeleteTree(fake, "/h/g"));
    // The top path itself may be a link; removing it must not touch /outside.
    EXPECT_TRUE(DeleteTree(fake, "/h/top-link")); // the link itself goes, not what it names
    EXPECT_EQ(fake.Tree("/h"), Listing{});
    // Everything the links named is still there, byte for byte in the listing.
    EXPECT_EQ(fake.Tree("/outside"), (Listing{"dir/", "dir/more.txt", "precious.txt"}));
}

TEST_F(DeletionTest, StaysOnTheFilesystemItStartsFrom) {
    fake.AddFile("/h/g/own.txt", "o");
    // A volume is mounted inside the tree, so DeleteTree cannot reach everything and reports
    // false.
    fake.AddMount("/h/g/mnt", FakeVolume{});
    fake.AddFile("/h/g/mnt/foreign.txt", "f");
    fake.AddFile("/h/g/sub/x.txt", "x");

    // Everything of its own filesystem goes; the mount point and the folders above it stay.
    EXPECT_FALSE(DeleteTree(fake, "/h/g"));
    EXPECT_EQ(fake.Tree("/h"), (Listing{"g/", "g/mnt/", "g/mnt/foreign.txt"}));
}

TEST_F(DeletionTest, AnUndeletableEntryKeepsItsFoldersAndTheRestGoes) {
    fake.AddFile("/h/g/a/stuck.txt", "s");
    fake.AddFile("/h/g/a/loose.txt", "l");
    fake.AddFile("/h/g/b.txt", "b");
    // Removing stuck.txt fails with EBUSY. Its folders /h/g and /h/g/a therefore cannot go, while
    // loose.txt and b.txt still do.
    fake.FailOn(FakeOp::RemoveFile, "/h/g/a/stuck.txt", EBUSY);
    EXPECT_FALSE(DeleteTree(fake, "/h/g"));
    EXPECT_EQ(fake.Tree("/h"), (Listing{"g/", "g/a/", "g/a/stuck.txt"}));
}

TEST_F(DeletionTest, AMissingPathIsGoneAndARelativeOneIsRefused) {
    // A path that does not exist counts as already deleted.
    EXPECT_TRUE(DeleteTree(fake, "/nothing/here"));
    fake.AddFile("/cwd/file", "f");
    // The relative name is refused even though a file of that name exists under /cwd;
    // DeleteFileForce reports the refusal as EINVAL.
    EXPECT_FALSE(DeleteTree(fake, "file"));
    EXPECT_FALSE(DeleteTree(fake, ""));
    EXPECT_EQ(DeleteFileForce(fake, "file"), EINVAL);
    EXPECT_TRUE(fake.Exists("/cwd/file"));
    // The root is refused, and so is a path that resolves to it through "..".
    EXPECT_FALSE(DeleteTree(fake, "/"));
    EXPECT_FALSE(DeleteTree(fake, "/cwd/.."));
    EXPECT_TRUE(fake.Exists("/cwd/file"));
}

TEST_F(DeletionTest, DeleteListDirectStopsAtTheFirstFailure) {
    fake.AddFile("/a", "a");
    fake.AddFolder("/b/inner");
    fake.AddFile("/c", "c");
    fake.FailOn(FakeOp::RemoveFolder, "/b/inner", EBUSY);
    // /a goes, /b fails because its inner folder cannot be removed, and /c is never tried, so
    // DeleteListDirect stops at the first failure.
    EXPECT_FALSE(DeleteListDirect(fake, "/a|/b|/c|"));
    EXPECT_FALSE(fake.Exists("/a"));
    EXPECT_TRUE(fake.Exists("/b/inner"));
    EXPECT_TRUE(fake.Exists("/c"));

    fake.ClearFailures();
    // The empty item between "||" is skipped. With the failure cleared, the remaining /b and /c go
    // and the fake's root is empty. An empty list gives 0 from DeletePaths.
    EXPECT_TRUE(DeleteListDirect(fake, "/b||/c|"));
    EXPECT_EQ(fake.Tree("/"), Listing{});
    EXPECT_EQ(DeletePaths(fake, "", true), 0);
}

TEST_F(DeletionTest, DeletePathsMovesEachItemToTheTrash) {
    fake.AddFile("/f/old.txt", "old");
    fake.AddFile("/f/dir/in.txt", "in");
    fake.SetReadOnly("/f/dir");
    // With false, each item moves to the trash in list order. The folder goes whole, with its
    // content kept inside the trashed entry.
    EXPECT_EQ(DeletePaths(fake, "/f/old.txt|/f/dir|", false), 0);
    EXPECT_EQ(fake.Tree("/f"), Listing{});
    auto trashed = fake.Trashed();
    ASSERT_EQ(trashed.size(), 2u);
    EXPECT_EQ(trashed[0].originalPath, Path("/f/old.txt"));
    EXPECT_EQ(trashed[0].content, "old");
    EXPECT_EQ(trashed[1].originalPath, Path("/f/dir"));
    EXPECT_NE(trashed[1].info.mode & 0200, 0u) << "read-only folder made writable first";
    EXPECT_EQ(trashed[1].tree, Listing{"in.txt"});
}

// The trash refuses a.txt with EXDEV. That item stays in place and is never deleted directly, as
// the zero removal counts show; b.txt still reaches the trash, and the first error is returned.
TEST_F(DeletionTest, ATrashThatCannotTakeAnItemDeletesNothingInstead) {
    fake.AddFile("/f/a.txt", "a");
    fake.AddFile("/f/b.txt", "b");
    fake.FailOn(FakeOp::MoveToTrash, "/f/a.txt", EXDEV);
    EXPECT_EQ(DeletePaths(fake, "/f/a.txt|/f/b.txt|", false), EXDEV);
    EXPECT_EQ(fake.ReadContent("/f/a.txt"), "a");
    EXPECT_FALSE(fake.Exists("/f/b.txt"));
    EXPECT_EQ(fake.CallCount(FakeOp::RemoveFile), 0);
    EXPECT_EQ(fake.CallCount(FakeOp::RemoveFolder), 0);

    // A relative item is refused with EINVAL.
    EXPECT_EQ(DeletePaths(fake, "relative|", false), EINVAL);
}

} // namespace
} // namespace orv
