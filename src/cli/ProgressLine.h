#pragma once

// The live progress line of "orvanta-cli run" on a terminal: phase, title and current item of
// the feature's job, as the progress dialog shows them.

#include "app/AppState.h"
#include "app/RunDriver.h"

#include <cstddef>
#include <string>

namespace orv::cli {

// True when the process's stderr is a terminal.
bool StderrIsTerminal(Platform& platform);

// "phase | title | item" of the feature's job now, or empty while no job runs. Asks the job
// to keep its current item up to date.
std::string ProgressText(AppState& state, RunFeature feature);

// The text cut to at most `width` bytes without splitting a character.
std::string FitToWidth(const std::string& text, std::size_t width);

} // namespace orv::cli
