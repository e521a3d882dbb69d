#include "app/RunDriver.h"

#include "app/Scheduler.h"
#include "app/StepBindings.h"

#include <optional>
#include <thread>

namespace orv {

namespace {

bool FeatureOn(const AppState& state, RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        return state.forgets.enabled;
    case RunFeature::Mirror:
        return state.mirror.enabled;
    case RunFeature::Twin:
        return state.twin.enabled;
    }
    return false;
}

void ArmDueAtOnce(AppState& state, RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        ArmForgets(state);
        // The first tick acts, and its retention check is due as well.
        state.forgets.tickCounter = state.forgets.intervalTicks;
        state.forgets.nextAgeCheckNs -= 1;
        break;
    case RunFeature::Mirror:
        ArmMirror(state, true);
        break;
    case RunFeature::Twin:
        ArmTwin(state, true);
        break;
    }
}

// Follows one feature's run from tick to tick; each Tick gives the ending once there is one.
class RunWatcher {
public:
    RunWatcher(AppState& state, RunFeature feature) : state_(state), feature_(feature) {}

    std::optional<RunEnding> Tick(RunOutcome& outcome) {
        switch (feature_) {
        case RunFeature::Forgets:
            return TickForgets(outcome);
        case RunFeature::Mirror:
            return TickStateMachine(outcome, &state_.mirror.volumeDeclined, kMsgMirrorFolderMissing,
                                    MirrorTimerStep);
        case RunFeature::Twin:
            // The Twin step never declines a whole run: a pair on another volume is skipped.
            return TickStateMachine(outcome, nullptr, kMsgTwinListsInvalid, TwinTimerStep);
        }
        return RunEnding::DeclinedFeatureOff;
    }

private:
    std::optional<RunEnding> TickForgets(RunOutcome& outcome) {
        switch (RunForgetsStep(state_)) {
        case ForgetsStepResult::Off:
            return RunEnding::DeclinedFeatureOff;
        case ForgetsStepResult::NotDue:
        case ForgetsStepResult::Measuring:
            return std::nullopt;
        case ForgetsStepResult::VolumeMismatch:
            return RunEnding::DeclinedVolumeMismatch;
        case ForgetsStepResult::FolderMissing:
            outcome.message = kMsgForgetsFolderMissing;
            return RunEnding::StoppedByMessage;
        case ForgetsStepResult::Deleted:
            ++outcome.deletions;
            return std::nullopt;
        case ForgetsStepResult::DeletionFailed:
            return RunEnding::DeletionFailed;
        case ForgetsStepResult::NothingDeleted:
            return RunEnding::Completed;
        }
        return std::nullopt;
    }

    bool RunIdle() const {
        if (feature_ == RunFeature::Mirror)
            return state_.mirror.runState == MirrorRunState::Idle;
        return state_.twin.runState == TwinRunState::Idle ||
               state_.twin.runState == TwinRunState::ByHandOnly;
    }

    // The Mirror and Twin steps are state machines: a run has ended once the run state is back
    // to idle after having left it. The Mirror step says when it declined for the volume name
    // (it checks it before every state).
    std::optional<RunEnding> TickStateMachine(RunOutcome& outcome, const bool* volumeDeclined,
                                              AppMessage message, int (*step)(AppState&)) {
        if (step(state_) == 0) {
            outcome.message = message;
            return RunEnding::StoppedByMessage;
        }
        if (!FeatureOn(state_, feature_))
            return RunEnding::DeclinedFeatureOff;
        const bool idle = RunIdle();
        if (left_ && idle)
            return RunEnding::Completed;
        if (!idle)
            left_ = true;
        if (volumeDeclined != nullptr && *volumeDeclined)
            return RunEnding::DeclinedVolumeMismatch;
        return std::nullopt;
    }

    AppState& state_;
    RunFeature feature_;
    bool left_ = false;
};

WorkerJob& FeatureJob(AppState& state, RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        return state.forgetsJob;
    case RunFeature::Mirror:
        return state.mirrorJob;
    case RunFeature::Twin:
        break;
    }
    return state.twinJob;
}

// Sleeps until the next tick is due, or, while the feature's worker runs, until its flag word
// changes: a step waiting for its job has nothing to do before that. Without a tick period a
// running worker is awaited to its end, so that the ticks a run takes do not depend on timing.
void WaitForNextTick(AppState& state, RunFeature feature, std::chrono::milliseconds period) {
    WorkerJob& job = FeatureJob(state, feature);
    if (period.count() == 0) {
        AwaitJob(job);
        return;
    }
    const std::uint32_t flags = GetJobState(job);
    if (IsJobBusy(flags))
        WaitForJobChange(job, flags, period);
    else
        std::this_thread::sleep_for(period);
}

void CancelFeatureJob(AppState& state, RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        CancelAndAwait(state.forgetsJob);
        break;
    case RunFeature::Mirror:
        CancelAndAwait(state.mirrorJob);
        break;
    case RunFeature::Twin:
        CancelAndAwait(state.twinJob);
        break;
    }
}

} // namespace

RunOutcome RunToCompletion(AppState& state, RunFeature feature, const RunOptions& options) {
    RunOutcome outcome;
    if (!FeatureOn(state, feature)) {
        outcome.ending = RunEnding::DeclinedFeatureOff;
        return outcome;
    }
    ArmDueAtOnce(state, feature);
    RunWatcher watcher(state, feature);
    for (;;) {
        if (options.maxTicks != 0 && outcome.ticks >= options.maxTicks) {
            outcome.ending = RunEnding::TickLimitReached;
            break;
        }
        WaitForNextTick(state, feature, options.tickPeriod);
        ++outcome.ticks;
        if (const auto ending = watcher.Tick(outcome)) {
            outcome.ending = *ending;
            break;
        }
        if (options.onTick && !options.onTick(state, outcome.ticks)) {
            outcome.ending = RunEnding::StoppedByCaller;
            break;
        }
    }
    if (outcome.ending != RunEnding::Completed)
        CancelFeatureJob(state, feature);
    return outcome;
}

} // namespace orv
