#include "app/AnswerWatch.h"

#include "app/Scheduler.h"
#include "records/HoldRecords.h"

namespace orv {

bool RunAnsweredHolds(AppState& state) {
    AnswerWatchState& watch = state.answerWatch;
    if (++watch.ticks < kAnswerWatchTicks)
        return false;
    watch.ticks = 0;
    std::string mark = DecisionFilesMark(state.platform);
    if (watch.mark && *watch.mark == mark)
        return false;
    bool mirror = false;
    bool twin = false;
    for (const auto& [hold, answer] : AnsweredHolds(state.platform))
        (hold.feature == ReportFeature::Mirror ? mirror : twin) = true;
    mirror = mirror && state.mirror.enabled;
    twin = twin && state.twin.enabled;
    const bool mirrorIdle = state.mirror.runState == MirrorRunState::Idle;
    const bool twinIdle = state.twin.runState == TwinRunState::Idle ||
                          state.twin.runState == TwinRunState::ByHandOnly;
    bool started = false;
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
