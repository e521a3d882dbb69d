#pragma once

#include "app/RunDriver.h"
#include "cli/Cli.h"

namespace orv::cli {

// "orvanta-cli run FEATURE": one run of one feature now, under the instance lock.
int RunFeatureNow(CliContext& context, RunFeature feature);

// A Mirror source or Twin pair ran additions only because its shadow or history folder could
// not be used: the run ended, but something was held back.
inline constexpr int kExitHeld = 5;

// The exit status of a run's ending.
int ExitStatusOf(RunEnding ending);

// The same, for a run during which something was held back: a stopped run still says so
// first, a held one comes before a declined one.
int ExitStatusOf(RunEnding ending, bool heldBack);

} // namespace orv::cli
