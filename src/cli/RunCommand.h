#pragma once

#include "app/RunDriver.h"
#include "cli/Cli.h"

namespace orv::cli {

// "orvanta-cli run FEATURE": one run of one feature now, under the instance lock.
int RunFeatureNow(CliContext& context, RunFeature feature);

// The exit status of a run's ending.
int ExitStatusOf(RunEnding ending);

} // namespace orv::cli
