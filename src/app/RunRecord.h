#pragma once

// The last run of each feature, and the next one a running scheduler has due, kept beside the
// report log ($XDG_STATE_HOME/Orvanta/runs.txt) so that `orvanta-cli status` can tell them
// whoever ran: the tray program, the daemon or `orvanta-cli run`. One line a record, fields
// separated by tabs, each but the first two "name=value", so that a reader passes over fields
// it does not know:
//
//     last	mirror	started=1765860900	ended=1765860960	result=failures	by=daemon
//     held=0
//     ... next	mirror	due=1765882560	every=21600	by=daemon
//
// Times are Unix seconds. The file is written whole and atomically; the instance lock keeps
// the writers apart (only the lock's holder runs anything).

#include "app/AppState.h"
#include "app/ReportLog.h"
#include "platform/Platform.h"
#include "res/Report.h"
#include "sync/RunCounts.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

inline constexpr std::string_view kRunRecordName = "runs.txt";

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

// What a report means for the run it came from.
enum class RunReportKind : std::uint8_t {
    Note,    // nothing was left undone
    Held,    // work held back on purpose (additions only, a copy kept, a deletion held)
    Skipped, // a source, a pair or an entry was left out of the run
    Failed,  // something the run tried did not happen
};
RunReportKind RunReportKindOf(ReportCode code);

// The reports of one run, by kind.
struct RunTally {
    std::uint64_t held = 0;
    std::uint64_t skipped = 0;
    std::uint64_t failed = 0;

    void Add(ReportCode code);
    // The result of a run that went through to its end.
    RunResult EndedResult() const;
};

struct LastRun {
    ReportFeature feature = ReportFeature::Mirror;
    std::int64_t startedS = 0;
    std::int64_t endedS = 0;
    RunResult result = RunResult::Completed;
    std::string by{}; // "tray", "daemon" or "run"
    // Counts by name, in the order shown: "held", "skipped", "failed", and "trashed" or
    // "deleted" for the Forgets folder. The engines' own counts of a run ("copied",
    // "replaced", "removed", ...) join here under their names; the format takes any name.
    std::vector<std::pair<std::string, std::uint64_t>> counts{};

    std::optional<std::uint64_t> Count(std::string_view name) const;
    void SetCount(std::string_view name, std::uint64_t value);
    // The run's own counts from its acts and reports: for the Forgets folder the entries
    // "trashed" (or "deleted" when it deletes directly), for the others the files "copied",
    // "replaced", "removed" and "moved" away; then "held", "skipped" and "failed".
    void SetCounts(const RunCounts& counts, bool forgetsDeletesDirect);
    // "2 copied, 0 replaced, ...", in the order kept.
    std::string CountsText() const;
    friend bool operator==(const LastRun&, const LastRun&) = default;
};

struct NextRun {
    ReportFeature feature = ReportFeature::Mirror;
    std::int64_t dueS = 0;
    std::int64_t everyS = 0; // the period that follows; 0 when none
    std::string by{};        // the scheduler's owner: "tray" or "daemon"
    friend bool operator==(const NextRun&, const NextRun&) = default;
};

struct RunRecords {
    std::vector<LastRun> last; // one per feature at most
    std::vector<NextRun> next;

    const LastRun* LastOf(ReportFeature feature) const;
    const NextRun* NextOf(ReportFeature feature) const;
    friend bool operator==(const RunRecords&, const RunRecords&) = default;
};

// "forgets", "mirror", "twins".
std::string_view FeatureKeyword(ReportFeature feature);
// "Forgets folder", "Mirror folder", "Twin folders".
std::string_view FeatureTitle(ReportFeature feature);

// The record file in the state folder; empty when the folder is not known.
Path RunRecordFile(const Path& stateFolder);
std::string FormatRunRecords(const RunRecords& records);
// Lines that do not parse are passed over: the record only informs.
RunRecords ParseRunRecords(std::string_view text);
RunRecords LoadRunRecords(Platform& platform, const Path& file);
// Replaces the feature's last run.
ErrorCode SaveLastRun(Platform& platform, const Path& file, const LastRun& run);
// Replaces every next-run line (none: nothing is scheduled).
ErrorCode SaveSchedule(Platform& platform, const Path& file, const std::vector<NextRun>& next);

// The runs the armed scheduler of `state` has due, from its tick counters: the Forgets
// folder's next check, the Mirror folder's next run, the Twin folders' next run (none while
// they run by hand only). A run that works now is due now. Nothing while the timer is stopped.
std::vector<NextRun> ScheduledRuns(const AppState& state, std::int64_t nowS, std::string_view by);

// The first time from the record's due time on, stepping by its period, that is not before
// `nowS`: a record written at arming still tells the next Forgets check hours later.
std::int64_t NextDueFrom(const NextRun& next, std::int64_t nowS);

// Follows the runs of a scheduler (the tray's or the daemon's) tick by tick through the busy
// word, and for each Mirror or Twin run, and each Forgets round that deletes, writes a line to
// the log when it starts and one with its result when it ends, and keeps its last-run record;
// the next-run record is written at arming and at each run's end. Reports pass through to
// `inner` and are counted for the run they belong to.
class RunJournal final : public AppEvents {
public:
    // `log` and `recordFile` may be null or empty: nothing is written there then.
    RunJournal(Platform& platform, AppEvents& inner, ReportLog* log, Path recordFile,
               std::string by);

    void PostAppMessage(AppMessage message) override;
    void Report(const orv::Report& report) override;
    void FeatureRunEnded(ReportFeature feature) override;

    // Where the log lines and the records go, for an owner that learns of them later.
    void SetOutputs(ReportLog* log, Path recordFile);

    // After each tick of the scheduler; `stopped` when a step stopped it.
    void AfterTick(const AppState& state, bool stopped);
    // After arming (start, a settings change, a reload): the next runs as armed.
    void Armed(const AppState& state);
    // The scheduler ends for good: a run still working counts as interrupted, and no next
    // run is due from it.
    void Ended(const AppState& state);

    // Called with each run's record as it ends (the tray tells of failures).
    std::function<void(const LastRun&)> onRunEnded;

    // The acts of the runs it watches: the owner points the state's `acts` here.
    RunActs& acts() { return acts_; }

private:
    struct Running {
        bool on = false;
        std::int64_t startedS = 0;
        RunTally tally;
    };
    Running& Of(ReportFeature feature);
    void Start(ReportFeature feature, std::int64_t nowS);
    void Finish(const AppState& state, ReportFeature feature, RunResult result);

    Platform& platform_;
    AppEvents& inner_;
    ReportLog* log_;
    Path recordFile_;
    std::string by_;
    Running runs_[3];
    RunActs acts_;
    std::mutex countsMutex_; // the acts come from the workers
    RunCounts counts_[3];
};

} // namespace orv
