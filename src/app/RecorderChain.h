#pragma once

// The recorders every program puts between the engines and its own way of telling the user,
// built in one place so that the tray program, the daemon and `orvanta-cli run` keep the same
// records: the engines report to the additions-only recorder, which passes everything on to
// the journal of the runs, which passes it on to the log of reports, which passes it on to the
// program's own events.

#include "app/AdditionsOnlyRecorder.h"
#include "app/RunJournal.h"
#include "records/ReportLog.h"

#include <functional>
#include <string>

namespace orv {

// Writes each report, and each message when it has a line for it, to the log, then passes
// everything on.
class ReportLogger final : public AppEvents {
public:
    ReportLogger(AppEvents& inner, ReportLog* log,
                 std::function<std::string(AppMessage)> messageLine);
    void PostAppMessage(AppMessage message) override;
    void Report(const orv::Report& report) override;
    void FeatureRunEnded(ReportFeature feature) override;
    void SetLog(ReportLog* log) { log_ = log; }

private:
    AppEvents& inner_;
    ReportLog* log_;
    std::function<std::string(AppMessage)> messageLine_;
};

class RecorderChain {
public:
    // `log` may be null until SetLog: nothing is logged or recorded before. Without
    // `messageLine` the messages are left for `inner` to log.
    RecorderChain(Platform& platform, AppEvents& inner, Runner runner, ReportLog* log,
                  std::function<std::string(AppMessage)> messageLine = nullptr);
    RecorderChain(const RecorderChain&) = delete;
    RecorderChain& operator=(const RecorderChain&) = delete;

    // Where the engines report to.
    AppEvents& events() { return additions_; }
    RunJournal& journal() { return journal_; }
    // The log, and the last-run and next-run records in its folder.
    void SetLog(ReportLog* log);

private:
    ReportLogger logged_;
    RunJournal journal_;
    AdditionsOnlyRecorder additions_;
};

} // namespace orv
