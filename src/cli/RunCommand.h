#pragma once

#include "app/RunDriver.h"
#include "app/RunTally.h"
#include "cli/Cli.h"
#include "res/Report.h"
#include "sync/RunCounts.h"

namespace orv::cli {

// How much "run" says: Quiet only refusals and the stopping messages, Normal adds the progress
// line on a terminal, each report and the closing counts, Verbose also each source or pair as
// it is taken.
enum class RunVerbosity : std::uint8_t { Quiet, Normal, Verbose };

// "orvanta-cli run FEATURE": one run of one feature now, under the instance lock. With
// `dryRun` the run is a plan: each act it would do is printed on stdout, one line each with its
// reason, and nothing is changed (no file, list, hold, record, setting; no lock taken). The
// run's counts go to `counts` when given.
// While the tray program or the daemon holds the instance lock, the run is handed to it
// (cli/RunHandOff.h) and followed to its end; with `noWait` the command ends once it is taken.
int RunFeatureNow(CliContext& context, RunFeature feature,
                  RunVerbosity verbosity = RunVerbosity::Normal, bool dryRun = false,
                  RunCounts* counts = nullptr, bool noWait = false);

// What a report means for the run's result: one table for the command line, the tray and the
// daemon, so that their results agree.
using ReportWeight = RunReportKind;
inline ReportWeight WeightOf(ReportCode code) {
    return RunReportKindOf(code);
}

// The exit status of a run's ending.
int ExitStatusOf(RunEnding ending);

// The same, for a run during which something was held back: a stopped run still says so
// first, a held one comes before a declined one.
int ExitStatusOf(RunEnding ending, bool heldBack);

// And with skipped work: stopped (3) before skipped (6) before held (5) before declined (1).
int ExitStatusOf(RunEnding ending, bool heldBack, bool skipped);

} // namespace orv::cli
