// The scheduler tick by tick: what arming sets, on which tick each feature first acts, what a
// step returning 0 does, how the jobs are stopped, and the tray icon's frames.

#include "app/AppState.h"
#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "filesvc/WorkerJob.h"
#include "forgets/RecordingEvents.h"
#include "platform/fake/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest() {
        platform.AddFolder("/forgets");
        platform.AddFolder("/mirror");
        platform.AddFolder("/history");
        state.forgets.folder = "/forgets";
        state.mirror.folder = "/mirror";
        state.twin.folder = "/history";
    }

    FakePlatform platform;
    RecordingEvents events;
    // AppState is declared after platform and events, and members are built in declaration order,
    // so both exist before AppState takes them.
    AppState state{platform, events};
};

// Starts a worker that runs until it is asked to stop.
void StartUntilCancelled(Platform& platform, WorkerJob& job) {
    // The first callback does nothing. The second is the worker body, and it only returns once
    // kJobCancel is set. The job therefore stays busy until someone cancels it, which lets the
    // stop tests tell a cancelled-and-awaited job from one left running.
    ASSERT_TRUE(StartJob(
        platform, job, [](WorkerJob&) {},
        [](WorkerJob& j) {
            RunWorker(j, kJobBegan, [](WorkerJob& w) {
                // It spins with yield, not a sleep, so the cancel bit is seen promptly.
                while ((GetJobState(w) & kJobCancel) == 0)
                    std::this_thread::yield();
            });
        }));
}

TEST(ArmingValues, ForgetsIntervalTicksForEachChoice) {
    // Choices 0 to 3 each have their own count. Any other choice, including 4, 7 and the largest
    // value, falls back to 600, the same as choice 1. At ten ticks per second (choice 0 is the "10
    // s" case below), 600 ticks is one minute.
    const std::pair<std::uint32_t, std::uint32_t> table[] = {
        {0, 100}, {1, 600}, {2, 6000}, {3, 36000}, {4, 600}, {7, 600}, {0xFFFFFFFF, 600}};
    for (const auto& [choice, ticks] : table)
        EXPECT_EQ(ForgetsIntervalTicks(choice), ticks) << "choice " << choice;
}

TEST(ArmingValues, RetentionSpansAndCapacityThresholds) {
    // With the second argument 1 the count is days: 14 × 86,400 s × 10,000,000 per second gives
    // 12,096,000,000,000. With 0 each unit is 30 days, so 2 gives 51,840,000,000,000, which is why
    // 60 days equals 2 units.
    EXPECT_EQ(ForgetsRetentionSpan(14, 1), 12096000000000u);
    EXPECT_EQ(ForgetsRetentionSpan(2, 0), 51840000000000u);
    EXPECT_EQ(ForgetsRetentionSpan(60, 1), ForgetsRetentionSpan(2, 0));
    // No count, or a negative one: no span, so nothing expires on an undefined rule.
    EXPECT_EQ(ForgetsRetentionSpan(0, 1), 0u);
    EXPECT_EQ(ForgetsRetentionSpan(0xFFFFFFFF, 1), 0u);

    // 20 percent of 500,000,000,000 is 100,000,000,000.
    EXPECT_EQ(ForgetsCapacityThreshold(20, 500000000000), 100000000000u);
    // 33 × 1001 = 33,033, and dividing by 100 gives 330.
    EXPECT_EQ(ForgetsCapacityThreshold(33, 1001), 330u); // the division truncates
    // Four fifths of 2^64−1 is exactly 14,757,395,258,967,641,292, which is 0xCCCCCCCCCCCCCCCC.
    // The product 80 × (2^64−1) does not fit in 64 bits, and dividing first would give
    // 14,757,395,258,967,641,280. Only a product carried wider than 64 bits gives the expected
    // value.
    EXPECT_EQ(ForgetsCapacityThreshold(80, 0xFFFFFFFFFFFFFFFF), 0xCCCCCCCCCCCCCCCCu);
    EXPECT_EQ(ForgetsCapacityThreshold(0, 1000), 0u);
    // A percentage with the top bit set gives 0, the same as 0 percent.
    EXPECT_EQ(ForgetsCapacityThreshold(0x80000000, 1000), 0u);
}

// Every feature is switched on with odd starting values. The test then checks each field arming
// writes, and that the fields arming does not own keep their values.
TEST_F(SchedulerTest, ArmingSetsTheRunStateOfEachFeatureThatIsOn) {
    platform.SetDiskSpace("/", DiskSpace{500000000000, 1, 1});
    state.forgets.enabled = 1;
    state.forgets.intervalChoice = 7;
    state.forgets.retentionPeriod = 2;
    state.forgets.periodInDays = 0;
    state.forgets.tickCounter = 55;
    state.mirror.enabled = 1;
    state.twin.enabled = 1;
    state.busyWord = kBusyMirror;
    state.animationWord = kBusyTwin;
    // Moving the clock by 42 ns makes the expected next age check differ from the default time.
    platform.SetNow(FakePlatform::kDefaultNowNs + 42);

    ArmScheduler(state, false, false);
    EXPECT_TRUE(state.timerRunning);
    // Choice 7 is out of range, so it falls back to 600 ticks.
    EXPECT_EQ(state.forgets.intervalTicks, 600u);
    // The drive's size is the steps' to read, from wherever the folder is then.
    EXPECT_FALSE(state.forgets.capacityKnown);
    EXPECT_FALSE(state.forgets.capacityDevice.has_value());
    // The counter set to 55 beforehand is reset, so the first Forgets run comes a full interval
    // after arming.
    EXPECT_EQ(state.forgets.tickCounter, 0u);
    EXPECT_EQ(state.forgets.retentionSpan, 51840000000000u);
    // The next age check is set to the current time, not to a time in the future.
    EXPECT_EQ(state.forgets.nextAgeCheckNs, FakePlatform::kDefaultNowNs + 42);
    EXPECT_EQ(state.mirror.intervalTicks, 6u * 36000);
    // Without a run-now request the counter starts 3,000 ticks short of the interval. The first
    // Mirror run therefore comes 3,000 ticks after arming instead of six hours later.
    EXPECT_EQ(state.mirror.tickCounter, 6u * 36000 - 3000);
    EXPECT_EQ(state.mirror.runState, MirrorRunState::Idle);
    // The Twin period is one tick longer than its hours, and its counter starts 6,000 ticks short,
    // so Twin's first run waits twice as long as Mirror's.
    EXPECT_EQ(state.twin.periodTicks, 6u * 36000 + 1);
    EXPECT_EQ(state.twin.tickCounter, 6u * 36000 + 1 - 6000);
    EXPECT_EQ(state.twin.runState, TwinRunState::Idle);
    // Arming leaves the words alone.
    EXPECT_EQ(state.busyWord, kBusyMirror);
    EXPECT_EQ(state.animationWord, kBusyTwin);

    // With both run-now flags the counters start one tick short of their interval or period, so
    // both features act on the second tick.
    ArmScheduler(state, true, true);
    EXPECT_EQ(state.mirror.tickCounter, 6u * 36000 - 1);
    EXPECT_EQ(state.twin.tickCounter, 6u * 36000);
}

// Zero hours makes Twin by-hand only, and arming leaves a feature that is off untouched.
TEST_F(SchedulerTest, TwinByHandOnlyAndFeaturesThatAreOff) {
    state.twin.enabled = 1;
    state.twin.intervalHours = 0;
    state.mirror.enabled = 0;
    state.mirror.runState = MirrorRunState::WaitJob;
    state.mirror.tickCounter = 17;

    ArmScheduler(state, false, false);
    // Zero hours gives a period of 1 tick and a counter of 0, and without a run-now request Twin
    // is marked ByHandOnly.
    EXPECT_EQ(state.twin.periodTicks, 1u);
    EXPECT_EQ(state.twin.tickCounter, 0u);
    EXPECT_EQ(state.twin.runState, TwinRunState::ByHandOnly);
    // A run-now request moves the by-hand Twin to Idle; the delay table shows it then acting on
    // tick 2.
    ArmScheduler(state, false, true);
    EXPECT_EQ(state.twin.runState, TwinRunState::Idle);
    // A feature that is off keeps what it had.
    EXPECT_EQ(state.mirror.runState, MirrorRunState::WaitJob);
    EXPECT_EQ(state.mirror.tickCounter, 17u);
}

// The tick on which a feature first acts after arming, counted through the scheduler's own
// tick: the Forgets step acting resets its counter, the Mirror and Twin steps acting move their
// run state off idle.
enum class Feature { Forgets, Mirror, Twin };
// One row of the delay table: the feature to enable, its setting, whether arming asks for an
// immediate run, and the first tick on which it should act, searched up to limit ticks.
struct DelayCase {
    const char* name;
    Feature feature;
    std::uint32_t setting; // Forgets: interval choice; Mirror, Twin: hours
    bool runNow;
    std::optional<std::uint32_t> firstTick; // nothing: never within `limit`
    std::uint32_t limit;
};

// Reports whether the feature has started work since arming. For Forgets, either a counter back at
// 0 or a scan under way counts as acting.
bool Acted(const AppState& state, Feature feature) {
    switch (feature) {
    case Feature::Forgets:
        return state.forgets.tickCounter == 0 || state.forgets.scanning;
    case Feature::Mirror:
        return state.mirror.runState != MirrorRunState::Idle;
    case Feature::Twin:
        // ByHandOnly counts as not started, so a by-hand Twin that never leaves it never acts.
        return state.twin.runState != TwinRunState::Idle &&
               state.twin.runState != TwinRunState::ByHandOnly;
    }
    return false;
}

TEST(ResultingDelays, FirstActionAfterArming) {
    // Forgets acts one tick after its interval count (100 gives 101). Run-now cases act on tick 2.
    // Mirror and Twin without run-now act on ticks 3,001 and 6,001 whatever their hours, because
    // arming places their counters that far before due.
    const DelayCase cases[] = {
        {"Forgets 10 s", Feature::Forgets, 0, false, 101, 200},
        {"Forgets 1 min", Feature::Forgets, 1, false, 601, 700},
        {"Forgets 10 min", Feature::Forgets, 2, false, 6001, 6100},
        {"Forgets 1 h", Feature::Forgets, 3, false, 36001, 36100},
        {"Forgets choice 7", Feature::Forgets, 7, false, 601, 700},
        {"Mirror due at once", Feature::Mirror, 1, true, 2, 10},
        {"Mirror after arming", Feature::Mirror, 1, false, 3001, 3100},
        {"Twin due at once", Feature::Twin, 1, true, 2, 10},
        {"Twin after arming", Feature::Twin, 1, false, 6001, 6100},
        {"Twin 24 h after arming", Feature::Twin, 24, false, 6001, 6100},
        {"Twin by hand, run requested", Feature::Twin, 0, true, 2, 10},
        {"Twin by hand, no request", Feature::Twin, 0, false, std::nullopt, 80000},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh platform and state for each case keep one case's counters and jobs from reaching
        // the next.
        FakePlatform platform;
        RecordingEvents events;
        AppState state(platform, events);
        platform.AddFolder("/forgets");
        platform.AddFolder("/mirror");
        state.forgets.folder = "/forgets";
        state.mirror.folder = "/mirror";
        switch (c.feature) {
        case Feature::Forgets:
            state.forgets.enabled = 1;
            state.forgets.intervalChoice = c.setting;
            break;
        case Feature::Mirror:
            state.mirror.enabled = 1;
            state.mirror.intervalHours = c.setting;
            break;
        case Feature::Twin:
            state.twin.enabled = 1;
            state.twin.intervalHours = c.setting;
            break;
        }
        const bool now = c.runNow;
        // Only the feature under test can get a run-now request; the other features are off.
        ArmScheduler(state, c.feature == Feature::Mirror && now, c.feature == Feature::Twin && now);

        std::optional<std::uint32_t> first;
        // The loop ends at the first acting tick. A case expecting nullopt runs the full limit.
        for (std::uint32_t tick = 1; tick <= c.limit && !first; ++tick) {
            ASSERT_FALSE(OnTimerTick(state).stopped);
            if (Acted(state, c.feature))
                first = tick;
        }
        EXPECT_EQ(first, c.firstTick);
        // No step reported anything, so each first action came from the counters.
        EXPECT_THAT(events.messages, IsEmpty());
    }
}

TEST_F(SchedulerTest, AStepReturning0StopsTheTimerBeforeTheLaterSteps) {
    // With the Mirror folder gone, the Mirror step's folder check fails on its first run.
    platform.RemoveTree("/mirror");
    state.mirror.enabled = 1;
    state.twin.enabled = 1;
    ArmScheduler(state, true, true);

    // On tick 1 neither feature is due yet, since run-now leaves both one tick short.
    EXPECT_FALSE(OnTimerTick(state).stopped);
    const std::uint32_t twinCounter = state.twin.tickCounter;
    // Tick 2: the Mirror step finds its folder missing; the Twin step, due on this very tick,
    // does not run.
    EXPECT_TRUE(OnTimerTick(state).stopped);
    EXPECT_FALSE(state.timerRunning);
    EXPECT_THAT(events.messages, ElementsAre(kMsgMirrorFolderMissing));
    // Twin's counter did not move. This shows Mirror's step runs before Twin's in a tick, and that
    // no step after a 0 runs.
    EXPECT_EQ(state.twin.tickCounter, twinCounter);
    EXPECT_EQ(state.twin.runState, TwinRunState::Idle);
}

TEST_F(SchedulerTest, WithEveryFeatureOffOnlyTheAnimationRuns) {
    ArmScheduler(state, true, true);
    for (int tick = 0; tick < 1000; ++tick) {
        const TickResult result = OnTimerTick(state);
        ASSERT_FALSE(result.stopped);
        // 0 means the icon does not change: nothing is busy and the idle icon is already showing.
        ASSERT_EQ(result.icon, 0);
    }
    EXPECT_TRUE(state.timerRunning);
    EXPECT_EQ(state.busyWord, 0u);
}

TEST_F(SchedulerTest, StopCancelsAndAwaitsTheForgetsAndMirrorJobsButNotTheTwinJob) {
    StartUntilCancelled(platform, state.forgetsJob);
    StartUntilCancelled(platform, state.mirrorJob);
    StartUntilCancelled(platform, state.twinJob);
    ArmScheduler(state, false, false);

    // Cancels the Forgets and Mirror workers and waits for them, so neither is busy on return.
    StopScheduler(state);
    EXPECT_FALSE(state.timerRunning);
    EXPECT_FALSE(IsJobBusy(GetJobState(state.forgetsJob)));
    EXPECT_EQ(PollMirrorJob(state), 0);
    // The Twin job is left running across a stop; only StopAllJobsAtExit ends it.
    EXPECT_TRUE(IsJobBusy(GetJobState(state.twinJob)));

    // At exit the Twin job is stopped as well.
    StopAllJobsAtExit(state);
    EXPECT_FALSE(IsJobBusy(GetJobState(state.twinJob)));
}

TEST_F(SchedulerTest, StoppingAStoppedSchedulerDoesNothing) {
    StartUntilCancelled(platform, state.forgetsJob);
    // The scheduler was never armed, so the call leaves the running Forgets worker alone.
    StopScheduler(state);
    EXPECT_TRUE(IsJobBusy(GetJobState(state.forgetsJob)));
    // Stopped here so the worker thread does not outlive the fixture.
    CancelAndAwait(state.forgetsJob);
}

TEST_F(SchedulerTest, TheIconCyclesEightFramesWhileAFeatureAnimates) {
    EXPECT_EQ(AnimateTrayIcon(state), 0); // idle and already showing the idle icon
    state.animationWord = kBusyMirror;
    std::vector<int> icons;
    for (int i = 0; i < 10; ++i)
        icons.push_back(AnimateTrayIcon(state));
    // Each call moves one frame through eight consecutive icons, and the cycle wraps after the
    // eighth.
    EXPECT_THAT(icons, ElementsAre(134, 135, 136, 137, 138, 139, 140, 141, 134, 135));
    // After ten calls the frame is 10 mod 8 = 2.
    EXPECT_EQ(state.animationFrame, 2);

    state.animationWord = 0;
    // Once nothing animates, one call returns the idle icon and resets the frame. The next call
    // returns 0, because the idle icon already shows.
    EXPECT_EQ(AnimateTrayIcon(state), kIconIdle);
    EXPECT_EQ(state.animationFrame, 0);
    EXPECT_EQ(AnimateTrayIcon(state), 0);
}

TEST_F(SchedulerTest, WithTheAnimationSettingOffTheIconStaysIdle) {
    state.animationWord = kBusyTwin;
    state.animationFrame = 5;
    state.general.animation = 0;
    // With the animation setting off, a busy feature still gets the idle icon, and the frame goes
    // from 5 back to 0.
    EXPECT_EQ(AnimateTrayIcon(state), kIconIdle);
    EXPECT_EQ(state.animationFrame, 0);
    EXPECT_EQ(AnimateTrayIcon(state), 0);
    // OnTimerTick passes the same "no change" 0 through as its icon.
    EXPECT_EQ(OnTimerTick(state).icon, 0);
}

} // namespace
} // namespace orv::test
