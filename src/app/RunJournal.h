#pragma once

// The journal of the runs: for each Mirror or Twin run, and each Forgets round that deletes, a
// line in the log when it starts and one with its result when it ends, and its last-run record;
// for a scheduler, the next-run record at arming and at each run's end. Reports pass through
// to `inner` and are counted for the run they belong to.

#include "app/ActionJournalWriter.h"
#include "app/AppState.h"
#include "app/RunTally.h"
#include "records/ReportLog.h"
#include "records/RunRecords.h"
#include "sync/RunCounts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace orv {

// Who runs: the tray program, the daemon, or `orvanta-cli run`.
enum class Runner : std::uint8_t { Tray, Daemon, Command };
// The word the records keep: "tray", "daemon", "run".
std::string_view RunnerWord(Runner runner);

class RunJournal final : public AppEvents {
public:
    // `log` and `recordFile` may be null or empty: nothing is written there then.
    RunJournal(Platform& platform, AppEvents& inner, ReportLog* log, Path recordFile,
               Runner runner);

    void PostAppMessage(AppMessage message) override;
    void Report(const orv::Report& report) override;
    void FeatureRunEnded(ReportFeature feature) override;

    // Where the log lines and the records go, for an owner that learns of them later.
    void SetOutputs(ReportLog* log, Path recordFile);

    // A scheduler's owner follows its runs tick by tick through the busy word.
    // After each tick of the scheduler; `stopped` when a step stopped it.
    void AfterTick(const AppState& state, bool stopped);
    // After arming (start, a settings change, a reload): the next runs as armed.
    void Armed(const AppState& state);
    // The scheduler ends for good: a run still working counts as interrupted, and no next
    // run is due from it.
    void Ended(const AppState& state);

    // A driver that runs one feature to its end tells its start and how it ended; `note` joins
    // the runner's name in the log line ("status 6").
    void RunStarted(ReportFeature feature);
    void RunEnded(ReportFeature feature, RunResult result, const RunCounts& counts,
                  bool forgetsDeletesDirect, std::string_view note);

    // Called with each run's record as it ends (the tray tells of failures).
    std::function<void(const LastRun&)> onRunEnded;

    // The acts of the runs it watches: the owner points the state's `acts` here.
    RunActs& acts() { return acts_; }

    // Where each run's actions are kept, one row each (none: not kept), and for how long.
    void SetActionJournal(ActionJournal* journal, JournalRetention retention = {});
    // An act of a run whose acts are told elsewhere (a run of its own RunActs): kept in the
    // journal of actions only, not counted.
    void JournalAct(const Act& act);
    // The journal's id of the feature's last run that ended with rows; 0 when none did.
    std::int64_t LastJournalRun(ReportFeature feature) const;

private:
    struct Running {
        bool on = false;
        std::int64_t startedS = 0;
        RunTally tally;
    };
    Running& Of(ReportFeature feature);
    std::int64_t NowS();
    void Start(ReportFeature feature);
    // The record of a run that ended: its log line, its record, the owner told.
    void Keep(const LastRun& record, std::string_view note);
    void Finish(const AppState& state, ReportFeature feature, RunResult result);
    void EndJournalRun(ReportFeature feature, std::int64_t endedS, RunResult result);

    Platform& platform_;
    AppEvents& inner_;
    ReportLog* log_;
    Path recordFile_;
    Runner runner_;
    Running runs_[3];
    RunActs acts_;
    std::unique_ptr<ActionJournalWriter> writer_;
    JournalRetention retention_;
    std::int64_t lastJournalRun_[3] = {0, 0, 0};
    std::mutex countsMutex_; // the acts come from the workers
    RunCounts counts_[3];
};

} // namespace orv
