#include "cli/RunLog.h"

#include "cli/CliEvents.h"

namespace orv::cli {

Path LogFolderOf(CliContext& context) {
    return ReportLogFolder(context.stateHome,
                           context.platform.GetSpecialFolder(SpecialFolder::Home));
}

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

void LoggedEvents::PostAppMessage(AppMessage message) {
    log_.Append("error: " + std::string(MessageText(message)) + " (message " +
                std::to_string(static_cast<int>(message)) + ")");
    inner_.PostAppMessage(message);
}

void LoggedEvents::Report(const orv::Report& report) {
    log_.Append(RenderReportEnglish(report));
    inner_.Report(report);
}

CommandRunLog::CommandRunLog(CliContext& context, RunFeature feature, AppEvents& inner)
    : platform_(context.platform), feature_(feature), log_(context.platform, LogFolderOf(context)),
      logged_(inner, log_) {}

void CommandRunLog::Started() {
    startedS_ = platform_.NowNs() / 1'000'000'000;
    log_.Append(std::string(FeatureTitle(ReportFeatureOf(feature_))) +
                ": run started (orvanta-cli run)");
}

namespace {

RunResult ResultOf(RunEnding ending, int exitStatus, std::size_t failed) {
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

} // namespace

void CommandRunLog::Ended(RunEnding ending, int exitStatus, const RunCounts& counts, bool direct) {
    const ReportFeature feature = ReportFeatureOf(feature_);
    LastRun run{.feature = feature,
                .startedS = startedS_,
                .endedS = platform_.NowNs() / 1'000'000'000,
                .result = ResultOf(ending, exitStatus, counts.failed),
                .by = "run"};
    run.SetCounts(counts, direct);
    log_.Append(std::string(FeatureTitle(feature)) + ": run " +
                std::string(RunResultText(run.result)) + " (orvanta-cli run, status " +
                std::to_string(exitStatus) + "); " + run.CountsText());
    // Best effort: the record only informs.
    (void)SaveLastRun(platform_, RunRecordFile(log_.folder()), run);
}

} // namespace orv::cli
