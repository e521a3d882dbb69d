/*
 * Holds helpers shared by the run and hand-off commands: local time stamps with their offset, the
 * state folder, mapping RunFeature to ReportFeature, checks of whether a feature is on, the log
 * line for a stopping message, and the RunResult recorded for a run.
 */
#include "cli/RunLog.h"

#include "cli/CliEvents.h"
#include "filesvc/PathUtil.h"
#include "records/RecordFiles.h"

#include <cstdio>

namespace orv::cli {

// The offset is in seconds and formatted without its sign. For example, -12600 gives 210 minutes
// and the zone "-03:30". Taking hours modulo 100 keeps the zone within its 8 bytes.
std::string IsoTime(CliContext& context, std::int64_t seconds) {
    const std::int32_t offset = context.platform.UtcOffsetAt(seconds);
    const std::int32_t minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[8];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60 % 100,
                  minutes % 60);
    return FormatLocalTime("%Y-%m-%dT%H:%M:%S", seconds, offset) + zone;
}

// Combines the configured state home with the home folder.
Path LogFolderOf(CliContext& context) {
    return StateFolderOf(context.stateHome, context.platform.GetSpecialFolder(SpecialFolder::Home));
}

// A value outside the enumerators falls back to Mirror.
ReportFeature ReportFeatureOf(RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        return ReportFeature::Forgets;
    case RunFeature::Mirror:
        return ReportFeature::Mirror;
    case RunFeature::Twin:
        return ReportFeature::Twin;
    }
    return ReportFeature::Mirror;
}

bool FeatureIsOn(const AppState& state, ReportFeature feature) {
    switch (feature) {
    case ReportFeature::Forgets:
        return state.forgets.enabled != 0;
    case ReportFeature::Mirror:
        return state.mirror.enabled != 0;
    case ReportFeature::Twin:
        return state.twin.enabled != 0;
    }
    return false;
}

bool FeatureIsOn(const AppState& state, RunFeature feature) {
    return FeatureIsOn(state, ReportFeatureOf(feature));
}

std::string MessageLogLine(AppMessage message) {
    return "error: " + std::string(MessageText(message)) + " (message " +
           std::to_string(static_cast<int>(message)) + ")";
}

// Any ending other than Completed decides the result by itself. A completed run is read through
// its exit status. kExitSkipped becomes Failures if anything failed, otherwise Skipped. kExitHeld
// becomes Held, and anything else becomes Completed. For example, Completed with kExitSkipped and
// 2 failures gives Failures.
RunResult RunResultOf(RunEnding ending, int exitStatus, std::size_t failed) {
    switch (ending) {
    case RunEnding::StoppedByMessage:
        return RunResult::Stopped;
    case RunEnding::DeclinedFeatureOff:
    case RunEnding::DeclinedVolumeMismatch:
        return RunResult::Declined;
    case RunEnding::StoppedByCaller:
    case RunEnding::TickLimitReached:
        return RunResult::Interrupted;
    case RunEnding::DeletionFailed:
        return RunResult::Failures;
    case RunEnding::Completed:
        break;
    }
    switch (exitStatus) {
    case kExitSkipped:
        return failed > 0 ? RunResult::Failures : RunResult::Skipped;
    case kExitHeld:
        return RunResult::Held;
    default:
        return RunResult::Completed;
    }
}

} // namespace orv::cli
