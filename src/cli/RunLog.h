#pragma once

// What orvanta-cli writes to the report log the tray writes ($XDG_STATE_HOME/Orvanta/
// orvanta.log): every report and stopping message of a run, in English, and for "run" its start
// and result, with the last-run record beside the log.

#include "app/ReportLog.h"
#include "app/RunDriver.h"
#include "app/RunRecord.h"
#include "cli/Cli.h"
#include "sync/RunCounts.h"

#include <cstddef>

namespace orv::cli {

// $XDG_STATE_HOME/Orvanta (or ~/.local/state/Orvanta); empty when neither is known.
Path LogFolderOf(CliContext& context);

ReportFeature ReportFeatureOf(RunFeature feature);
bool FeatureIsOn(const AppState& state, ReportFeature feature);
bool FeatureIsOn(const AppState& state, RunFeature feature);

// Passes everything on to `inner` and writes each report and message to the log, whatever
// `inner` shows of them.
class LoggedEvents final : public AppEvents {
public:
    LoggedEvents(AppEvents& inner, ReportLog& log) : inner_(inner), log_(log) {}
    void PostAppMessage(AppMessage message) override;
    void Report(const orv::Report& report) override;
    void FeatureRunEnded(ReportFeature feature) override { inner_.FeatureRunEnded(feature); }

private:
    AppEvents& inner_;
    ReportLog& log_;
};

// One "orvanta-cli run": its events go to the log, its start and result too, and its result
// becomes the feature's last run.
class CommandRunLog final : public AppEvents {
public:
    CommandRunLog(CliContext& context, RunFeature feature, AppEvents& inner);

    void PostAppMessage(AppMessage message) override { logged_.PostAppMessage(message); }
    void Report(const orv::Report& report) override { logged_.Report(report); }
    void FeatureRunEnded(ReportFeature feature) override { logged_.FeatureRunEnded(feature); }

    void Started();
    // `direct` for the Forgets folder: whether its entries were deleted rather than trashed.
    void Ended(RunEnding ending, int exitStatus, const RunCounts& counts, bool direct = false);

private:
    Platform& platform_;
    RunFeature feature_;
    ReportLog log_;
    LoggedEvents logged_;
    std::int64_t startedS_ = 0;
};

} // namespace orv::cli
