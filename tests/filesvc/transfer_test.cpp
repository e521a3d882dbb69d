/*
 * Tests the transfer helpers against a FakePlatform. NumberedName builds the name used when a
 * target is taken. CopyEntryAtomic replaces a target through a temporary. MoveEntryNoReplace never
 * overwrites, and takes the next free numbered name instead. Each TEST_F gets a fresh fake from
 * the fixture. FailOn injects an error per operation and path, and SetHook watches operations as
 * they happen, so the tests can check call order and what is left after a failure.
 */
#include "filesvc/Transfer.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using Listing = std::vector<std::string>;

struct NumberedCase {
    std::string name;
    int n;
    std::string numbered;
};

// The number goes before the last dot: "a.tar.gz" with 3 gives "a.tar-3.gz". A leading dot as in
// ".profile" is not taken as an extension, and a trailing dot keeps its empty extension ("a."
// gives "a-2.").
TEST(NumberedName, NumberGoesBeforeTheExtension) {
    const std::vector<NumberedCase> cases = {
        {"a.txt", 2, "a-2.txt"},       {"dir", 2, "dir-2"}, {"a.tar.gz", 3, "a.tar-3.gz"},
        {".profile", 2, ".profile-2"}, {"a.", 2, "a-2."},   {"影0314-1530", 2, "影0314-1530-2"},
        {"x.txt", 1000, "x-1000.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberedName(c.name, c.n), c.numbered) << c.name;
}

class TransferTest : public ::testing::Test {
protected:
    FakePlatform fake;
};

// The first call overwrites an existing file. The second creates both missing folders. Tree lists
// entries sorted, with folders marked by a trailing "/". The source's mtime of 1000 is carried to
// the copy, and the source stays.
TEST_F(TransferTest, CopyReplacesTheTargetAndCreatesMissingFolders) {
    fake.AddFile("/src/a.txt", "new", 1000);
    fake.AddFile("/dst/old/a.txt", "old");
    EXPECT_EQ(CopyEntryAtomic(fake, "/src/a.txt", "/dst/old/a.txt"), 0);
    EXPECT_EQ(CopyEntryAtomic(fake, "/src/a.txt", "/dst/new/deep/a.txt"), 0);
    EXPECT_EQ(fake.Tree("/dst"),
              (Listing{"new/", "new/deep/", "new/deep/a.txt", "old/", "old/a.txt"}));
    EXPECT_EQ(fake.ReadContent("/dst/old/a.txt"), "new");
    EXPECT_EQ(fake.Info("/dst/new/deep/a.txt")->mtimeNs, 1000);
    EXPECT_EQ(fake.ReadContent("/src/a.txt"), "new");
}

// The link's relative target text is copied as is, not followed.
TEST_F(TransferTest, ALinkIsCopiedAsALink) {
    fake.AddSymlink("/src/link", "../elsewhere");
    EXPECT_EQ(CopyEntryAtomic(fake, "/src/link", "/dst/link"), 0);
    EXPECT_EQ(fake.Tree("/dst"), Listing{"link -> ../elsewhere"});
}

TEST_F(TransferTest, AFailedCopyLeavesTheOldTargetAndNoTemporary) {
    fake.AddFile("/src/a.txt", "new");
    fake.AddFile("/dst/a.txt", "old", 500);
    // Each pass fails one of the two steps, the copy into the temporary or the rename onto the
    // target. ClearFailures comes first so that only that step fails. Either way the error comes
    // back unchanged, and the old content and its mtime of 500 survive with no temporary left.
    for (FakeOp op : {FakeOp::CopyToTemporary, FakeOp::Rename}) {
        fake.ClearFailures();
        fake.FailOn(op, "", ENOSPC);
        EXPECT_EQ(CopyEntryAtomic(fake, "/src/a.txt", "/dst/a.txt"), ENOSPC);
        EXPECT_EQ(fake.Tree("/dst"), Listing{"a.txt"}) << "no temporary left";
        EXPECT_EQ(fake.ReadContent("/dst/a.txt"), "old");
        EXPECT_EQ(fake.Info("/dst/a.txt")->mtimeNs, 500);
    }
}

// A folder source gives EISDIR and a missing one ENOENT. A relative path on either side, or a
// source equal to its target, gives EINVAL.
TEST_F(TransferTest, CopyRefusesFoldersSpecialPathsAndMissingSources) {
    fake.AddFolder("/src/dir");
    fake.AddFile("/dst/file", "x");
    EXPECT_EQ(CopyEntryAtomic(fake, "/src/dir", "/dst/dir"), EISDIR);
    EXPECT_EQ(CopyEntryAtomic(fake, "/src/none", "/dst/none"), ENOENT);
    EXPECT_EQ(CopyEntryAtomic(fake, "src/dir", "/dst/x"), EINVAL);
    EXPECT_EQ(CopyEntryAtomic(fake, "/dst/file", "dst/y"), EINVAL);
    EXPECT_EQ(CopyEntryAtomic(fake, "/dst/file", "/dst/file"), EINVAL);
    // A target folder that is in fact a file.
    EXPECT_EQ(CopyEntryAtomic(fake, "/dst/file", "/dst/file/inner"), ENOTDIR);
    // None of the refused calls left anything behind in /dst.
    EXPECT_EQ(fake.Tree("/dst"), Listing{"file"});
}

// a.txt and a-2.txt are both taken, so the move skips to 3. The result holds the path actually
// used.
TEST_F(TransferTest, MoveTakesTheNextFreeNumberedName) {
    fake.AddFile("/h/a.txt", "first");
    fake.AddFile("/h/a-2.txt", "second");
    fake.AddFile("/src/a.txt", "third");
    auto moved = MoveEntryNoReplace(fake, "/src/a.txt", "/h/a.txt");
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, Path("/h/a-3.txt"));
    EXPECT_EQ(fake.ReadContent("/h/a.txt"), "first");
    EXPECT_EQ(fake.ReadContent("/h/a-2.txt"), "second");
    EXPECT_EQ(fake.ReadContent("/h/a-3.txt"), "third");
    EXPECT_FALSE(fake.Exists("/src/a.txt"));
}

// A folder that meets a taken name is numbered like a file, keeping its contents. The second half
// shows that missing target folders are created.
TEST_F(TransferTest, MoveCreatesMissingFoldersAndMovesFoldersByRename) {
    fake.AddFile("/src/dir/in.txt", "in");
    fake.AddFolder("/h/deep/dir");
    auto moved = MoveEntryNoReplace(fake, "/src/dir", "/h/deep/dir");
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, Path("/h/deep/dir-2"));
    EXPECT_EQ(fake.Tree("/h"), (Listing{"deep/", "deep/dir-2/", "deep/dir-2/in.txt", "deep/dir/"}));

    fake.AddFile("/src/b.txt", "b");
    ASSERT_TRUE(MoveEntryNoReplace(fake, "/src/b.txt", "/new/place/b.txt"));
    EXPECT_EQ(fake.ReadContent("/new/place/b.txt"), "b");
}

// AddMount makes /other a volume of its own, so the move copies and then deletes. The numbered
// name and the source's mtime of 777 still apply there.
TEST_F(TransferTest, MoveAcrossFilesystemsCopiesThenDeletes) {
    fake.AddMount("/other", FakeVolume{});
    fake.AddFile("/src/a.txt", "payload", 777);
    fake.AddFile("/other/h/a.txt", "taken");
    auto moved = MoveEntryNoReplace(fake, "/src/a.txt", "/other/h/a.txt");
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, Path("/other/h/a-2.txt"));
    EXPECT_EQ(fake.ReadContent("/other/h/a-2.txt"), "payload");
    EXPECT_EQ(fake.Info("/other/h/a-2.txt")->mtimeNs, 777);
    EXPECT_EQ(fake.ReadContent("/other/h/a.txt"), "taken");
    EXPECT_FALSE(fake.Exists("/src/a.txt"));
    EXPECT_EQ(fake.Tree("/other/h"), (Listing{"a-2.txt", "a.txt"}));
}

// Only the source's removal fails. The move reports EACCES but keeps both copies rather than lose
// either.
TEST_F(TransferTest, MoveAcrossFilesystemsKeepsBothWhenTheSourceCannotGo) {
    fake.AddMount("/other", FakeVolume{});
    fake.AddFile("/src/a.txt", "payload");
    fake.FailOn(FakeOp::RemoveFile, "/src/a.txt", EACCES);
    auto moved = MoveEntryNoReplace(fake, "/src/a.txt", "/other/a.txt");
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.error(), EACCES);
    EXPECT_EQ(fake.ReadContent("/src/a.txt"), "payload");
    EXPECT_EQ(fake.ReadContent("/other/a.txt"), "payload");
}

TEST_F(TransferTest, MoveAcrossFilesystemsFlushesTheCopyBeforeTheSourceGoes) {
    fake.AddMount("/other", FakeVolume{});
    fake.AddFile("/src/a.txt", "payload");
    std::vector<FakeOp> order;
    // Only syncs and removals are recorded. The first recorded must be a sync and the last the
    // source's removal, so the copy is flushed before the source goes.
    fake.SetHook([&order](FakeOp op, const Path&) {
        if (op == FakeOp::SyncEntry || op == FakeOp::RemoveFile)
            order.push_back(op);
    });
    ASSERT_TRUE(MoveEntryNoReplace(fake, "/src/a.txt", "/other/a.txt"));
    fake.SetHook(nullptr);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), FakeOp::SyncEntry);
    EXPECT_EQ(order.back(), FakeOp::RemoveFile);

    // A copy that cannot be flushed does not let the source go.
    fake.AddFile("/src/b.txt", "b");
    // Every sync fails with EIO, so the move fails and the source is kept.
    fake.FailOn(FakeOp::SyncEntry, "", EIO);
    EXPECT_FALSE(MoveEntryNoReplace(fake, "/src/b.txt", "/other/b.txt"));
    EXPECT_EQ(fake.ReadContent("/src/b.txt"), "b");
}

TEST_F(TransferTest, MoveAcrossFilesystemsLeavesNoTemporaryOnFailure) {
    fake.AddMount("/other", FakeVolume{});
    fake.AddFile("/src/a.txt", "payload");
    fake.AddFolder("/other/h");
    // The copy is made, but the rename onto the free name fails.
    fake.SetHook([this](FakeOp op, const Path& from) {
        if (op == FakeOp::Rename && from.parent_path() == Path("/other/h"))
            fake.FailOn(FakeOp::Rename, from, EIO, 1);
    });
    auto moved = MoveEntryNoReplace(fake, "/src/a.txt", "/other/h/a.txt");
    EXPECT_FALSE(moved);
    fake.SetHook(nullptr);
    EXPECT_EQ(fake.Tree("/other/h"), Listing{});
    EXPECT_EQ(fake.ReadContent("/src/a.txt"), "payload");
}

// Across volumes a folder is refused with EXDEV, and neither tree changes.
TEST_F(TransferTest, FoldersAreNotCopiedAcrossFilesystems) {
    fake.AddMount("/other", FakeVolume{});
    fake.AddFile("/src/dir/in.txt", "in");
    auto moved = MoveEntryNoReplace(fake, "/src/dir", "/other/dir");
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.error(), EXDEV);
    EXPECT_EQ(fake.Tree("/src"), (Listing{"dir/", "dir/in.txt"}));
    EXPECT_EQ(fake.Tree("/other"), Listing{});
}

// Every rename reports EEXIST. The move stops after exactly 1000 rename calls, returns EEXIST and
// leaves the source.
TEST_F(TransferTest, MoveGivesUpAfterTheLastNumberedName) {
    fake.AddFile("/src/a", "a");
    fake.FailOn(FakeOp::Rename, "", EEXIST);
    auto moved = MoveEntryNoReplace(fake, "/src/a", "/h/a");
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.error(), EEXIST);
    EXPECT_EQ(fake.CallCount(FakeOp::Rename), 1000);
    EXPECT_TRUE(fake.Exists("/src/a"));
}

} // namespace
} // namespace orv
