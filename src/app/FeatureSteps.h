#pragma once

// The three feature steps the scheduler calls on every tick, and the Mirror job poll its stop
// needs. Each step returns 1 to carry on, or 0 after posting its message, which stops the
// scheduler.

#include "app/AppState.h"

namespace orv {

int ForgetsTimerStep(AppState& state);
int MirrorTimerStep(AppState& state);
int TwinTimerStep(AppState& state);

// 0 when no Mirror job is running, 2 while a running job removes, 1 otherwise.
int PollMirrorJob(AppState& state);

} // namespace orv
