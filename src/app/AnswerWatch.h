#pragma once

// Answers to holds given anywhere (the command line, a notification, a dialog) take effect when
// they are given: the instance that runs the schedule looks at the decision files about once a
// second and starts the run of a feature whose hold has an answer waiting, as its run-now
// command would. Only a change of the files is looked into, so an answer a run could not carry
// out does not start run after run. Runs that orvanta-cli hands over (records/RunRequestRecord.h)
// are started the same way, and their request removed as they start.

#include "app/AppState.h"

namespace orv {

// Ticks between two looks at the decision files.
inline constexpr std::uint32_t kAnswerWatchTicks = 10;

// Called every tick while the scheduler runs. Returns whether it started a run.
bool RunAnsweredHolds(AppState& state);

} // namespace orv
