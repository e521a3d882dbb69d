// What the size scan counts and what the selection may choose: symbolic links as entries of
// their own, nothing of another filesystem, nothing of a trash kept at the filesystem's top.

#include "forgets/ForgetsFakeFixture.h"

#include "filesvc/WorkerJob.h"
#include "forgets/ForgetsFolder.h"
#include "forgets/ForgetsScan.h"
#include "forgets/ForgetsSelection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orv::test {
namespace {

using ::testing::ElementsAre;

using ForgetsScan = ForgetsFakeTest;

// Runs the size walk on a fresh job and on the calling thread. A finished walk returns 1 (a
// cancelled one returns 0, as ACancelRequestStopsTheWalk shows), and the byte total is then read
// back from the job state.
std::uint64_t Measure(Platform& platform, const Path& folder) {
    WorkerJob job;
    EXPECT_EQ(AddFolderSize(platform, folder, job), 1);
    std::uint64_t bytes = 0;
    GetJobState(job, &bytes);
    return bytes;
}

// Each link adds its own size to the total, never that of its target. The 5000-byte file and the
// 7000-byte tree elsewhere must add nothing.
TEST_F(ForgetsScan, ALinkCountsItsOwnSizeAndIsNeverFollowed) {
    platform.AddFile("/elsewhere/big", std::string(5000, 'x'));
    platform.AddFolder("/elsewhere/tree");
    platform.AddFile("/elsewhere/tree/more", std::string(7000, 'x'));
    AddEntry("file", kT0 + kSecondNs, 10);
    platform.AddSymlink(folder / "to-file", "/elsewhere/big");
    platform.AddSymlink(folder / "to-folder", "/elsewhere/tree");
    // Both link sizes are read back from the platform, so the expected total holds whatever size
    // the fake gives a link.
    const std::uint64_t linkSizes =
        platform.Info(folder / "to-file")->size + platform.Info(folder / "to-folder")->size;

    EXPECT_EQ(Measure(platform, folder), 10 + linkSizes);
}

TEST_F(ForgetsScan, AnOldLinkLeavesAsALinkAndItsTargetStays) {
    platform.AddFile("/elsewhere/big", std::string(5000, 'x'));
    AddEntry("file", kT0 + kSecondNs, 300);
    platform.AddSymlink(folder / "link", "/elsewhere/big");
    // Born at kT0, the link is older than the file (kT0 + 1 s), so the capacity rule chooses it.
    // What goes to the trash must be the link itself.
    platform.SetBirthTime(folder / "link", kT0);
    ArmScheduler(state, false, false);

    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    ASSERT_EQ(platform.Trashed().size(), 1u);
    EXPECT_EQ(platform.Trashed()[0].info.kind, EntryKind::Symlink);
    EXPECT_TRUE(platform.Exists("/elsewhere/big"));
}

// The total must be 50 + 7 = 57, with neither 5000-byte file under a mount. "mnt" has the oldest
// birth time (a day before kT0) but is a mount, so "mine" (kT0 + 1 s) wins over "sub" (kT0 + 2 s).
TEST_F(ForgetsScan, AFilesystemMountedInsideIsNeitherMeasuredNorChosen) {
    AddEntry("mine", kT0 + kSecondNs, 50);
    platform.AddMount(folder / "mnt", FakeVolume{});
    platform.AddFile(folder / "mnt/huge", std::string(5000, 'x'));
    platform.SetBirthTime(folder / "mnt", kT0 - kDayNs);
    platform.AddFolder(folder / "sub", kT0 + 2 * kSecondNs);
    platform.AddFile(folder / "sub/small", std::string(7, 'x'));
    platform.AddMount(folder / "sub/deeper", FakeVolume{});
    platform.AddFile(folder / "sub/deeper/huge", std::string(5000, 'x'));

    EXPECT_EQ(Measure(platform, folder), 57u);
    Path oldest;
    ASSERT_TRUE(FindOldestEntry(platform, folder, oldest));
    EXPECT_EQ(oldest, folder / "mine");
}

TEST_F(ForgetsScan, TrashFoldersAtAFilesystemsTopAreLeftOut) {
    // The Forgets folder is the drive's top: the trash of that drive lives inside it.
    state.forgets.folder = "/vol";
    platform.AddFolder("/vol/.Trash-1000", kT0 - 2 * kDayNs);
    platform.AddFile("/vol/.Trash-1000/files/old", std::string(500, 'x'));
    platform.AddFolder("/vol/.Trash", kT0 - kDayNs);
    platform.AddFile("/vol/.Trash/1000/files/older", std::string(500, 'x'));
    // The fixture's own folder is removed, so only a, b and the two trash folders remain under
    // /vol.
    platform.RemoveTree(folder);
    const Path a = "/vol/a";
    platform.AddFile(a, std::string(100, 'x'), kT0, kT0);
    platform.AddFile("/vol/b", std::string(100, 'x'), kT0 + kSecondNs, kT0 + kSecondNs);

    // The total is 100 + 100 = 200 bytes: the two 500-byte files inside the trash folders count
    // for nothing. At 200 the first step deletes the oldest entry, a. At 100 the next step deletes
    // nothing, though both trash folders are older than a.
    EXPECT_EQ(Measure(platform, "/vol"), 200u);
    ArmScheduler(state, false, false);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(a));
    EXPECT_TRUE(platform.Exists("/vol/.Trash-1000/files/old"));
}

// Here the folder is not the filesystem's top, so ".Trash-1000" is taken whole as the oldest
// entry.
TEST_F(ForgetsScan, BelowTheTopATrashLikeNameIsAnOrdinaryEntry) {
    platform.AddFolder(folder / ".Trash-1000", kT0);
    platform.AddFile(folder / ".Trash-1000/x", std::string(300, 'x'));
    ArmScheduler(state, false, false);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(folder / ".Trash-1000"));
}

// Only ".Trash", or ".Trash-" followed by at least one digit with nothing else, counts as a
// top-level trash name.
TEST_F(ForgetsScan, TrashNames) {
    EXPECT_TRUE(IsTopTrashName(".Trash"));
    EXPECT_TRUE(IsTopTrashName(".Trash-0"));
    EXPECT_TRUE(IsTopTrashName(".Trash-1000"));
    EXPECT_FALSE(IsTopTrashName(".Trash-"));
    EXPECT_FALSE(IsTopTrashName(".Trash-me"));
    EXPECT_FALSE(IsTopTrashName(".Trashy"));
    EXPECT_FALSE(IsTopTrashName("Trash"));
}

TEST_F(ForgetsScan, ACancelRequestStopsTheWalk) {
    AddEntry("a", kT0);
    WorkerJob job;
    // The cancel flag is set before the walk begins, so the walk stops at once.
    AddJobFlags(job, kJobCancel);
    EXPECT_EQ(AddFolderSize(platform, folder, job), 0);
    // Starting at 1 shows that GetJobState really wrote the zero total.
    std::uint64_t bytes = 1;
    GetJobState(job, &bytes);
    EXPECT_EQ(bytes, 0u);
}

TEST_F(ForgetsScan, TheScanRunsOnTheJobRecord) {
    AddEntry("a", kT0, 123);
    WorkerJob job;
    // This scan runs asynchronously on the job record. Once it has been awaited, the record
    // carries the three lifecycle flags, the 123-byte total and the scanned folder as its source
    // path.
    ASSERT_TRUE(StartForgetsScan(platform, job, folder));
    AwaitJob(job);
    std::uint64_t bytes = 0;
    const std::uint32_t flags = GetJobState(job, &bytes);
    EXPECT_EQ(flags, kJobStarted | kJobBegan | kJobFinished);
    EXPECT_EQ(bytes, 123u);
    EXPECT_EQ(job.sourcePath, folder);
}

TEST_F(ForgetsScan, SelectionOnSomethingThatIsNotAFolder) {
    AddEntry("file", kT0);
    Path out = "/unchanged";
    // A path that names a file fails and leaves the out path as it was, and so does a missing
    // path.
    EXPECT_FALSE(FindOldestEntry(platform, folder / "file", out));
    EXPECT_EQ(out, Path("/unchanged"));
    EXPECT_FALSE(FindOldestEntry(platform, "/vol/missing", out));
    // The expiry search fails too, but unlike FindOldestEntry it clears the out path.
    EXPECT_FALSE(FindExpiredEntry(platform, folder / "file", kT0, out));
    EXPECT_TRUE(out.empty());

    platform.RemoveTree(folder / "file");
    out = "/unchanged";
    // An empty folder is no failure: the search succeeds with an empty result.
    EXPECT_TRUE(FindOldestEntry(platform, folder, out));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace orv::test
