#include "app/AnswerWatch.h"

#include "app/Scheduler.h"
#include "records/HoldRecords.h"
#include "records/RunRequestRecord.h"

namespace orv {

namespace {

bool MirrorIdle(const AppState& state) {
    return state.mirror.runState == MirrorRunState::Idle;
}

bool TwinIdle(const AppState& state) {
    return state.twin.runState == TwinRunState::Idle ||
           state.twin.runState == TwinRunState::ByHandOnly;
}

// A request for a feature that is off is taken too: the command that asked has said so itself.
bool StartRequestedRuns(AppState& state) {
    bool started = false;
    if (RunRequested(state.platform, ReportFeature::Mirror) && MirrorIdle(state)) {
        if (state.mirror.enabled) {
            ArmMirror(state, true);
            started = true;
        }
        RemoveRunRequest(state.platform, ReportFeature::Mirror);
    }
    if (RunRequested(state.platform, ReportFeature::Twin) && TwinIdle(state)) {
        if (state.twin.enabled) {
            ArmTwin(state, true);
            started = true;
        }
        RemoveRunRequest(state.platform, ReportFeature::Twin);
    }
    return started;
}

} // namespace

bool RunAnsweredHolds(AppState& state) {
    AnswerWatchState& watch = state.answerWatch;
    if (++watch.ticks < kAnswerWatchTicks)
        return false;
    watch.ticks = 0;
    const bool requested = StartRequestedRuns(state);
    std::string mark = DecisionFilesMark(state.platform);
    if (watch.mark && *watch.mark == mark)
        return requested;
    bool mirror = false;
    bool twin = false;
    for (const auto& [hold, answer] : AnsweredHolds(state.platform))
        (hold.feature == ReportFeature::Mirror ? mirror : twin) = true;
    mirror = mirror && state.mirror.enabled;
    twin = twin && state.twin.enabled;
    const bool mirrorIdle = MirrorIdle(state);
    const bool twinIdle = TwinIdle(state);
    bool started = requested;
    if (mirror && mirrorIdle) {
        ArmMirror(state, true);
        started = true;
    }
    if (twin && twinIdle) {
        ArmTwin(state, true);
        started = true;
    }
    // A feature busy with a run now is looked at again until it is free: that run may have
    // begun before the answer was given.
    if ((!mirror || mirrorIdle) && (!twin || twinIdle))
        watch.mark = std::move(mark);
    return started;
}

} // namespace orv
