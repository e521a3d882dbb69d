/*
 * Keeps the run record file and follows a scheduler's runs. FormatRunRecords writes the "last"
 * lines and then the "next" lines in the fixed order Forgets, Mirror, Twin. ParseRunRecords reads
 * those lines back and keeps the first record of each kind for each feature. SaveLastRun and
 * SaveSchedule each read the whole file, replace only their own kind of line, and write it back
 * atomically through WriteRecords. RunJournal checks the busy word after each tick: a feature's
 * bit turning on starts its run, and the bit turning off or a stop finishes it. Finish merges the
 * counts gathered from the workers' acts with the tally of reports, then logs, saves, rearms the
 * schedule and tells the owner.
 */
#include "app/RunRecord.h"

#include "app/Scheduler.h"
#include "filesvc/PathUtil.h"
#include "sync/RecordFields.h"

#include <algorithm>
#include <charconv>

namespace orv {

namespace {

// Used to turn NowNs into whole seconds; integer division drops the fraction.
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// ScheduledRuns divides tick counts by this, so 35 ticks left become 3 seconds and 216000 ticks
// become 21600 seconds.
constexpr std::int64_t kTicksPerSecond = 10;

// This order fixes the order of the lines in the file and the order in which AfterTick visits the
// features.
constexpr ReportFeature kFeatures[] = {ReportFeature::Forgets, ReportFeature::Mirror,
                                       ReportFeature::Twin};

// The feature's bit in state.busyWord. A value outside the three gives 0, so AfterTick never sees
// that feature as busy.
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

// The inverse of FeatureKeyword over the three features. An unknown word gives nullopt, and the
// parser then passes over the whole line.
std::optional<ReportFeature> FeatureOfKeyword(std::string_view word) {
    for (ReportFeature f : kFeatures)
        if (FeatureKeyword(f) == word)
            return f;
    return std::nullopt;
}

// Empty fields are kept: "a\t\tb" gives "a", "", "b", a trailing tab gives a trailing empty field,
// and a line with no tab gives a single field.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// The whole text must be a number. An empty text, trailing characters as in "12x", or a value out
// of range each give nullopt. For unsigned types a leading minus also fails.
template <typename Int> std::optional<Int> ParseInt(std::string_view text) {
    Int value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Names and words of the record never hold tabs, line breaks or "=".
std::string Clean(std::string_view text) {
    std::string out;
    for (char c : text)
        out += (c == '\t' || c == '\n' || c == '\r' || c == '=') ? ' ' : c;
    return out;
}

// Refuses an empty or relative path with ENOENT before touching the disk. It then creates any
// missing parent folders and writes the whole text at once.
ErrorCode WriteRecords(Platform& platform, const Path& file, const RunRecords& records) {
    if (file.empty() || !file.is_absolute())
        return ENOENT;
    if (ErrorCode e = MakeFolderChain(platform, file.parent_path()); e != 0)
        return e;
    return platform.WriteFileAtomic(file, FormatRunRecords(records));
}

// Ticks left before a counter that counts up to `interval` acts; 0 when it acts on the next
// tick (the counters of a feature armed to run at once may sit past their interval).
std::int64_t TicksLeft(std::uint32_t counter, std::uint32_t interval) {
    // For example, counter 4 and interval 10 give 6 ticks left, while counter 12 and interval 10
    // give 0.
    return counter >= interval ? 0 : static_cast<std::int64_t>(interval - counter);
}

} // namespace

// This word is what the file stores. A value outside the enum falls back to "completed".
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
    return "completed";
}

// Searches the seven results through RunResultWord, so the two functions always round-trip. An
// unknown word gives nullopt, which makes the parser drop the line.
std::optional<RunResult> RunResultOfWord(std::string_view word) {
    for (RunResult r :
         {RunResult::Completed, RunResult::Failures, RunResult::Skipped, RunResult::Held,
          RunResult::Stopped, RunResult::Declined, RunResult::Interrupted})
        if (RunResultWord(r) == word)
            return r;
    return std::nullopt;
}

// The phrase used in Finish's log line, as in "Mirror folder: run ended with failures (daemon); 2
// copied, ...".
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

// Any code not listed here falls to Skipped, so a new report code counts as skipped work until it
// is listed.
RunReportKind RunReportKindOf(ReportCode code) {
    using C = ReportCode;
    switch (code) {
    case C::SourceShadowUnavailable:
    case C::PairHistoryUnavailable:
    case C::SourceEmptyCopyKept:
    case C::PairListOtherFolders:
    case C::PairFolderAbsent:
    case C::PairDeletionsHeld:
    case C::SourceRemovalsHeld:
    case C::PairSideMoved:
    case C::PairSideMovedEmpty:
    case C::SourceMoved:
    case C::SourceMovedEmpty:
        return RunReportKind::Held;
    case C::HoldCleared:
    case C::ConflictResolved:
    case C::ConflictChoiceGone:
    case C::SurvivorChanged:
    case C::ModesNotKept:
        return RunReportKind::Note;
    case C::ForgetsDeleteFailed:
    case C::ForgetsTrashFailed:
    case C::PairListNotWritten:
    case C::PairListNotSaved:
    case C::EntryNotCopied:
    case C::EntryNotReplaced:
    case C::EntryNotMoved:
    case C::EntryNotDeleted:
    case C::FolderNotMade:
    case C::FilesystemNotFlushed:
    case C::RunLedgerNotWritten:
        return RunReportKind::Failed;
    default:
        return RunReportKind::Skipped;
    }
}

// Note reports change no count.
void RunTally::Add(ReportCode code) {
    switch (RunReportKindOf(code)) {
    case RunReportKind::Held:
        ++held;
        break;
    case RunReportKind::Skipped:
        ++skipped;
        break;
    case RunReportKind::Failed:
        ++failed;
        break;
    case RunReportKind::Note:
        break;
    }
}

// Failed outranks skipped, which outranks held: a tally of held 3 and skipped 1 gives Skipped.
// This never returns Stopped, Declined or Interrupted; callers pass those themselves.
RunResult RunTally::EndedResult() const {
    if (failed > 0)
        return RunResult::Failures;
    if (skipped > 0)
        return RunResult::Skipped;
    if (held > 0)
        return RunResult::Held;
    return RunResult::Completed;
}

// Returns the value of the first entry with this name.
std::optional<std::uint64_t> LastRun::Count(std::string_view name) const {
    for (const auto& [n, value] : counts)
        if (n == name)
            return value;
    return std::nullopt;
}

// An existing name keeps its place. A new name is appended, so CountsText lists names in the order
// they were first set.
void LastRun::SetCount(std::string_view name, std::uint64_t value) {
    for (auto& [n, v] : counts) {
        if (n == name) {
            v = value;
            return;
        }
    }
    counts.emplace_back(std::string(name), value);
}

// For the Forgets folder only one of "deleted" or "trashed" is set, and "deleted" takes its value
// from c.removed.
void LastRun::SetCounts(const RunCounts& c, bool forgetsDeletesDirect) {
    if (feature == ReportFeature::Forgets) {
        if (forgetsDeletesDirect)
            SetCount("deleted", c.removed);
        else
            SetCount("trashed", c.trashed);
    } else {
        SetCount("copied", c.copied);
        SetCount("replaced", c.replaced);
        SetCount("removed", c.removed);
        SetCount("moved", c.movedAway);
    }
    // Held work adds the acts' own held count to the held reports that Finish put into c.holds.
    SetCount("held", c.held + c.holds);
    SetCount("skipped", c.skipped);
    SetCount("failed", c.failed);
}

// For example, copied 2 and failed 1 give "2 copied, 1 failed"; no counts give an empty text.
std::string LastRun::CountsText() const {
    std::string text;
    for (const auto& [name, value] : counts)
        text += (text.empty() ? "" : ", ") + std::to_string(value) + " " + name;
    return text;
}

// Returns the first match. The pointer points into `last` and is invalid once that vector changes.
const LastRun* RunRecords::LastOf(ReportFeature feature) const {
    for (const LastRun& run : last)
        if (run.feature == feature)
            return &run;
    return nullptr;
}

const NextRun* RunRecords::NextOf(ReportFeature feature) const {
    for (const NextRun& run : next)
        if (run.feature == feature)
            return &run;
    return nullptr;
}

// The Forgets folder has its own fixed keyword; the other features take FeatureWord.
std::string_view FeatureKeyword(ReportFeature feature) {
    return feature == ReportFeature::Forgets ? "forgets" : FeatureWord(feature);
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

// An empty result makes WriteRecords refuse and makes LoadRunRecords return no records.
Path RunRecordFile(const Path& stateFolder) {
    if (stateFolder.empty() || !stateFolder.is_absolute())
        return {};
    return stateFolder / std::string(kRunRecordName);
}

// Only the first record per feature is written, because LastOf and NextOf stop at the first match.
// Clean keeps a name or "by" from splitting the line or its fields.
std::string FormatRunRecords(const RunRecords& records) {
    std::string out;
    for (ReportFeature f : kFeatures) {
        if (const LastRun* run = records.LastOf(f)) {
            out += "last\t" + std::string(FeatureKeyword(f));
            out += "\tstarted=" + std::to_string(run->startedS);
            out += "\tended=" + std::to_string(run->endedS);
            out += "\tresult=" + std::string(RunResultWord(run->result));
            out += "\tby=" + Clean(run->by);
            for (const auto& [name, value] : run->counts)
                out += "\t" + Clean(name) + "=" + std::to_string(value);
            out += "\n";
        }
    }
    for (ReportFeature f : kFeatures) {
        if (const NextRun* next = records.NextOf(f)) {
            out += "next\t" + std::string(FeatureKeyword(f));
            out += "\tdue=" + std::to_string(next->dueS);
            out += "\tevery=" + std::to_string(next->everyS);
            out += "\tby=" + Clean(next->by) + "\n";
        }
    }
    return out;
}

RunRecords ParseRunRecords(std::string_view text) {
    RunRecords records;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line with no newline is still read. An empty line yields one empty field and is
        // skipped below.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::vector<std::string_view> fields = SplitTabs(line);
        // A record needs at least its kind and its feature.
        if (fields.size() < 2)
            continue;
        const auto feature = FeatureOfKeyword(fields[1]);
        if (!feature)
            continue;
        // Both records are filled from every line; only the one named by fields[0] is kept.
        LastRun run{.feature = *feature};
        NextRun next{.feature = *feature};
        // Turns false on a field without "=", a bad result word or a bad time; the whole line is
        // then dropped.
        bool whole = true;
        for (std::size_t i = 2; i < fields.size() && whole; ++i) {
            const std::size_t eq = fields[i].find('=');
            if (eq == std::string_view::npos) {
                whole = false;
                break;
            }
            const std::string_view name = fields[i].substr(0, eq);
            const std::string_view value = fields[i].substr(eq + 1);
            // "by" is set on both records, whichever kind the line is.
            if (name == "by") {
                run.by = next.by = std::string(value);
            } else if (fields[0] == "last" && name == "result") {
                const auto result = RunResultOfWord(value);
                whole = result.has_value();
                if (result)
                    run.result = *result;
            } else if (name == "started" || name == "ended" || name == "due" || name == "every") {
                const auto n = ParseInt<std::int64_t>(value);
                whole = n.has_value();
                if (!n)
                    break;
                (name == "started" ? run.startedS
                 : name == "ended" ? run.endedS
                 : name == "due"   ? next.dueS
                                   : next.everyS) = *n;
            } else if (fields[0] == "last") {
                // A value that is not an unsigned number is ignored without dropping the line.
                const auto n = ParseInt<std::uint64_t>(value);
                if (n) // a count; anything else is a field of a later version
                    run.SetCount(name, *n);
            }
        }
        if (!whole)
            continue;
        // The first line for each feature and kind wins. A line whose kind is neither "last" nor
        // "next" is parsed and then dropped.
        if (fields[0] == "last" && !records.LastOf(*feature))
            records.last.push_back(std::move(run));
        else if (fields[0] == "next" && !records.NextOf(*feature))
            records.next.push_back(std::move(next));
    }
    return records;
}

// A missing or unreadable file gives empty records, just as empty text does.
RunRecords LoadRunRecords(Platform& platform, const Path& file) {
    if (file.empty())
        return {};
    const auto text = platform.ReadWholeFile(file);
    return text ? ParseRunRecords(*text) : RunRecords{};
}

// A file that cannot be read counts as empty, so the write then holds only this record.
ErrorCode SaveLastRun(Platform& platform, const Path& file, const LastRun& run) {
    RunRecords records = LoadRunRecords(platform, file);
    // Removes every earlier record of this feature before appending. The file's line order still
    // follows kFeatures.
    std::erase_if(records.last, [&](const LastRun& r) { return r.feature == run.feature; });
    records.last.push_back(run);
    return WriteRecords(platform, file, records);
}

ErrorCode SaveSchedule(Platform& platform, const Path& file, const std::vector<NextRun>& next) {
    RunRecords records = LoadRunRecords(platform, file);
    // Skips the write when nothing changed, comparing due time, period and owner.
    if (records.next == next)
        return 0;
    records.next = next;
    return WriteRecords(platform, file, records);
}

std::vector<NextRun> ScheduledRuns(const AppState& state, std::int64_t nowS, std::string_view by) {
    std::vector<NextRun> out;
    if (!state.timerRunning)
        return out;
    const auto add = [&](ReportFeature feature, std::int64_t ticksLeft, std::int64_t every) {
        // Ticks are truncated to whole seconds. For example, 35 ticks left make the run due 3
        // seconds from nowS.
        out.push_back(NextRun{.feature = feature,
                              .dueS = nowS + ticksLeft / kTicksPerSecond,
                              .everyS = every / kTicksPerSecond,
                              .by = std::string(by)});
    };
    const ForgetsSettings& f = state.forgets;
    if (f.enabled)
        add(ReportFeature::Forgets, TicksLeft(f.tickCounter, f.intervalTicks), f.intervalTicks);
    const MirrorSettings& m = state.mirror;
    if (m.enabled) {
        // A run that works now is due now; the next one counts from its end.
        const bool working = m.runState != MirrorRunState::Idle;
        add(ReportFeature::Mirror, working ? 0 : TicksLeft(m.tickCounter, m.intervalTicks), 0);
    }
    const TwinSettings& t = state.twin;
    // Twin folders that run by hand only get no next-run line.
    if (t.enabled && t.runState != TwinRunState::ByHandOnly) {
        const bool working = t.runState != TwinRunState::Idle;
        add(ReportFeature::Twin, working ? 0 : TicksLeft(t.tickCounter, t.periodTicks), 0);
    }
    return out;
}

// Rounds up to the next step. For example, due 100, every 60 and now 250 give periods (150+59)/60
// = 3, so the result is 280. A due time already at or after now, or a period of zero or less, is
// returned unchanged.
std::int64_t NextDueFrom(const NextRun& next, std::int64_t nowS) {
    if (next.dueS >= nowS || next.everyS <= 0)
        return next.dueS;
    const std::int64_t periods = (nowS - next.dueS + next.everyS - 1) / next.everyS;
    return next.dueS + periods * next.everyS;
}

// Each act from a worker is added under the mutex to counts_, which holds three slots indexed by
// the feature's enum value.
RunJournal::RunJournal(Platform& platform, AppEvents& inner, ReportLog* log, Path recordFile,
                       std::string by)
    : platform_(platform), inner_(inner), log_(log), recordFile_(std::move(recordFile)),
      by_(std::move(by)) {
    acts_.OnAct([this](const Act& act) {
        const std::lock_guard lock(countsMutex_);
        counts_[static_cast<int>(act.feature)].Add(act);
    });
}

// Runs already in progress are unaffected; only later lines and records go to the new outputs.
void RunJournal::SetOutputs(ReportLog* log, Path recordFile) {
    log_ = log;
    recordFile_ = std::move(recordFile);
}

// Three slots, indexed by the feature's enum value, as counts_ is.
RunJournal::Running& RunJournal::Of(ReportFeature feature) {
    return runs_[static_cast<int>(feature)];
}

void RunJournal::PostAppMessage(AppMessage message) {
    inner_.PostAppMessage(message);
}

void RunJournal::Report(const orv::Report& report) {
    // Reports that come between runs (a step that refuses before it starts) count for the
    // next run of the feature, or, for the Forgets folder, for a round of their own.
    Of(report.feature).tally.Add(report.code);
    inner_.Report(report);
}

void RunJournal::FeatureRunEnded(ReportFeature feature) {
    inner_.FeatureRunEnded(feature);
}

// Only marks the run as started and logs it. Counts gathered so far stay in counts_ and go to this
// run.
void RunJournal::Start(ReportFeature feature, std::int64_t nowS) {
    Running& run = Of(feature);
    run.on = true;
    run.startedS = nowS;
    if (log_)
        log_->Append(std::string(FeatureTitle(feature)) + ": run started (" + by_ + ")");
}

void RunJournal::Finish(const AppState& state, ReportFeature feature, RunResult result) {
    Running& run = Of(feature);
    const std::int64_t nowS = platform_.NowNs() / kNsPerSecond;
    // A run finished without a Start, such as a Forgets round of its own, gets a start time equal
    // to its end time.
    LastRun record{.feature = feature,
                   .startedS = run.on ? run.startedS : nowS,
                   .endedS = nowS,
                   .result = result,
                   .by = by_};
    RunCounts counts;
    {
        // Taken, not read: the next run counts afresh.
        const std::lock_guard lock(countsMutex_);
        // Swapping in a fresh RunCounts leaves counts_ empty for the next run.
        std::swap(counts, counts_[static_cast<int>(feature)]);
    }
    // The report tally supplies holds, skipped and failed; the acts supply the rest.
    counts.holds = run.tally.held;
    counts.skipped = run.tally.skipped;
    counts.failed = run.tally.failed;
    record.SetCounts(counts, state.forgets.deleteDirect);
    // Resets the run before logging, so the feature is free to start again on a later tick.
    run = Running{};
    if (log_)
        log_->Append(std::string(FeatureTitle(feature)) + ": run " +
                     std::string(RunResultText(result)) + " (" + by_ + "); " + record.CountsText());
    // The schedule is rewritten after each run, since Mirror and Twin count their next run from
    // this end.
    if (!recordFile_.empty()) {
        // Best effort, as the log: the record only informs.
        (void)SaveLastRun(platform_, recordFile_, record);
        Armed(state);
    }
    // The owner is told even when there is neither a log nor a record file.
    if (onRunEnded)
        onRunEnded(record);
}

void RunJournal::AfterTick(const AppState& state, bool stopped) {
    const std::int64_t nowS = platform_.NowNs() / kNsPerSecond;
    for (ReportFeature feature : kFeatures) {
        Running& run = Of(feature);
        const bool busy = (state.busyWord & BusyBitOf(feature)) != 0;
        // A tick that stops the scheduler starts no run. `continue` also keeps a run from
        // finishing in the tick that started it.
        if (busy && !run.on && !stopped) {
            Start(feature, nowS);
            continue;
        }
        // A stop overrides the tally, so the run is recorded as Stopped even if it had failures.
        if (run.on && (!busy || stopped)) {
            Finish(state, feature, stopped ? RunResult::Stopped : run.tally.EndedResult());
            continue;
        }
        // A Forgets deletion that failed at once never made the step busy: a round of its own.
        if (!run.on && feature == ReportFeature::Forgets && run.tally.failed > 0)
            Finish(state, feature, run.tally.EndedResult());
    }
}

// Writes only when a record file is set, and SaveSchedule skips the write when nothing changed.
void RunJournal::Armed(const AppState& state) {
    if (recordFile_.empty())
        return;
    (void)SaveSchedule(platform_, recordFile_,
                       ScheduledRuns(state, platform_.NowNs() / kNsPerSecond, by_));
}

// Marks each run still on as interrupted, then clears all next-run lines. The last-run lines stay
// in the file.
void RunJournal::Ended(const AppState& state) {
    for (ReportFeature feature : kFeatures)
        if (Of(feature).on)
            Finish(state, feature, RunResult::Interrupted);
    if (recordFile_.empty())
        return;
    (void)SaveSchedule(platform_, recordFile_, {});
}

} // namespace orv
