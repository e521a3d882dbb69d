// The Twin step tick by tick: its states and pacing, the run by hand only, the first run after
// arming, the two pair lists that disagree, and a pair skipped for its volume name.

#include "twins/TwinFakeFixture.h"

namespace orv::test {
namespace {

using Ticks = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// Keeps each transition's tick and target state in order, so one comparison checks both the states
// and their pacing.
Ticks TicksOf(const DrivenRun& run) {
    Ticks ticks;
    for (const Transition& t : run.transitions)
        ticks.emplace_back(t.tick, t.to);
    return ticks;
}

TEST_F(TwinFakeTest, RunStepsThroughItsStatesEveryOtherTick) {
    platform.AddFile("/e/a.txt", "a");
    platform.AddFile("/y/b.txt", "b");
    AddPair("Docs", "/e", "/y");
    ProgressStub twinProgress(ProgressMode::Twin);
    state.progress = &twinProgress;
    // The Mirror bit is set before the run so the test can show afterwards that the Twin run
    // leaves it set.
    state.busyWord = kBusyMirror;

    // RunNow returns the transitions recorded while the run was driven to its end.
    const DrivenRun run = RunNow();

    // State 8 leaves the counter alone, so the copy run is polled on the very next tick.
    EXPECT_EQ(TicksOf(run), (Ticks{{2, U(TwinRunState::NextPair)},
                                   {4, U(TwinRunState::Sync)},
                                   {6, U(TwinRunState::CopyStart)},
                                   {8, U(TwinRunState::Copy)},
                                   {9, U(TwinRunState::Finishing)},
                                   {11, U(TwinRunState::Idle)}}));
    // The first run copies each way, so both sides end with the union of their files.
    EXPECT_EQ(platform.Tree("/e"), (Tree{"a.txt", "b.txt"}));
    EXPECT_EQ(platform.Tree("/y"), (Tree{"a.txt", "b.txt"}));
    EXPECT_EQ(state.busyWord, kBusyMirror) << "the Mirror bit is not the Twin step's to clear";
    EXPECT_EQ(state.animationWord, 0u);
    EXPECT_EQ(twinProgress.closeRequests, 1);
    EXPECT_TRUE(platform.Exists(ListOf("Docs")));
}

// With an interval of zero, arming leaves the step in ByHandOnly. A thousand timer steps then
// start nothing, and no younger folder appears.
TEST_F(TwinFakeTest, IntervalZeroRunsOnlyByHand) {
    state.twin.intervalHours = 0;
    platform.AddFile("/e/a.txt", "a");
    AddPair("Docs", "/e", "/y");

    ArmTwin(state, false);
    for (int tick = 0; tick < 1000; ++tick)
        TwinTimerStep(state);
    EXPECT_EQ(state.twin.runState, TwinRunState::ByHandOnly);
    EXPECT_FALSE(platform.Exists("/y"));

    // A run by hand keeps the usual pacing, with its first transition on tick 2, and ends back in
    // ByHandOnly rather than Idle.
    const DrivenRun run = RunNow();
    EXPECT_EQ(run.transitions.front().tick, 2u);
    EXPECT_EQ(state.twin.runState, TwinRunState::ByHandOnly);
    EXPECT_EQ(platform.Tree("/y"), Tree{"a.txt"});
}

TEST_F(TwinFakeTest, FirstRunAfterArmingComesOnTick6001) {
    ArmTwin(state, false);
    std::uint32_t tick = 0;
    // Counts the steps until the state leaves Idle; the cap of 20000 ends the loop if it never
    // does.
    while (state.twin.runState == TwinRunState::Idle && tick < 20000) {
        ++tick;
        TwinTimerStep(state);
    }
    EXPECT_EQ(tick, 6001u);
}

TEST_F(TwinFakeTest, ListsThatDisagreeStopTheScheduler) {
    platform.AddFolder("/e");
    // The pair is given two different names, "Docs" and "Other", so the two pair lists disagree.
    AddPair("Docs", "/e", "/y", "Other");

    ArmScheduler(state, false, true);
    // Twenty scheduler ticks are enough to reach the check; the timer stops, one message is
    // posted, and no folder is made.
    for (int tick = 0; tick < 20; ++tick)
        OnTimerTick(state);

    EXPECT_FALSE(state.timerRunning);
    EXPECT_EQ(events.messages, std::vector<AppMessage>{kMsgTwinListsInvalid});
    EXPECT_FALSE(platform.Exists("/y"));
}

TEST_F(TwinFakeTest, PairOnAnotherVolumeIsSkippedWithAReportAndTheNextPairRuns) {
    state.general.volumeCheck = 1;
    platform.AddFile("/e1/a.txt", "a");
    platform.AddFile("/e2/b.txt", "b");
    // Only pair One names a volume, "ELSEWHERE", and volumeCheck is on, so One is skipped while
    // Two still runs in the same run.
    state.twin.pairs = {{"One", {"/e1", "ELSEWHERE"}, "One", {"/y1", ""}},
                        {"Two", {"/e2", ""}, "Two", {"/y2", ""}}};

    RunNow();

    EXPECT_FALSE(platform.Exists("/y1"));
    EXPECT_EQ(platform.Tree("/y2"), Tree{"b.txt"});
    // The report names the elder folder, the side whose volume name did not match.
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(ReportIs(ReportCode::PairVolumeMismatch, "One", "/e1")));
}

TEST_F(TwinFakeTest, HistoryGenerationsArePrunedToTheNewest) {
    platform.AddFile("/e/a.txt", "v0", kT0);
    AddPair("Docs", "/e", "/y");
    RunNow();
    // Each run writes a newer younger copy, which replaces the elder's file and moves the replaced
    // version into a new history generation.
    for (int run = 1; run <= 4; ++run) {
        platform.AddFile("/y/a.txt", "v" + std::to_string(run), kT0 + run * kMinute);
        RunNow();
    }

    // Four replacements made four generations, but only the newest three remain.
    EXPECT_EQ(platform.Tree("/hist"),
              (Tree{"弟0101-0002/", "弟0101-0002/e/", "弟0101-0002/e/a.txt", "弟0101-0003/",
                    "弟0101-0003/e/", "弟0101-0003/e/a.txt", "弟0101-0004/", "弟0101-0004/e/",
                    "弟0101-0004/e/a.txt"}));
    // The newest generation holds v3, the version that v4 replaced.
    EXPECT_EQ(platform.ReadContent("/hist/弟0101-0004/e/a.txt"), "v3");
    EXPECT_EQ(platform.ReadContent("/e/a.txt"), "v4");
}

// A history drive that takes nothing (mounted read-only): the pair only gains what a side
// lacks; the newer file does not replace the older, the deletion is neither carried over nor
// undone, and the list stays as the last full run wrote it.
TEST_F(TwinFakeTest, AReadOnlyHistoryFolderLeavesThePairAdditionsOnly) {
    platform.AddFile("/e/keep.txt", "first", kT0);
    platform.AddFile("/e/gone.txt", "g", kT0);
    AddPair("Docs", "/e", "/y");
    RunNow();
    const auto listBefore = platform.ReadContent(ListOf("Docs"));
    const Tree historyBefore = platform.Tree("/hist");

    platform.AddFile("/e/keep.txt", "second", kT0 + kMinute);
    platform.RemoveTree("/y/gone.txt");
    platform.AddFile("/y/new.txt", "n", kT0);
    platform.FailOn(FakeOp::OpenOutput, Path(), EROFS);
    RunNow();

    // Only additions happen: new.txt reaches the elder side, and gone.txt is neither deleted there
    // nor restored on the younger side.
    EXPECT_EQ(platform.Tree("/e"), (Tree{"gone.txt", "keep.txt", "new.txt"}));
    EXPECT_EQ(platform.Tree("/y"), (Tree{"keep.txt", "new.txt"}));
    // The newer elder keep.txt does not replace the younger copy.
    EXPECT_EQ(platform.ReadContent("/y/keep.txt"), "first");
    EXPECT_EQ(platform.ReadContent(ListOf("Docs")), listBefore);
    EXPECT_EQ(platform.Tree("/hist"), historyBefore);
    // The failure is reported exactly once, naming the history folder and the EROFS error.
    ASSERT_EQ(events.reports.size(), 1u);
    EXPECT_EQ(events.reports[0].code, ReportCode::PairHistoryUnavailable);
    EXPECT_EQ(events.reports[0].path, "/hist");
    EXPECT_EQ(events.reports[0].error, EROFS);
}

} // namespace
} // namespace orv::test
