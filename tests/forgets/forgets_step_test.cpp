// The Forgets step tick by tick on the fake platform: which entry leaves, when, and what
// happens when the folder, the drive or the trash lets the step down.

#include "forgets/ForgetsFakeFixture.h"

#include "app/Scheduler.h"
#include "filesvc/WorkerJob.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using ForgetsStep = ForgetsFakeTest;

TEST_F(ForgetsStep, CapacityRemovesTheOldestEntryOncePerStepMeasuringAnewEachTime) {
    // Enumerated a, b, c; created b, a, c.
    const Path a = AddEntry("a", kT0 + 2 * kSecondNs);
    const Path b = AddEntry("b", kT0 + 1 * kSecondNs);
    const Path c = AddEntry("c", kT0 + 3 * kSecondNs);
    ArmScheduler(state, false, false);

    // The scan starts on tick interval + 1 and its result is taken on the next tick: 300 bytes,
    // the oldest goes.
    Act act = TickUntilActs();
    EXPECT_EQ(act.result, ForgetsStepResult::Deleted);
    // The count of 102 ticks is made up of 100 ticks of interval, then one tick that starts the
    // scan and one that takes its result. With 300 bytes against a threshold of 200, b goes.
    EXPECT_EQ(act.tick, 102u);
    EXPECT_EQ(state.forgets.capacityThreshold, 200u);
    EXPECT_THAT(TrashedPaths(), ElementsAre(b));
    // The busy bit stays set while deletions continue, and is cleared only when a step ends with
    // nothing deleted.
    EXPECT_EQ(state.busyWord & kBusyForgets, kBusyForgets);

    // Measured again two ticks later: 200 bytes, still at the threshold.
    act = TickUntilActs();
    EXPECT_EQ(act.result, ForgetsStepResult::Deleted);
    // After a deletion the step measures again without waiting for the interval, so this count is
    // 3 ticks rather than 102.
    EXPECT_EQ(act.tick, 3u);
    EXPECT_THAT(TrashedPaths(), ElementsAre(b, a));

    // 100 bytes: below; the step falls back to its interval.
    act = TickUntilActs();
    EXPECT_EQ(act.result, ForgetsStepResult::NothingDeleted);
    EXPECT_EQ(act.tick, 3u);
    EXPECT_TRUE(platform.Exists(c));
    EXPECT_EQ(state.busyWord, 0u);
    // Once nothing was deleted, the full 102-tick cycle returns.
    EXPECT_EQ(TickUntilActs().tick, 102u);
}

TEST_F(ForgetsStep, MeasuresEveryFileBelowTheFolder) {
    // 150 bytes in a sub-folder tree plus 60 at the top reach the threshold together.
    platform.AddFolder(folder / "deep", kT0 + 5 * kSecondNs);
    platform.AddFile(folder / "deep/x/y/z", std::string(150, 'x'), kT0, kT0);
    AddEntry("top", kT0 + 1 * kSecondNs, 60);
    ArmScheduler(state, false, false);

    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(folder / "top"));
}

TEST_F(ForgetsStep, EqualCreationTimesLeaveInEnumerationOrder) {
    const Path x = AddEntry("x", kT0);
    const Path y = AddEntry("y", kT0);
    AddEntry("z", kT0);
    // With all three times equal, the enumeration order y, x, z decides which entries leave.
    platform.SetExplicitOrder(folder, {"y", "x", "z"});
    ArmScheduler(state, false, false);

    TickUntilActs();
    TickUntilActs();
    EXPECT_THAT(TrashedPaths(), ElementsAre(y, x));
}

TEST_F(ForgetsStep, DeletesDirectlyWhenTheSettingSaysSo) {
    const Path a = AddEntry("a", kT0);
    platform.AddFolder(folder / "b", kT0 + kSecondNs);
    platform.AddFile(folder / "b/inner", std::string(200, 'x'));
    // When deleteDirect is set, entries are removed in place. The second step takes folder b
    // together with its 200-byte content, and nothing reaches the trash.
    state.forgets.deleteDirect = 1;
    ArmScheduler(state, false, false);

    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_FALSE(platform.Exists(a));
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_FALSE(platform.Exists(folder / "b"));
    EXPECT_THAT(platform.Trashed(), IsEmpty());
}

TEST_F(ForgetsStep, WithoutADriveSizeTheCapacityRuleRestsUntilAStepCanReadIt) {
    struct Case {
        const char* name;
        bool failQuery;
        std::uint64_t total;
    };
    // Two ways of leaving the drive size unknown: a failing query, or a drive that reports zero
    // total bytes. In either case 900 bytes must not be taken as over any threshold.
    const Case cases[] = {{"size query fails", true, 1000}, {"drive reports 0 bytes", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        RecordingEvents sink;
        AppState local(fake, sink);
        fake.AddMount("/vol", FakeVolume{});
        fake.AddFile("/vol/forgets/a", std::string(900, 'x'));
        local.forgets.enabled = 1;
        local.forgets.intervalChoice = 0;
        local.forgets.folder = "/vol/forgets";
        if (c.failQuery)
            fake.FailOn(FakeOp::QueryDiskSpace, "", EIO);
        else
            fake.SetDiskSpace("/vol", DiskSpace{0, 0, 0});
        ArmScheduler(local, false, false);
        // Setting the counter to the interval makes this very step start the scan. The step after
        // AwaitJob then takes the result.
        local.forgets.tickCounter = local.forgets.intervalTicks;
        EXPECT_EQ(RunForgetsStep(local), ForgetsStepResult::Measuring);
        AwaitJob(local.forgetsJob);
        EXPECT_EQ(RunForgetsStep(local), ForgetsStepResult::NothingDeleted);
        EXPECT_FALSE(local.forgets.capacityKnown);
        EXPECT_TRUE(fake.Exists("/vol/forgets/a"));

        // A later step reads the size again, without a new arming.
        fake.ClearFailures();
        // A total of 1000 bytes gives a threshold of 200, which 900 bytes exceed. The step reads
        // the drive size again by itself, with no new arming.
        fake.SetDiskSpace("/vol", DiskSpace{1000, 100, 100});
        local.forgets.tickCounter = local.forgets.intervalTicks;
        EXPECT_EQ(RunForgetsStep(local), ForgetsStepResult::Measuring);
        AwaitJob(local.forgetsJob);
        EXPECT_EQ(RunForgetsStep(local), ForgetsStepResult::Deleted);
        EXPECT_EQ(local.forgets.capacityThreshold, 200u);
    }
}

TEST_F(ForgetsStep, RetentionDeletesAtExactlyTheCutoffAndKeepsOneASecondYounger) {
    state.forgets.retentionOn = 1;
    state.forgets.retentionPeriod = 14;
    state.forgets.periodInDays = 1;
    // The disk space is set so large that the capacity rule never acts and only retention can
    // delete.
    platform.SetDiskSpace("/vol", DiskSpace{1000000, 1000000, 1000000});
    const std::int64_t armedAt = FakePlatform::kDefaultNowNs;
    const std::int64_t stepAt = armedAt + 10 * kSecondNs;
    const Path exact = AddEntry("exact", stepAt - 14 * kDayNs);
    const Path younger = AddEntry("younger", stepAt - 14 * kDayNs + kSecondNs);
    ArmScheduler(state, false, false);
    // 14 days are 1,209,600 s (14 × 86,400), and the stored span is that number of seconds
    // multiplied by 10^7.
    EXPECT_EQ(state.forgets.retentionSpan, 12096000000000u);

    platform.SetNow(stepAt);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(exact));
    // The cutoff is inclusive: "exact" is precisely 14 days old when the step runs, so it goes.
    // After a deletion the next age check is due at once, at stepAt.
    EXPECT_EQ(state.forgets.nextAgeCheckNs, stepAt);

    // One nanosecond later "younger" is still one second short of 14 days old, so it stays.
    platform.Advance(1);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    EXPECT_TRUE(platform.Exists(younger));
    EXPECT_THAT(TrashedPaths(), SizeIs(1));
}

TEST_F(ForgetsStep, RetentionTakesExpiredEntriesInEnumerationOrderNotOldestFirst) {
    state.forgets.retentionOn = 1;
    state.forgets.retentionPeriod = 3;
    platform.SetDiskSpace("/vol", DiskSpace{1000000, 1000000, 1000000});
    // Both entries have expired. "recent-but-expired" is enumerated first and leaves first,
    // although "oldest" has the earlier time.
    const Path recent = AddEntry("recent-but-expired", kT0 + 20 * kDayNs);
    const Path old = AddEntry("oldest", kT0);
    ArmScheduler(state, false, false);
    platform.Advance(kSecondNs);

    TickUntilActs();
    platform.Advance(kSecondNs);
    TickUntilActs();
    EXPECT_THAT(TrashedPaths(), ElementsAre(recent, old));
}

TEST_F(ForgetsStep, ARetentionSearchThatFindsNothingRestsTwelveHours) {
    state.forgets.retentionOn = 1;
    state.forgets.retentionPeriod = 3;
    platform.SetDiskSpace("/vol", DiskSpace{1000000, 1000000, 1000000});
    ArmScheduler(state, false, false);
    const std::int64_t searchAt = FakePlatform::kDefaultNowNs + kSecondNs;
    platform.SetNow(searchAt);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    // A search that finds nothing puts the next age check one rest period after that search.
    EXPECT_EQ(state.forgets.nextAgeCheckNs, searchAt + kRetentionRestNs);

    // An expired entry appears; every step of the next twelve hours leaves it alone.
    const Path expired = AddEntry("expired", kT0);
    // At exactly the end of the rest the step still skips the search. The expired entry is taken
    // only one nanosecond later.
    platform.SetNow(searchAt + kRetentionRestNs);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    EXPECT_TRUE(platform.Exists(expired));

    platform.Advance(1);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_FALSE(platform.Exists(expired));
}

TEST_F(ForgetsStep, AFolderPathNamingAFileDeletesNothingAndRestsTheRetentionRule) {
    platform.RemoveTree(folder);
    // The configured path names a 900-byte file. The step must neither delete it nor post a
    // message, and the retention rule rests as if its search had found nothing.
    platform.AddFile(folder, std::string(900, 'x'), kT0, kT0);
    state.forgets.retentionOn = 1;
    state.forgets.retentionPeriod = 3;
    ArmScheduler(state, false, false);
    platform.Advance(kSecondNs);

    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    EXPECT_TRUE(platform.Exists(folder));
    EXPECT_THAT(events.messages, IsEmpty());
    EXPECT_EQ(state.forgets.nextAgeCheckNs, platform.NowNs() + kRetentionRestNs);
}

TEST_F(ForgetsStep, AMissingFolderPosts1126AndStopsTheScheduler) {
    platform.RemoveTree(folder);
    ArmScheduler(state, false, false);

    // Ticks 1 to 100 only count through the interval. Tick 101 finds the folder missing, posts the
    // message and stops the timer.
    for (int tick = 1; tick <= 100; ++tick)
        ASSERT_FALSE(OnTimerTick(state).stopped);
    EXPECT_TRUE(OnTimerTick(state).stopped);
    EXPECT_FALSE(state.timerRunning);
    EXPECT_THAT(events.messages, ElementsAre(kMsgForgetsFolderMissing));

    // Stopped: later ticks do no feature work, so the message is not repeated.
    for (int tick = 1; tick <= 300; ++tick)
        OnTimerTick(state);
    EXPECT_THAT(events.messages, SizeIs(1));
}

TEST_F(ForgetsStep, ALinkRetargetedSinceArmingDeletesNothingUntilArmedAgain) {
    // The folder is reached through a link; both places hold entries the capacity rule would
    // take.
    platform.AddFolder("/vol/other", kT0);
    platform.AddFile("/vol/other/precious", std::string(300, 'x'), kT0, kT0);
    AddEntry("old", kT0, 300);
    platform.AddSymlink("/vol/link", "forgets");
    state.forgets.folder = "/vol/link";
    ArmScheduler(state, false, false);
    // The link is retargeted after arming. Entries from the new target must not be deleted until
    // the scheduler is armed again.
    ASSERT_EQ(platform.RemoveFile("/vol/link"), 0);
    platform.AddSymlink("/vol/link", "other");

    for (int step = 0; step < 2; ++step)
        EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    EXPECT_THAT(platform.Trashed(), IsEmpty());
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::ForgetsFolderMoved, "", "/vol/other")));

    // Arming again (the settings confirmed) takes the new target.
    ArmScheduler(state, false, false);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(Path("/vol/other/precious")));
}

struct ProtectedFolderCase {
    const char* name;
    const char* folder;
    // This is the path the report must name. It can differ from the configured folder, as with a
    // trailing slash.
    const char* shown; // as the report names it
};

// Gives each parameter case its name in test output.
void PrintTo(const ProtectedFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class ForgetsProtectedFolder : public ForgetsFakeTest,
                               public ::testing::WithParamInterface<ProtectedFolderCase> {};

TEST_P(ForgetsProtectedFolder, NothingIsDeletedAndItIsReportedOnce) {
    // Both rules would take something: the drive is full past its threshold and every entry
    // has expired.
    platform.SetSpecialFolder(SpecialFolder::Home, "/vol/home/ann");
    platform.AddFile("/vol/home/ann/big", std::string(300, 'x'), kT0, kT0);
    platform.AddFile("/vol/home/other", std::string(300, 'x'), kT0, kT0);
    platform.AddSymlink("/links/home", "/vol/home/ann");
    platform.AddSymlink("/links/drive", "../vol");
    state.forgets.folder = GetParam().folder;
    state.forgets.retentionOn = 1;
    state.forgets.retentionPeriod = 3;
    state.forgets.deleteDirect = 1;
    ArmScheduler(state, false, false);
    // A snapshot of the whole tree, so that any change made by either rule shows up.
    const std::vector<std::string> before = platform.Tree("/");

    for (int step = 0; step < 3; ++step) {
        platform.Advance(kDayNs);
        EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    }

    EXPECT_EQ(platform.Tree("/"), before);
    EXPECT_THAT(platform.Trashed(), IsEmpty());
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::ForgetsFolderRefused, "", GetParam().shown)));
    EXPECT_THAT(events.messages, IsEmpty());
}

// A folder is refused when it is the root, home, a folder above home, or any of these reached
// through a link. Links appear in the report as configured, not resolved, and a trailing slash is
// dropped.
const ProtectedFolderCase kProtectedFolderCases[] = {
    {"Root", "/", "/"},
    {"Home", "/vol/home/ann", "/vol/home/ann"},
    {"HomeWithATrailingSlash", "/vol/home/ann/", "/vol/home/ann"},
    {"ParentOfHome", "/vol/home", "/vol/home"},
    {"DriveHoldingHome", "/vol", "/vol"},
    {"ALinkToHome", "/links/home", "/links/home"},
    {"ALinkToTheDriveHoldingHome", "/links/drive", "/links/drive"},
    {"HomeBelowALink", "/links/drive/home/ann", "/links/drive/home/ann"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ForgetsProtectedFolder, ::testing::ValuesIn(kProtectedFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForgetsStep, AFolderInsideHomeIsNotProtected) {
    // Home is /vol, so the folder lies below home, not above it, and deletion goes on.
    platform.SetSpecialFolder(SpecialFolder::Home, "/vol");
    const Path a = AddEntry("a", kT0, 300);
    ArmScheduler(state, false, false);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(a));
}

TEST_F(ForgetsStep, AFailedTrashIsReportedOnceAndRetriedOneIntervalLater) {
    const Path a = AddEntry("a", kT0);
    AddEntry("b", kT0 + kSecondNs);
    AddEntry("c", kT0 + 2 * kSecondNs);
    platform.FailOn(FakeOp::MoveToTrash, a, EIO);
    ArmScheduler(state, false, false);

    // The failed move ends the step with DeletionFailed, one report carrying EIO, and the busy bit
    // cleared.
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::DeletionFailed);
    ASSERT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::ForgetsTrashFailed, "", a.native())));
    EXPECT_EQ(events.reports[0].error, EIO);
    EXPECT_EQ(state.busyWord & kBusyForgets, 0u);

    // Not 200 ms later but one interval later, and without a second report.
    Act act = TickUntilActs();
    EXPECT_EQ(act.result, ForgetsStepResult::DeletionFailed);
    // The retry waits a whole 102-tick cycle, and the repeated failure adds no report.
    EXPECT_EQ(act.tick, 102u);
    EXPECT_THAT(events.reports, SizeIs(1));

    platform.ClearFailures();
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(a));
}

TEST_F(ForgetsStep, AReadOnlyFolderTheTrashRefusesIsOpenedUpAndTrashed) {
    const Path locked = folder / "locked";
    platform.AddFolder(locked, kT0);
    platform.AddFile(locked / "inside", std::string(300, 'x'));
    platform.SetReadOnly(locked);
    // Only the first move fails, with EACCES. The step then makes the folder writable again and
    // retries, so the folder reaches the trash with no report.
    platform.FailOn(FakeOp::MoveToTrash, locked, EACCES, 1);
    ArmScheduler(state, false, false);

    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    ASSERT_THAT(TrashedPaths(), ElementsAre(locked));
    EXPECT_THAT(events.reports, IsEmpty());
}

TEST_F(ForgetsStep, AVolumeNameMismatchWaitsAnotherInterval) {
    AddEntry("a", kT0, 300);
    state.general.volumeCheck = 1;
    state.forgets.volumeName = "OTHER";
    ArmScheduler(state, false, false);

    // The check compares the configured name with the drive's; with "OTHER" it fails before any
    // scan.
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::VolumeMismatch);
    // The wait is 101 ticks, one fewer than a scanning cycle, because no scan tick precedes the
    // check.
    EXPECT_EQ(TickUntilActs().tick, 101u);
    EXPECT_THAT(platform.Trashed(), IsEmpty());

    state.forgets.volumeName = "DATA";
    // Once the names match, the step goes ahead with deleting.
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
}

TEST_F(ForgetsStep, EndingWithoutADeletionKeepsTheOtherFeaturesBusyBits) {
    // The busy bits of two other features are set beforehand. Clearing the Forgets bit must leave
    // them alone.
    state.busyWord = kBusyMirror | kBusyTwin;
    ArmScheduler(state, false, false);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    EXPECT_EQ(state.busyWord, kBusyMirror | kBusyTwin);
}

TEST_F(ForgetsStep, TheStepWaitsForADialogsScanBeforeStartingItsOwn) {
    AddEntry("a", kT0, 300);
    // A scan the settings dialog left running on the record.
    ASSERT_TRUE(StartJob(
        platform, state.forgetsJob, [](WorkerJob&) {},
        [](WorkerJob& job) {
            // The worker spins until kJobCancel is set. The step can therefore only reach Deleted
            // by cancelling this scan and waiting for it before running its own.
            RunWorker(job, kJobBegan, [](WorkerJob& j) {
                while ((GetJobState(j) & kJobCancel) == 0) {
                }
            });
        }));
    ArmScheduler(state, false, false);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
}

TEST_F(ForgetsStep, ADriveMountedAfterArmingSetsTheThresholdWithItsOwnSize) {
    // Armed while the drive was absent: the folder stood on the big root filesystem.
    platform.Unmount("/vol");
    platform.AddFile(folder / "a", std::string(300, 'x'), kT0, kT0);
    ArmScheduler(state, false, false);
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::NothingDeleted);
    // Armed with /vol absent, the threshold was taken from the root filesystem's size.
    EXPECT_GT(state.forgets.capacityThreshold, 1000u) << "a share of the root filesystem";

    // The drive arrives (1000 bytes, so 200 allowed) with the folder on it.
    FakeVolume small;
    small.totalBytes = 1000;
    platform.AddMount("/vol", small);
    const Path b = AddEntry("b", kT0 + kSecondNs, 150);
    AddEntry("c", kT0 + 2 * kSecondNs, 150);
    // a is not among the entries found after the mount, so b and c (300 bytes) are measured
    // against 200. The threshold is taken from the newly mounted drive, and b, the older of the
    // two, goes.
    EXPECT_EQ(TickUntilActs().result, ForgetsStepResult::Deleted);
    EXPECT_EQ(state.forgets.capacityThreshold, 200u);
    EXPECT_THAT(TrashedPaths(), ElementsAre(b));
}

TEST_F(ForgetsStep, ATickNeverWaitsForTheSizeScan) {
    const Path a = AddEntry("a", kT0 + 1 * kSecondNs);
    AddEntry("b", kT0 + 2 * kSecondNs);
    AddEntry("c", kT0 + 3 * kSecondNs);
    ArmScheduler(state, false, false);
    // The scan's reads of the folder hang until the test lets them go (a slow network drive);
    // a tick that waited for the scan would hang with them, up to the hook's own limit.
    std::atomic<bool> release{false};
    const std::thread::id testThread = std::this_thread::get_id();
    // Reads of folders made by the scan's thread sleep for up to 5 s (500 × 10 ms) until released.
    // Reads made by the test thread itself pass at once.
    platform.SetHook([&](FakeOp op, const Path&) {
        if (op != FakeOp::ReadFolder || std::this_thread::get_id() == testThread)
            return;
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });

    state.forgets.tickCounter = state.forgets.intervalTicks;
    EXPECT_EQ(RunForgetsStep(state), ForgetsStepResult::Measuring);
    // Every further step returns while the scan still hangs, instead of blocking on it.
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(RunForgetsStep(state), ForgetsStepResult::Measuring);
    EXPECT_TRUE(IsJobBusy(GetJobState(state.forgetsJob))) << "the ticks returned during the scan";
    EXPECT_TRUE(platform.Trashed().empty());

    release = true;
    AwaitJob(state.forgetsJob);
    platform.SetHook({});
    // With the scan released and awaited, the next step takes its result and trashes a, the oldest
    // entry.
    EXPECT_EQ(RunForgetsStep(state), ForgetsStepResult::Deleted);
    EXPECT_THAT(TrashedPaths(), ElementsAre(a));
}

} // namespace
} // namespace orv::test
