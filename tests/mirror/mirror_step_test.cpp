// The Mirror step tick by tick on the fake platform: its states and pacing, the first run after
// arming, the missing Mirror folder, the volume-name check, shadow generations, and the guards
// on sources and on what a finished job leaves on disk.

#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "filesvc/PathUtil.h"
#include "mirror/MirrorEngine.h"
#include "sync/EngineTestSupport.h"
#include "sync/HoldStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::test {
namespace {

using Tree = std::vector<std::string>;

// Each test starts from a fake platform with the data home at /data, an empty Mirror folder /m,
// shadow copies on and three generations kept; sources are set per test.
class MirrorStepTest : public ::testing::Test {
protected:
    MirrorStepTest() {
        platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
        platform.AddFolder("/m");
        state.mirror.enabled = 1;
        state.mirror.intervalHours = 1;
        state.mirror.folder = "/m";
        state.mirror.shadowOn = 1;
        state.mirror.keepCount = 3;
    }

    // Entries as stored: "name;path".
    void SetSources(const std::vector<std::string>& entries) {
        state.mirror.sources.clear();
        // Each entry is taken by value so TakeField can strip the name off it; the rest is the
        // path, e.g. "A;/src/a" gives A and /src/a, and "Empty;" gives an empty path.
        for (std::string entry : entries) {
            MirrorSource source;
            source.name = TakeField(entry);
            source.path = entry;
            state.mirror.sources.push_back(source);
        }
    }

    // Arms the step so a run starts at once, then drives it to the end, returning its ticks and
    // state changes for the test to check.
    DrivenRun RunNow() {
        ArmMirror(state, true);
        return DriveRun(state, MirrorTimerStep, state.mirror.runState, state.mirrorJob);
    }

    FakePlatform platform;
    EventRecorder events;
    AppState state{platform, events};
};

TEST_F(MirrorStepTest, RunStepsEveryOtherTickThroughItsStates) {
    platform.AddFile("/src/a/1.txt", "1");
    platform.AddFile("/src/b/2.txt", "2");
    SetSources({"A;/src/a", "B;/src/b"});
    ProgressStub mirrorProgress(ProgressMode::Mirror);
    state.progress = &mirrorProgress;
    // A busy bit that belongs to another step is set beforehand, to check the Mirror step leaves
    // it alone.
    state.animationWord = kBusyTwin;

    ArmMirror(state, true);
    std::uint32_t busyDuringRun = 0;
    DrivenRun run;
    // Stops once the run has gone back to Idle after it began, or after 100 ticks if it never
    // does.
    while (run.ticks < 100 && !(run.ticks > 2 && state.mirror.runState == MirrorRunState::Idle)) {
        const std::uint32_t before = U(state.mirror.runState);
        ++run.ticks;
        ASSERT_EQ(MirrorTimerStep(state), 1);
        // Waits for any background job before the next tick, so each state change lands on a fixed
        // tick.
        AwaitJob(state.mirrorJob);
        // Collects every busy bit raised while the run goes, masked to the bits being animated.
        busyDuringRun |= state.busyWord & state.animationWord;
        if (U(state.mirror.runState) != before)
            run.transitions.push_back({run.ticks, U(state.mirror.runState)});
    }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> seen;
    for (const Transition& t : run.transitions)
        seen.emplace_back(t.tick, t.to);
    using S = MirrorRunState;
    // One state change every second tick: NextSource then WaitJob for each of the two sources,
    // then Finishing, and back to Idle on tick 12.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{2, U(S::NextSource)},
                                                                          {4, U(S::WaitJob)},
                                                                          {6, U(S::NextSource)},
                                                                          {8, U(S::WaitJob)},
                                                                          {10, U(S::Finishing)},
                                                                          {12, U(S::Idle)}}));
    // Only the Mirror bit was raised during the run, and it is cleared at the end.
    EXPECT_EQ(busyDuringRun, kBusyMirror);
    EXPECT_EQ(state.busyWord, 0u);
    EXPECT_EQ(state.animationWord, kBusyTwin) << "the Twin bit is not the Mirror step's to clear";
    // The progress display is asked to close exactly once, when the run ends.
    EXPECT_EQ(mirrorProgress.closeRequests, 1);
    EXPECT_EQ(platform.Tree("/m/移身"), (Tree{"a/", "a/1.txt", "b/", "b/2.txt"}));
}

TEST_F(MirrorStepTest, EmptySourceListStillPrunesTheShadowRoot) {
    // Five generations, each a minute newer than the one before.
    for (int i = 0; i < 5; ++i)
        platform.AddFolder("/m/影身/影0101-000" + std::to_string(i), kT0 + i * kMinute);

    const DrivenRun run = RunNow();

    // With no source there is no job to wait for, so the run goes straight from NextSource to
    // Finishing.
    EXPECT_EQ(StatesOf(run),
              (std::vector<std::uint32_t>{U(MirrorRunState::NextSource),
                                          U(MirrorRunState::Finishing), U(MirrorRunState::Idle)}));
    // Three kept, so the two oldest generations go even though the run copied nothing.
    EXPECT_EQ(platform.Tree("/m/影身"), (Tree{"影0101-0002/", "影0101-0003/", "影0101-0004/"}));
}

TEST_F(MirrorStepTest, FirstRunAfterArmingComesOnTick3001) {
    // Armed without the immediate start, the first run waits for counted ticks; the test pins it
    // to tick 3001.
    ArmMirror(state, false);
    std::uint32_t tick = 0;
    while (state.mirror.runState == MirrorRunState::Idle && tick < 10000) {
        ++tick;
        MirrorTimerStep(state);
    }
    EXPECT_EQ(tick, 3001u);
}

TEST_F(MirrorStepTest, MissingMirrorFolderPostsOnceAndStopsTheScheduler) {
    platform.RemoveTree("/m");
    ProgressStub mirrorProgress(ProgressMode::Mirror);
    state.progress = &mirrorProgress;

    // Drives the whole scheduler rather than the Mirror step alone, for twenty ticks.
    ArmScheduler(state, true, false);
    for (int tick = 0; tick < 20; ++tick)
        OnTimerTick(state);

    // Twenty ticks yet one message: the timer stops after the first, so the missing folder is not
    // posted again.
    EXPECT_FALSE(state.timerRunning);
    EXPECT_EQ(events.messages, std::vector<AppMessage>{kMsgMirrorFolderMissing});
    EXPECT_EQ(mirrorProgress.closeRequests, 1);
    EXPECT_EQ(state.busyWord, 0u);
}

TEST_F(MirrorStepTest, OtherVolumeNameDefersTheRunByOneInterval) {
    platform.AddFile("/src/a/1.txt", "1");
    SetSources({"A;/src/a"});
    // With the check on, a Mirror folder whose volume is not named BACKUP is not used.
    state.general.volumeCheck = 1;
    state.mirror.volumeName = "BACKUP";

    ArmMirror(state, true);
    MirrorTimerStep(state);
    // By now the failed check has set the tick counter back to zero instead of starting a run.
    MirrorTimerStep(state);
    EXPECT_EQ(state.mirror.tickCounter, 0u);
    // A full interval of steps brings the counter up to the interval but not past it, so there is
    // no check yet.
    for (std::uint32_t i = 0; i < state.mirror.intervalTicks; ++i)
        MirrorTimerStep(state);
    EXPECT_EQ(state.mirror.tickCounter, state.mirror.intervalTicks) << "not due yet";
    // One more step makes the run due; the check fails again and resets the counter.
    MirrorTimerStep(state);
    EXPECT_EQ(state.mirror.tickCounter, 0u) << "checked again, one interval later";

    EXPECT_EQ(state.mirror.runState, MirrorRunState::Idle);
    // No run took place, so the copy root was never made.
    EXPECT_FALSE(platform.Exists("/m/移身"));
}

// A source that is not there (a drive not plugged in), or is a file, is skipped by name; its
// copy stays, and the other sources run.
TEST_F(MirrorStepTest, MissingSourceIsSkippedAndNamed) {
    platform.AddFile("/src/a/1.txt", "1");
    platform.AddFile("/src/file", "f");
    platform.AddFile("/m/移身/gone/kept.txt", "k");
    // One missing source, one good one and one that is a file; the good one runs though it is not
    // first.
    SetSources({"Gone;/src/gone", "A;/src/a", "F;/src/file"});

    RunNow();

    // The missing source's earlier copy is kept, and the file source gets no copy.
    EXPECT_EQ(platform.Tree("/m/移身"), (Tree{"a/", "a/1.txt", "gone/", "gone/kept.txt"}));
    EXPECT_TRUE(events.messages.empty());
    // Skipped sources raise one report each, in the order of the source list, and no message.
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(ReportIs(ReportCode::SourceMissing, "Gone", "/src/gone"),
                                       ReportIs(ReportCode::SourceMissing, "F", "/src/file")));
    // The error kept with each report tells the two cases apart.
    EXPECT_EQ(events.reports[0].error, ENOENT);
    EXPECT_EQ(events.reports[1].error, ENOTDIR);
}

TEST_F(MirrorStepTest, ShadowGenerationsKeepWhatRunsDisplacedPrunedToTheNewest) {
    // Run stamps are taken in local time, here nine hours ahead of UTC.
    platform.SetUtcOffset(9 * 3600);
    platform.AddFile("/src/a/doc.txt", "v0", kT0);
    platform.AddFile("/src/a/old.txt", "old", kT0);
    SetSources({"A;/src/a"});
    RunNow();
    EXPECT_EQ(platform.Tree("/m/移身/a"), (Tree{"doc.txt", "old.txt"}));

    // Four more runs, each a minute later with new content; the first also removes old.txt, so it
    // displaces both files.
    for (int run = 1; run <= 4; ++run) {
        platform.Advance(kMinute);
        platform.AddFile("/src/a/doc.txt", "v" + std::to_string(run), kT0 + run * kMinute);
        if (run == 1)
            platform.RemoveTree("/src/a/old.txt");
        RunNow();
    }

    EXPECT_EQ(platform.ReadContent("/m/移身/a/doc.txt"), "v4");
    EXPECT_FALSE(platform.Exists("/m/移身/a/old.txt"));
    // Run stamps in local time of the run's own offset; the first displacing run is pruned.
    EXPECT_EQ(platform.Tree("/m/影身"),
              (Tree{"影0101-0902/", "影0101-0902/a/", "影0101-0902/a/doc.txt", "影0101-0903/",
                    "影0101-0903/a/", "影0101-0903/a/doc.txt", "影0101-0904/", "影0101-0904/a/",
                    "影0101-0904/a/doc.txt"}));
    // Each generation holds the version its run replaced, so the fourth run's holds v3.
    EXPECT_EQ(platform.ReadContent("/m/影身/影0101-0904/a/doc.txt"), "v3");
}

TEST_F(MirrorStepTest, ShadowCopiesOffDeleteWhatIsDisplaced) {
    // With shadow copies off, whatever a run displaces is deleted instead of kept.
    state.mirror.shadowOn = 0;
    platform.AddFile("/src/a/doc.txt", "v1", kT0 + kMinute);
    platform.AddFile("/m/移身/a/doc.txt", "v0", kT0);
    platform.AddFile("/m/移身/a/removed.txt", "r", kT0);
    SetSources({"A;/src/a"});

    RunNow();

    // There is no shadow folder at all, and removed.txt is gone with the old doc.txt.
    EXPECT_EQ(platform.Tree("/m"), (Tree{"移身/", "移身/a/", "移身/a/doc.txt"}));
    EXPECT_EQ(platform.ReadContent("/m/移身/a/doc.txt"), "v1");
}

TEST_F(MirrorStepTest, SourcesNeverShareOrSwallowAMirrorCopy) {
    platform.AddFile("/x/docs/x-only.txt", "x");
    platform.AddFile("/y/docs/y-only.txt", "y");
    platform.AddFile("/z/good/g.txt", "g");
    platform.AddFile("/m/移身/inner/i.txt", "i");
    // Root has no leaf to name a copy; First and Second both end in docs, the trailing slash
    // changing nothing, and only First keeps it; Inside lies in the copy root; Relative is not
    // absolute; Empty is dropped without a report.
    SetSources({"Root;/", "First;/x/docs", "Second;/y/docs/", "Inside;/m/移身/inner",
                "Relative;rel/path", "Empty;", "Good;/z/good"});

    RunNow();

    // The folder Inside pointed at keeps what it had, since that source is refused rather than
    // run.
    EXPECT_EQ(platform.Tree("/m/移身"),
              (Tree{"docs/", "docs/x-only.txt", "good/", "good/g.txt", "inner/", "inner/i.txt"}));
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(
                    ReportIs(ReportCode::SourceWithoutFolderName, "Root", "/"),
                    ReportIs(ReportCode::SourceCopyFolderTaken, "Second", "/y/docs/"),
                    ReportIs(ReportCode::SourceInsideMirrorFolder, "Inside", "/m/移身/inner"),
                    ReportIs(ReportCode::SourceNotAbsolute, "Relative", "rel/path")));
}

TEST_F(MirrorStepTest, EmptySourceKeepsItsMirrorCopy) {
    platform.AddFolder("/src/a");
    platform.AddFile("/m/移身/a/precious.txt", "p");
    SetSources({"A;/src/a"});

    RunNow();

    // An empty source folder does not empty its copy, and nothing goes to the shadow folder.
    EXPECT_EQ(platform.Tree("/m/移身/a"), Tree{"precious.txt"});
    EXPECT_FALSE(platform.Exists("/m/影身"));
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(ReportIs(ReportCode::SourceEmptyCopyKept, "A", "/src/a")));
}

TEST_F(MirrorStepTest, WrittenFilesystemIsSyncedBeforeTheJobReportsFinished) {
    platform.AddFile("/src/a/1.txt", "1");
    SetSources({"A;/src/a"});
    std::vector<std::uint32_t> flagsAtSync;
    // Records the job's state each time the filesystem is synced.
    platform.SetHook([&](FakeOp op, const Path&) {
        if (op == FakeOp::SyncFilesystem)
            flagsAtSync.push_back(GetJobState(state.mirrorJob));
    });

    RunNow();

    ASSERT_FALSE(flagsAtSync.empty());
    // No sync came after the job had reported itself finished.
    for (std::uint32_t flags : flagsAtSync)
        EXPECT_EQ(flags & kJobFinished, 0u);
    // At least one sync was aimed at the Mirror folder's filesystem.
    EXPECT_GT(platform.SyncCount("/m"), 0);
}

TEST_F(MirrorStepTest, UnusableLayoutNamesCopyNothing) {
    platform.AddFile("/src/a/1.txt", "1");
    SetSources({"A;/src/a"});
    // A copy folder name that would reach outside the Mirror folder.
    state.mirror.copyName = "../escape";

    RunNow();

    // Nothing is created anywhere, not even the copy root under /m.
    EXPECT_EQ(platform.Tree("/"), (Tree{"m/", "src/", "src/a/", "src/a/1.txt"}));
    // The report has no source name and names the Mirror folder.
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(ReportIs(ReportCode::MirrorLayoutUnusable, "", "/m")));
}

// A shadow folder that takes nothing (a read-only drive): the copy gains what it lacks, and
// keeps both its older file and the one its source no longer has.
TEST_F(MirrorStepTest, AReadOnlyShadowFolderLeavesTheSourceAdditionsOnly) {
    platform.AddFolder("/m/影身");
    platform.AddFile("/src/a.txt", "new", kT0 + kMinute);
    platform.AddFile("/src/added.txt", "added", kT0);
    platform.AddFile("/m/移身/src/a.txt", "old", kT0);
    platform.AddFile("/m/移身/src/extra.txt", "extra", kT0);
    SetSources({"Docs;/src"});
    // Writes fail with EROFS, as on a read-only drive.
    platform.FailOn(FakeOp::OpenOutput, Path(), EROFS);

    RunNow();

    // added.txt arrives, while extra.txt and the older a.txt stay.
    EXPECT_EQ(platform.Tree("/m/移身/src"), (Tree{"a.txt", "added.txt", "extra.txt"}));
    EXPECT_EQ(platform.ReadContent("/m/移身/src/a.txt"), "old");
    // The shadow root exists but stays empty.
    EXPECT_EQ(platform.Tree("/m/影身"), Tree{});
    ASSERT_EQ(events.reports.size(), 1u);
    EXPECT_EQ(events.reports[0].code, ReportCode::SourceShadowUnavailable);
    EXPECT_EQ(events.reports[0].path, "/m/影身");
    // The report carries the error the write met.
    EXPECT_EQ(events.reports[0].error, EROFS);
}

TEST_F(MirrorStepTest, ARemovalPastTheGuardWaitsWhileNewFilesStillGoAcross) {
    // Twenty files in one folder, all copied by the first run.
    for (int i = 1; i <= 20; ++i)
        platform.AddFile("/src/d/f" + std::to_string(i) + ".txt", "x");
    SetSources({"D;/src"});
    RunNow();
    platform.Advance(kMinute);
    // Twelve of the twenty go, enough to trip the guard, and one new file appears.
    for (int i = 1; i <= 12; ++i)
        platform.RemoveTree("/src/d/f" + std::to_string(i) + ".txt");
    platform.AddFile("/src/new.txt", "n");
    RunNow();

    EXPECT_TRUE(platform.Exists("/m/移身/src/new.txt"));
    EXPECT_TRUE(platform.Exists("/m/移身/src/d/f1.txt")) << "the removal waits";
    // One stored hold, listing all twelve removals.
    ASSERT_EQ(LoadHolds(platform).size(), 1u);
    EXPECT_EQ(LoadHolds(platform)[0].entries.size(), 12u);
    EXPECT_EQ(CountOf(events.reports, ReportCode::SourceRemovalsHeld), 1);

    platform.Advance(kMinute);
    // The user confirms the held removals for this source.
    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Mirror, "/src", HoldDecision::Confirm), 0);
    RunNow();
    // The confirmed run carries out the twelve removals, leaving eight files.
    EXPECT_EQ(platform.Tree("/m/移身/src/d").size(), 8u);
    EXPECT_TRUE(LoadHolds(platform).empty());
    bool shadowed = false;
    // Removed files go to the shadow generations like any other displaced entry.
    for (const std::string& entry : platform.Tree("/m/影身"))
        shadowed = shadowed || entry.ends_with("/src/d/f1.txt");
    EXPECT_TRUE(shadowed) << "removed into the shadow copies";
}

// --- a source found elsewhere than at its last run ------------------------------------------

// A source reached through a link that now points elsewhere is not the folder its mirror copy
// was made of: nothing is copied or removed until the user confirms it, and the confirming run
// only adds.
TEST_F(MirrorStepTest, ASourceFoundElsewhereGivesNothingUntilConfirmed) {
    platform.AddFile("/s1/a.txt", "a", kT0);
    platform.AddFile("/s1/b.txt", "b", kT0);
    // The source is reached through the link /ls, which first points at /s1.
    platform.AddSymlink("/ls", "s1");
    SetSources({"L;/ls"});
    RunNow();
    ASSERT_EQ(platform.Tree("/m/移身/ls"), (Tree{"a.txt", "b.txt"}));

    platform.RemoveFile("/ls");
    // Retargeted to /s2, so the same source path now names another folder.
    platform.AddSymlink("/ls", "s2");
    platform.AddFile("/s2/other.txt", "o", kT0);
    // Two runs in a row leave the copy alone and report the move, naming the folder the link now
    // resolves to.
    for (int run = 0; run < 2; ++run) {
        platform.Advance(kMinute);
        events.reports.clear();
        RunNow();
        EXPECT_EQ(platform.Tree("/m/移身/ls"), (Tree{"a.txt", "b.txt"})) << "run " << run;
        EXPECT_FALSE(platform.Exists("/m/影身"));
        EXPECT_THAT(events.reports,
                    ::testing::ElementsAre(ReportIs(ReportCode::SourceMoved, "L", "/s2")));
    }
    ASSERT_EQ(LoadHolds(platform).size(), 1u);
    // The hold keeps the folder the copy was made of.
    EXPECT_EQ(LoadHolds(platform)[0].movedFrom, "/s1");

    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Mirror, "/ls", HoldDecision::Confirm), 0);
    platform.Advance(kMinute);
    RunNow();
    // The confirming run adds other.txt but keeps a.txt and b.txt.
    EXPECT_EQ(platform.Tree("/m/移身/ls"), (Tree{"a.txt", "b.txt", "other.txt"}))
        << "the confirming run only adds";
    EXPECT_TRUE(LoadHolds(platform).empty());

    platform.Advance(kMinute);
    RunNow();
    // The run after that mirrors /s2 in full, removing the files it lacks.
    EXPECT_EQ(platform.Tree("/m/移身/ls"), Tree{"other.txt"}) << "then it is mirrored as usual";
}

TEST_F(MirrorStepTest, ConfirmingASourceThatIsAnEmptyStandInIsRefused) {
    platform.AddFile("/s1/a.txt", "a", kT0);
    platform.AddSymlink("/ls", "s1");
    SetSources({"L;/ls"});
    RunNow();
    platform.RemoveFile("/ls");
    platform.AddSymlink("/ls", "s3");
    // The link's new target is an empty folder.
    platform.AddFolder("/s3");
    platform.Advance(kMinute);
    RunNow();
    // The user confirms, yet the next run does not accept the empty folder as the source's new
    // place.
    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Mirror, "/ls", HoldDecision::Confirm), 0);
    events.reports.clear();
    platform.Advance(kMinute);
    RunNow();

    EXPECT_EQ(platform.Tree("/m/移身/ls"), Tree{"a.txt"});
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(ReportIs(ReportCode::SourceMovedEmpty, "L", "/s3")));
    EXPECT_EQ(LoadHolds(platform).size(), 1u) << "still held";
}

// A source drive that is not mounted leaves its empty mount folder on the filesystem beneath,
// labelled or not: the source waits, its mirror copy untouched, and goes on once it is back.
class MirrorSourceUnmountedTest : public MirrorStepTest,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(MirrorSourceUnmountedTest, TheMirrorCopyIsKeptAndTheSourceWaits) {
    // The volume's label comes from the parameter; an empty string means no label.
    const FakeVolume stick{.label = GetParam()};
    platform.AddMount("/usb", stick);
    platform.AddFile("/usb/a.txt", "a", kT0);
    platform.AddFile("/usb/d/b.txt", "b", kT0);
    SetSources({"U;/usb"});
    RunNow();
    const Tree copy = platform.Tree("/m/移身/usb");
    // a.txt, d/ and d/b.txt.
    ASSERT_EQ(copy.size(), 3u);

    // Unmounted, /usb is left as an empty folder on the filesystem beneath.
    platform.Unmount("/usb");
    platform.Advance(kMinute);
    events.reports.clear();
    RunNow();
    // The copy is untouched, nothing is shadowed, and the source is reported as moved.
    EXPECT_EQ(platform.Tree("/m/移身/usb"), copy);
    EXPECT_FALSE(platform.Exists("/m/影身"));
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(ReportIs(ReportCode::SourceMoved, "U", "/usb")));

    platform.AddMount("/usb", stick);
    // Files are added again after remounting, but d/b.txt is not, so the copy loses it.
    platform.AddFile("/usb/a.txt", "a", kT0);
    platform.AddFile("/usb/new.txt", "n", kT0);
    platform.Advance(kMinute);
    events.reports.clear();
    RunNow();
    EXPECT_EQ(platform.Tree("/m/移身/usb"), (Tree{"a.txt", "new.txt"}));
    // The hold from the unmounted run is cleared once the same volume is back.
    EXPECT_THAT(events.reports, ::testing::Contains(ReportIs(ReportCode::HoldCleared, "U")));
    EXPECT_TRUE(LoadHolds(platform).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrorSourceUnmountedTest, ::testing::Values("", "STICK"),
                         [](const auto& info) {
                             // An empty label names the case Unlabelled, any other label Labelled.
                             return std::string(*info.param ? "Labelled" : "Unlabelled");
                         });

// --- a folder that became a file, or the reverse -----------------------------------------------

struct KindSwapCase {
    const char* name;
    // Whether shadow copies are on for the case.
    bool shadows;
    // True when a folder is replaced by a file of the same name, false for the reverse.
    bool folderBecomesFile;
};

void PrintTo(const KindSwapCase& c, std::ostream* os) {
    *os << c.name;
}

class MirrorKindSwapTest : public MirrorStepTest,
                           public ::testing::WithParamInterface<KindSwapCase> {};

TEST_P(MirrorKindSwapTest, TheMirrorCopyFollowsInOneRun) {
    const KindSwapCase& c = GetParam();
    state.mirror.shadowOn = c.shadows;
    platform.AddFile("/src/keep.txt", "k", kT0);
    if (c.folderBecomesFile)
        platform.AddFile("/src/x/inner.txt", "old inner", kT0);
    else
        platform.AddFile("/src/x", "old file", kT0);
    SetSources({"S;/src"});
    RunNow();

    // The old entry goes and one of the other kind takes its name, a minute newer.
    platform.RemoveTree("/src/x");
    if (c.folderBecomesFile)
        platform.AddFile("/src/x", "new file", kT0 + kMinute);
    else
        platform.AddFile("/src/x/inner.txt", "new inner", kT0 + kMinute);
    platform.Advance(kMinute);
    events.reports.clear();
    RunNow();

    // One run is enough for the copy to match the source again.
    EXPECT_EQ(platform.Tree("/m/移身/src"), platform.Tree("/src"));
    EXPECT_EQ(
        platform.ReadContent(c.folderBecomesFile ? "/m/移身/src/x" : "/m/移身/src/x/inner.txt"),
        c.folderBecomesFile ? "new file" : "new inner");
    EXPECT_TRUE(events.reports.empty());
    const std::string old = c.folderBecomesFile ? "/src/x/inner.txt" : "/src/x";
    // With shadows on, the entry the change displaced is found in a generation with its old
    // content.
    if (c.shadows) {
        std::string shadowed;
        for (const std::string& entry : platform.Tree("/m/影身"))
            if (entry.ends_with(old))
                shadowed = entry;
        ASSERT_FALSE(shadowed.empty()) << "the old entry is kept in the shadow copies";
        EXPECT_EQ(platform.ReadContent("/m/影身/" + shadowed),
                  c.folderBecomesFile ? "old inner" : "old file");
    } else {
        EXPECT_FALSE(platform.Exists("/m/影身"));
    }

    // Settled: the next run finds nothing to do.
    const Tree settled = platform.Tree("/m");
    platform.Advance(kMinute);
    RunNow();
    // A settled copy is left exactly as it was, with no reports.
    EXPECT_EQ(platform.Tree("/m"), settled);
    EXPECT_TRUE(events.reports.empty());
}

// Each combination of shadows on or off and the direction of the change.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorKindSwapTest,
    ::testing::Values(KindSwapCase{"FolderBecomesFileWithShadows", true, true},
                      KindSwapCase{"FolderBecomesFileWithoutShadows", false, true},
                      KindSwapCase{"FileBecomesFolderWithShadows", true, false},
                      KindSwapCase{"FileBecomesFolderWithoutShadows", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::test
