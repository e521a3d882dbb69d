#pragma once

// How the application hands each feature step its part of the state: the environment (with the
// folders the other features own, computed here, where all of them are known) plus the
// feature's own settings, job and report queue. The overloads on AppState let the scheduler,
// the run driver and tests call a step with the whole state.

#include "app/AppState.h"
#include "forgets/ForgetsEngine.h"
#include "mirror/MirrorEngine.h"
#include "twins/TwinEngine.h"

namespace orv {

// The folders of all features as the steps must respect them, from the settings now.
FolderGuards ComputeGuards(AppState& state);

FeatureEnv EnvOf(AppState& state);
ForgetsStep ForgetsStepOf(AppState& state);
MirrorStep MirrorStepOf(AppState& state);
TwinStep TwinStepOf(AppState& state);

inline ForgetsStepResult RunForgetsStep(AppState& state) {
    return RunForgetsStep(ForgetsStepOf(state));
}
inline int ForgetsTimerStep(AppState& state) {
    return ForgetsTimerStep(ForgetsStepOf(state));
}
inline int MirrorTimerStep(AppState& state) {
    return MirrorTimerStep(MirrorStepOf(state));
}
inline int TwinTimerStep(AppState& state) {
    return TwinTimerStep(TwinStepOf(state));
}
inline int PollMirrorJob(AppState& state) {
    return PollMirrorJob(state.mirrorJob);
}

} // namespace orv
