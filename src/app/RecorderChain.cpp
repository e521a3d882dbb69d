/*
 * Builds the report chain in the order logger, journal, additions-only recorder, each passing on
 * to the one before it. It also keeps the log and the run record file beside it changing together.
 */
#include "app/RecorderChain.h"

#include "res/Report.h"

namespace orv {

namespace {

// Without a log there is no record file either, so the journal then saves no last-run or schedule
// record.
Path RecordFileBeside(const ReportLog* log) {
    return log ? RunRecordFile(log->folder()) : Path();
}

} // namespace

ReportLogger::ReportLogger(AppEvents& inner, ReportLog* log,
                           std::function<std::string(AppMessage)> messageLine)
    : inner_(inner), log_(log), messageLine_(std::move(messageLine)) {}

void ReportLogger::PostAppMessage(AppMessage message) {
    // A message is logged only when both a log and a line maker are present; it is passed on in
    // every case.
    if (log_ && messageLine_)
        log_->Append(messageLine_(message));
    inner_.PostAppMessage(message);
}

void ReportLogger::Report(const orv::Report& report) {
    // The log is read by orvanta-cli whoever wrote it, so it is always in English.
    if (log_)
        log_->Append(RenderReportEnglish(report));
    inner_.Report(report);
}

// Run ends are passed on without a log line; the journal writes its own.
void ReportLogger::FeatureRunEnded(ReportFeature feature) {
    inner_.FeatureRunEnded(feature);
}

// Members are built in declaration order. So logged_ exists before journal_ takes a reference to
// it, and journal_ exists before additions_ does.
RecorderChain::RecorderChain(Platform& platform, AppEvents& inner, Runner runner, ReportLog* log,
                             std::function<std::string(AppMessage)> messageLine)
    : logged_(inner, log, std::move(messageLine)),
      journal_(platform, logged_, log, RecordFileBeside(log), runner),
      additions_(platform, journal_) {}

void RecorderChain::SetLog(ReportLog* log) {
    logged_.SetLog(log);
    journal_.SetOutputs(log, RecordFileBeside(log));
}

} // namespace orv
