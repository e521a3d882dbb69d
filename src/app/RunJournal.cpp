/*
 * Keeps the journal of each feature's runs. A run starts and finishes either through AfterTick,
 * which watches the busy word after every scheduler tick, or through explicit RunStarted and
 * RunEnded calls. Acts and reports are counted per feature while the run lasts. At each end it
 * writes a log line, the last-run record file and, when a writer is set, the action journal. The
 * schedule of next runs is saved after every tick-driven finish and saved empty by Ended.
 */
#include "app/RunJournal.h"

#include "app/ScheduledRuns.h"

#include <string>

namespace orv {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// The order in which AfterTick and Ended walk the features.
constexpr ReportFeature kFeatures[] = {ReportFeature::Forgets, ReportFeature::Mirror,
                                       ReportFeature::Twin};

// An unknown feature gives 0, so it never counts as busy.
std::uint32_t BusyBitOf(ReportFeature feature) {
    switch (feature) {
    case ReportFeature::Forgets:
        return kBusyForgets;
    case ReportFeature::Mirror:
        return kBusyMirror;
    case ReportFeature::Twin:
        return kBusyTwin;
    }
    return 0;
}

// The runner as the log names it.
std::string_view RunnerName(Runner runner) {
    // Only the command runner gets a longer name in the log; the saved records use RunnerWord.
    return runner == Runner::Command ? "orvanta-cli run" : RunnerWord(runner);
}

} // namespace

std::string_view RunnerWord(Runner runner) {
    switch (runner) {
    case Runner::Tray:
        return "tray";
    case Runner::Daemon:
        return "daemon";
    case Runner::Command:
        return "run";
    }
    return "";
}

RunJournal::RunJournal(Platform& platform, AppEvents& inner, ReportLog* log, Path recordFile,
                       Runner runner)
    : platform_(platform), inner_(inner), log_(log), recordFile_(std::move(recordFile)),
      runner_(runner) {
    // Takes countsMutex_, because Finish swaps the same counts out under it; each act also goes to
    // the writer when one is set.
    acts_.OnAct([this](const Act& act) {
        const std::lock_guard lock(countsMutex_);
        counts_[static_cast<int>(act.feature)].Add(act);
        if (writer_)
            writer_->Acted(act);
    });
}

void RunJournal::SetActionJournal(ActionJournal* journal, JournalRetention retention) {
    // A null journal turns journal writing off; a new one replaces the previous writer. The
    // retention is used at each later run end.
    writer_ = journal ? std::make_unique<ActionJournalWriter>(platform_, *journal,
                                                              std::string(RunnerWord(runner_)))
                      : nullptr;
    retention_ = retention;
}

void RunJournal::JournalAct(const Act& act) {
    if (writer_)
        writer_->Acted(act);
}

std::int64_t RunJournal::LastJournalRun(ReportFeature feature) const {
    return lastJournalRun_[static_cast<int>(feature)];
}

void RunJournal::EndJournalRun(ReportFeature feature, std::int64_t endedS, RunResult result) {
    if (!writer_)
        return;
    // An id of 0 leaves the feature's previous last-run id in place.
    if (const std::int64_t id =
            writer_->RunEnded(feature, endedS, RunResultText(result), retention_))
        lastJournalRun_[static_cast<int>(feature)] = id;
    // Problems of the journal go only to the log, and are dropped when no log is set.
    if (const std::string problem = writer_->journal().TakeProblem(); !problem.empty() && log_)
        (void)log_->Append(problem);
}

void RunJournal::SetOutputs(ReportLog* log, Path recordFile) {
    log_ = log;
    recordFile_ = std::move(recordFile);
}

RunJournal::Running& RunJournal::Of(ReportFeature feature) {
    return runs_[static_cast<int>(feature)];
}

// Whole seconds, truncated toward zero.
std::int64_t RunJournal::NowS() {
    return platform_.NowNs() / kNsPerSecond;
}

void RunJournal::PostAppMessage(AppMessage message) {
    inner_.PostAppMessage(message);
}

void RunJournal::Report(const orv::Report& report) {
    // Reports that come between runs (a step that refuses before it starts) count for the
    // next run of the feature, or, for the Forgets folder, for a round of their own.
    Of(report.feature).tally.Add(report.code);
    if (writer_)
        writer_->Reported(report);
    inner_.Report(report);
}

void RunJournal::FeatureRunEnded(ReportFeature feature) {
    inner_.FeatureRunEnded(feature);
}

// Marks the run as on and stamps its start; the writer and the log are told.
void RunJournal::Start(ReportFeature feature) {
    Running& run = Of(feature);
    run.on = true;
    run.startedS = NowS();
    if (writer_)
        writer_->RunStarted(feature, run.startedS);
    if (log_)
        log_->Append(std::string(FeatureTitle(feature)) + ": run started (" +
                     std::string(RunnerName(runner_)) + ")");
}

// Log line form: "<title>: run <result> (<runner>, <note>); <counts>". The comma is added only
// when there is a note.
void RunJournal::Keep(const LastRun& record, std::string_view note) {
    if (log_)
        log_->Append(std::string(FeatureTitle(record.feature)) + ": run " +
                     std::string(RunResultText(record.result)) + " (" +
                     std::string(RunnerName(runner_)) + (note.empty() ? "" : ", ") +
                     std::string(note) + "); " + record.CountsText());
    // Best effort, as the log: the record only informs.
    if (!recordFile_.empty())
        (void)SaveLastRun(platform_, recordFile_, record);
    // Called last, after the record has been saved.
    if (onRunEnded)
        onRunEnded(record);
}

void RunJournal::Finish(const AppState& state, ReportFeature feature, RunResult result) {
    Running& run = Of(feature);
    const std::int64_t nowS = NowS();
    // A finish without a start, such as a Forgets failure round, gets the same start and end time.
    LastRun record{.feature = feature,
                   .startedS = run.on ? run.startedS : nowS,
                   .endedS = nowS,
                   .result = result,
                   .by = std::string(RunnerWord(runner_))};
    RunCounts counts;
    {
        // Taken, not read: the next run counts afresh.
        const std::lock_guard lock(countsMutex_);
        std::swap(counts, counts_[static_cast<int>(feature)]);
    }
    // Held, skipped and failed come from the report tally; the rest come from the acts.
    counts.holds = run.tally.held;
    counts.skipped = run.tally.skipped;
    counts.failed = run.tally.failed;
    SetRunCounts(record, counts, state.forgets.deleteDirect);
    // The run is reset before the journal and record are written, so the next tick starts afresh.
    run = Running{};
    EndJournalRun(feature, nowS, result);
    Keep(record, {});
    // Each finish rewrites the next-run schedule.
    Armed(state);
}

// For each feature, one of three cases. Busy and not on: Start. On and no longer busy, or stopped:
// Finish. Otherwise nothing. For example, Mirror's bit set at tick 1 starts the run; the bit
// cleared at tick 5 finishes it with the tally's result.
void RunJournal::AfterTick(const AppState& state, bool stopped) {
    for (ReportFeature feature : kFeatures) {
        Running& run = Of(feature);
        const bool busy = (state.busyWord & BusyBitOf(feature)) != 0;
        // While stopped, a busy feature that is not yet on is never started.
        if (busy && !run.on && !stopped) {
            Start(feature);
            continue;
        }
        if (run.on && (!busy || stopped)) {
            Finish(state, feature, stopped ? RunResult::Stopped : run.tally.EndedResult());
            continue;
        }
        // A Forgets deletion that failed at once never made the step busy: a round of its own.
        if (!run.on && feature == ReportFeature::Forgets && run.tally.failed > 0)
            Finish(state, feature, run.tally.EndedResult());
    }
}

// Without a record file, no schedule is saved.
void RunJournal::Armed(const AppState& state) {
    if (recordFile_.empty())
        return;
    (void)SaveSchedule(platform_, recordFile_, ScheduledRuns(state, NowS(), RunnerWord(runner_)));
}

// Runs still on at the end are finished as Interrupted. The schedule is then saved empty, so no
// next run is announced.
void RunJournal::Ended(const AppState& state) {
    for (ReportFeature feature : kFeatures)
        if (Of(feature).on)
            Finish(state, feature, RunResult::Interrupted);
    if (recordFile_.empty())
        return;
    (void)SaveSchedule(platform_, recordFile_, {});
}

void RunJournal::RunStarted(ReportFeature feature) {
    Start(feature);
}

// Here the counts come from the caller, not from the acts or the tally. The run's tally is cleared
// by the reset below, and no schedule is saved.
void RunJournal::RunEnded(ReportFeature feature, RunResult result, const RunCounts& counts,
                          bool forgetsDeletesDirect, std::string_view note) {
    Running& run = Of(feature);
    const std::int64_t nowS = NowS();
    LastRun record{.feature = feature,
                   .startedS = run.on ? run.startedS : nowS,
                   .endedS = nowS,
                   .result = result,
                   .by = std::string(RunnerWord(runner_))};
    SetRunCounts(record, counts, forgetsDeletesDirect);
    run = Running{};
    EndJournalRun(feature, nowS, result);
    Keep(record, note);
}

} // namespace orv
