#pragma once

// Runs one feature to the end of one run without the scheduler's timer: the feature is armed
// with its run due at once and only its own step is ticked, with the real 100 ms period or as
// fast as the caller wants. Used by orvanta-cli and by tests.

#include "app/AppState.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace orv {

enum class RunFeature : std::uint8_t { Forgets, Mirror, Twin };

enum class RunEnding : std::uint8_t {
    Completed,              // the run ended; for the Forgets folder: a step deleted nothing
    StoppedByMessage,       // the step posted `message` and returned 0
    DeclinedFeatureOff,     // the feature is off
    DeclinedVolumeMismatch, // the drive does not carry the recorded volume name
    DeletionFailed,         // Forgets: a deletion failed and was reported
    StoppedByCaller,        // the tick callback asked to stop
    TickLimitReached,       // `maxTicks` ticks passed without an ending
};

struct RunOptions {
    std::chrono::milliseconds tickPeriod{0}; // wait before each tick; 0: no wait
    std::uint64_t maxTicks = 0;              // 0: no limit
    // Called after each tick that did not end the run, with its number (1, 2, ...); returning
    // false stops the run.
    std::function<bool(AppState&, std::uint64_t tick)> onTick;
};

struct RunOutcome {
    RunEnding ending = RunEnding::Completed;
    AppMessage message{}; // with StoppedByMessage
    std::uint64_t ticks = 0;
    std::uint32_t deletions = 0; // Forgets: entries that left the folder
};

// Runs `feature` until one of the endings above. A Mirror or Twin job still running when the
// run ends otherwise than completed is cancelled and awaited.
RunOutcome RunToCompletion(AppState& state, RunFeature feature, const RunOptions& options = {});

} // namespace orv
