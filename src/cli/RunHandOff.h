#pragma once

// "orvanta-cli run", "confirm --run" and friends beside a running tray program or daemon: the
// run is asked of that instance (records/RunRequestRecord.h), which starts it as its own
// run-now; the command follows it to its end through the run's record and ends with the status
// it would have had on its own.

#include "app/RunDriver.h"
#include "cli/Cli.h"
#include "cli/RunCommand.h"
#include "settings/InstanceLock.h"

namespace orv::cli {

// Whether a run of `feature` can be handed to the instance `holder` (a tray program or a
// daemon; the Forgets folder runs on its own timer and is not handed over).
bool TakesHandOff(const InstanceHolder& holder, RunFeature feature);

// Hands the run over and follows it; with `noWait` returns once the instance has taken it.
int HandOverRun(CliContext& context, RunFeature feature, RunVerbosity verbosity, bool noWait,
                const InstanceHolder& holder);

// The exit status of a run that ended with `result`, as the command's own run would give it.
int ExitStatusOfResult(RunResult result);

} // namespace orv::cli
