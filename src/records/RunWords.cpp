/*
 * Turns each run result into the word stored in the records and the phrase shown to the user,
 * reads a stored word back, and gives each feature's title. The stored-word switch is the single
 * table that both directions use.
 */
#include "records/RunWords.h"

namespace orv {

std::string_view RunResultWord(RunResult result) {
    switch (result) {
    case RunResult::Completed:
        return "completed";
    case RunResult::Failures:
        return "failures";
    case RunResult::Skipped:
        return "skipped";
    case RunResult::Held:
        return "held";
    case RunResult::Stopped:
        return "stopped";
    case RunResult::Declined:
        return "declined";
    case RunResult::Interrupted:
        return "interrupted";
    }
    // Reached only for a value outside the enumerators, such as one cast from a stray byte, which
    // then reads as "completed".
    return "completed";
}

std::optional<RunResult> RunResultOfWord(std::string_view word) {
    // Each result's own word is compared in turn, so only an exact match counts: "Completed" or "
    // completed" gives nullopt.
    for (RunResult r :
         {RunResult::Completed, RunResult::Failures, RunResult::Skipped, RunResult::Held,
          RunResult::Stopped, RunResult::Declined, RunResult::Interrupted})
        if (RunResultWord(r) == word)
            return r;
    return std::nullopt;
}

std::string_view RunResultText(RunResult result) {
    switch (result) {
    case RunResult::Completed:
        return "completed";
    case RunResult::Failures:
        return "ended with failures";
    case RunResult::Skipped:
        return "ended with skipped work";
    case RunResult::Held:
        return "ended with work held back";
    case RunResult::Stopped:
        return "stopped";
    case RunResult::Declined:
        return "declined";
    case RunResult::Interrupted:
        return "interrupted";
    }
    return "completed";
}

std::string_view FeatureTitle(ReportFeature feature) {
    switch (feature) {
    case ReportFeature::Forgets:
        return "Forgets folder";
    case ReportFeature::Mirror:
        return "Mirror folder";
    case ReportFeature::Twin:
        return "Twin folders";
    }
    return "";
}

} // namespace orv
