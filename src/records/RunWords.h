#pragma once

// The words the run records and the log use for how a run ended and for the features.

#include "res/Report.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv {

// How a run ended, worst first where several apply: stopped by a message, failures, skipped
// work, work held back, declined (feature off, volume name), interrupted by the user.
enum class RunResult : std::uint8_t {
    Completed,
    Failures,
    Skipped,
    Held,
    Stopped,
    Declined,
    Interrupted,
};

// The word stored and shown: "completed", "failures", "skipped", "held", "stopped",
// "declined", "interrupted".
std::string_view RunResultWord(RunResult result);
std::optional<RunResult> RunResultOfWord(std::string_view word);
// "completed", "ended with failures", "ended with skipped work", ...
std::string_view RunResultText(RunResult result);

// "Forgets folder", "Mirror folder", "Twin folders".
std::string_view FeatureTitle(ReportFeature feature);

} // namespace orv
