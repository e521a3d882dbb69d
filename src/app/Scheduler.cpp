/*
 * Turns the stored settings into tick counts and starting counters when the scheduler is armed,
 * stops the background jobs, and drives one 100 ms tick. OnTimerTick does feature work only after
 * ArmScheduler has set timerRunning. Each tick first runs the answered holds, then the Forgets,
 * Mirror and Twin steps in that order, stopping at the first one that returns 0. It then steps the
 * tray animation whether or not the timer is running. Stopping asks both scheduler jobs to cancel
 * before awaiting either.
 */
#include "app/Scheduler.h"

#include "app/AnswerWatch.h"
#include "app/StepBindings.h"
#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "sync/RunSupport.h"

#include <limits>
#include <optional>

namespace orv {

namespace {

// First-run delays at 100 ms per tick: 3000 ticks is five minutes, 6000 is ten minutes.
constexpr std::uint32_t kMirrorFirstRunTicks = 3000;
constexpr std::uint32_t kTwinFirstRunTicks = 6000;
constexpr int kAnimationFrames = 8;

} // namespace

// Choices 0 to 3 give 10 seconds, one minute, ten minutes and one hour in 100 ms ticks.
std::uint32_t ForgetsIntervalTicks(std::uint32_t choice) {
    switch (choice) {
    case 0:
        return 100;
    case 1:
        return 600;
    case 2:
        return 6000;
    case 3:
        return kTicksPerHour;
    default:
        return 600;
    }
}

std::uint64_t ForgetsRetentionSpan(std::uint32_t period, std::uint32_t periodInDays) {
    // The stored period is read as signed, so a value with its top bit set, such as 0xFFFFFFFF,
    // becomes -1 and gives no span.
    const auto count = static_cast<std::int32_t>(period);
    if (count <= 0)
        return 0;
    // periodInDays 0 means the count is in 30-day months, so period 2 gives 60 days. Any other
    // value counts days.
    const std::uint64_t days = static_cast<std::uint64_t>(count) * (periodInDays == 0 ? 30 : 1);
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // The bound is checked before multiplying, so the product cannot wrap around to a small span.
    if (days > kMax / kHundredNsPerDay)
        return kMax;
    return days * kHundredNsPerDay;
}

void ArmForgets(AppState& state) {
    ForgetsSettings& forgets = state.forgets;
    forgets.intervalTicks = ForgetsIntervalTicks(forgets.intervalChoice);
    // The drive's size is read by the steps, from the drive the folder is on when they find
    // it; until then the capacity rule rests.
    forgets.capacityKnown = false;
    forgets.capacityThreshold = 0;
    forgets.capacityDevice.reset();
    forgets.tickCounter = 0;
    forgets.retentionSpan = ForgetsRetentionSpan(forgets.retentionPeriod, forgets.periodInDays);
    // Taking the current time makes the first age check due at once.
    forgets.nextAgeCheckNs = state.platform.NowNs();
    forgets.reportedFailure.clear();
    forgets.scanning = false;
    forgets.armedFolder = ResolveConfiguredFolder(state.platform, forgets.folder);
}

void ArmMirror(AppState& state, bool runNow) {
    MirrorSettings& mirror = state.mirror;
    mirror.intervalTicks = mirror.intervalHours * kTicksPerHour;
    mirror.runState = MirrorRunState::Idle;
    // Unsigned arithmetic: an interval shorter than the first-run delay acts at once.
    mirror.tickCounter = mirror.intervalTicks - (runNow ? 1 : kMirrorFirstRunTicks);
}

void ArmTwin(AppState& state, bool runNow) {
    TwinSettings& twin = state.twin;
    // The extra tick keeps the period at 1 or more even when intervalHours is 0, so periodTicks -
    // 1 below never wraps.
    twin.periodTicks = twin.intervalHours * kTicksPerHour + 1;
    // An interval of 0 without runNow leaves Twin runnable by hand only, with its counter at the
    // period's last tick.
    if (!runNow && twin.intervalHours != 0) {
        twin.tickCounter = twin.periodTicks - kTwinFirstRunTicks;
        twin.runState = TwinRunState::Idle;
    } else {
        twin.tickCounter = twin.periodTicks - 1;
        twin.runState = runNow ? TwinRunState::Idle : TwinRunState::ByHandOnly;
    }
}

void ArmScheduler(AppState& state, bool mirrorNow, bool twinNow) {
    if (state.forgets.enabled)
        ArmForgets(state);
    if (state.mirror.enabled)
        ArmMirror(state, mirrorNow);
    if (state.twin.enabled)
        ArmTwin(state, twinNow);
    state.timerRunning = true;
}

void StopScheduler(AppState& state) {
    if (!state.timerRunning)
        return;
    // The jobs are stopped before the flag is cleared. A scheduler that is already stopped returns
    // early and touches no job.
    StopAllJobs(state);
    state.timerRunning = false;
}

void StopAllJobs(AppState& state) {
    // Both are asked first, so that they wind down together.
    AddJobFlags(state.forgetsJob, kJobCancel);
    AddJobFlags(state.mirrorJob, kJobCancel);
    AwaitJob(state.forgetsJob);
    AwaitJob(state.mirrorJob);
}

void StopAllJobsAtExit(AppState& state) {
    StopAllJobs(state);
    // Only the exit path cancels the Twin job; StopAllJobs leaves it running.
    CancelAndAwait(state.twinJob);
    state.timerRunning = false;
}

TickResult OnTimerTick(AppState& state) {
    TickResult result;
    if (state.timerRunning) {
        RunAnsweredHolds(state);
        // A 0 from any step skips the steps after it for this tick, then stops the jobs and the
        // timer.
        int carryOn = ForgetsTimerStep(state);
        if (carryOn != 0)
            carryOn = MirrorTimerStep(state);
        if (carryOn != 0)
            carryOn = TwinTimerStep(state);
        if (carryOn == 0) {
            StopAllJobs(state);
            state.timerRunning = false;
            result.stopped = true;
        }
    }
    result.icon = AnimateTrayIcon(state);
    return result;
}

int AnimateTrayIcon(AppState& state) {
    // With no animation word or with animation off, the idle icon is returned once when the
    // animation stops, and 0 on every tick after that.
    if (state.animationWord == 0 || !state.general.animation) {
        if (state.animationFrame == 0)
            return 0;
        state.animationFrame = 0;
        return kIconIdle;
    }
    // Frames cycle 1 through 8, so icons 134 to 141 are shown in turn and frame 8 wraps back to 1.
    state.animationFrame = state.animationFrame >= kAnimationFrames ? 1 : state.animationFrame + 1;
    return kIconFirstFrame - 1 + state.animationFrame;
}

} // namespace orv
