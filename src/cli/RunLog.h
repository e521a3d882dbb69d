#pragma once

// What orvanta-cli needs to keep the records the tray keeps ($XDG_STATE_HOME/Orvanta): where
// they are, the log's line for a stopping message, and how a run's ending reads as a result.

#include "app/AppState.h"
#include "app/RunDriver.h"
#include "cli/Cli.h"
#include "records/RunWords.h"

#include <cstddef>
#include <string>

namespace orv::cli {

// "2026-12-16T04:55:00+09:00": the local time with its offset.
std::string IsoTime(CliContext& context, std::int64_t seconds);

// $XDG_STATE_HOME/Orvanta (or ~/.local/state/Orvanta); empty when neither is known.
Path LogFolderOf(CliContext& context);

ReportFeature ReportFeatureOf(RunFeature feature);
bool FeatureIsOn(const AppState& state, ReportFeature feature);
bool FeatureIsOn(const AppState& state, RunFeature feature);

// "error: <what the message says> (message N)".
std::string MessageLogLine(AppMessage message);

// The result of one "orvanta-cli run" from its ending and exit status.
RunResult RunResultOf(RunEnding ending, int exitStatus, std::size_t failed);

} // namespace orv::cli
