#pragma once

// The live progress line of "orvanta-cli run" on a terminal: phase, title, bytes done and
// current item of the feature's job.

#include "app/AppState.h"
#include "app/RunDriver.h"

#include <cstddef>
#include <string>

namespace orv::cli {

// True when the process's stderr is a terminal.
bool StderrIsTerminal(Platform& platform);

// "phase | source or pair | bytes done | current item" of the feature's job now, in English,
// or empty while no job runs. Asks the job to keep its current item up to date.
std::string ProgressText(AppState& state, RunFeature feature);

// The title (source or pair) of the feature's running job, or empty.
std::string ProgressTitle(AppState& state, RunFeature feature);

// The text cut to at most `width` bytes without splitting a character.
std::string FitToWidth(const std::string& text, std::size_t width);

} // namespace orv::cli
