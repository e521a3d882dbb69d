/*
 * Builds the output of the status and log commands: the settings as the store reads them, the runs
 * and holds from the run records, the instance holding the lock, the journal of actions and the
 * last report lines. ShowStatus loads every settings section even when one fails, keeping the
 * first problem. It then gathers one RunsView and passes it to either the text lines or ShowJson,
 * so both outputs describe the same runs. While the settings cannot be read, feature settings and
 * next runs are withheld (null in JSON), but last runs still show. ShowLog prints the report log
 * whole or only its tail.
 */
#include "cli/StatusCommand.h"

#include "app/RunJournal.h"
#include "cli/CliEvents.h"
#include "cli/HoldCommands.h"
#include "cli/JournalAccess.h"
#include "cli/JsonText.h"
#include "cli/RunLog.h"
#include "cli/StartupSettings.h"
#include "filesvc/DriveInfo.h"
#include "filesvc/PathList.h"
#include "filesvc/PathUtil.h"
#include "forgets/ForgetsEngine.h"
#include "records/AdditionsOnlyRecord.h"
#include "records/RecordFile.h"
#include "records/RecordFiles.h"
#include "records/ReportLog.h"
#include "records/RunRecords.h"
#include "settings/InstanceLock.h"
#include "settings/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace orv::cli {

namespace {

const char* OnOff(std::uint32_t value) {
    return value != 0 ? "on" : "off";
}

// Empty text becomes "(none)", so a blank value shows as a word rather than a gap after its label.
std::string Shown(std::string_view text) {
    return text.empty() ? std::string("(none)") : std::string(text);
}

// One Status call gives three states: no result is "missing", and a result that is not a folder is
// "not a folder". For example, "/data/x (missing)".
std::string FolderLine(Platform& platform, const std::string& folder) {
    if (folder.empty())
        return "(not set)";
    auto info = platform.Status(Path(folder));
    const char* state = !info ? "missing" : info->IsFolder() ? "exists" : "not a folder";
    return folder + " (" + state + ")";
}

// Maps stored choices 0, 2 and 3 to their words. Choice 1 and any value out of range read as "1
// minute", so a bad stored value still prints.
const char* IntervalText(std::uint32_t choice) {
    switch (choice) {
    case 0:
        return "10 seconds";
    case 2:
        return "10 minutes";
    case 3:
        return "1 hour";
    default:
        return "1 minute";
    }
}

// The capacity rule as it stands on the folder's drive now: the threshold the Forgets step
// would compare the folder's size with, or why it has none.
std::string CapacityLine(Platform& platform, const ForgetsSettings& f) {
    // Each early return names the first reason no threshold can be computed: the folder is unset,
    // then the folder is missing, then the drive size cannot be read.
    const std::string rests = "capacity rule rests: ";
    if (f.folder.empty())
        return rests + "the folder is not set";
    const auto info = platform.Status(Path(f.folder));
    if (!info || !info->IsFolder())
        return rests + "the folder is missing";
    std::uint64_t total = 0;
    // Only the total is asked for; the other two outputs are passed as null.
    if (!GetDiskSpace(platform, Path(f.folder), &total, nullptr, nullptr))
        return rests + "the drive size cannot be read";
    // The threshold comes from ForgetsCapacityThreshold applied to the drive total and the stored
    // percent, so this line uses the same function rather than its own formula.
    return "drive size " + std::to_string(total) + " bytes, threshold " +
           std::to_string(ForgetsCapacityThreshold(f.capacityPercent, total)) + " bytes (" +
           std::to_string(f.capacityPercent) + " %)";
}

// What the status knows besides the settings: the runs, the scheduler that runs them and the
// holds.
struct RunsView {
    // Stays empty when no record file exists yet.
    RunRecords records;
    ErrorCode recordsError = 0;            // the run records could not be read
    std::optional<InstanceKind> scheduler; // the tray or the daemon, when one runs now
    std::vector<Hold> holds;
    // The platform clock in whole seconds, taken once so that every next-run line compares with
    // the same moment.
    std::int64_t nowS = 0;
};

RunsView LoadRunsView(CliContext& c) {
    RunsView view;
    auto records = LoadRunRecords(c.platform, RunRecordFile(LogFolderOf(c)));
    // A missing record file is not an error: the records stay empty and recordsError stays 0. Any
    // other failure is kept so each feature's last-run line can report it.
    if (records)
        view.records = std::move(*records);
    else if (!IsNotFound(records.error()))
        view.recordsError = records.error();
    // Only a tray or daemon holder counts as a scheduler. Any other kind of holder leaves
    // scheduler empty, so next runs read as having no scheduler.
    if (IsAnotherInstanceRunning(c.platform)) {
        const auto kind = ReadInstanceHolder(c.platform).kind;
        if (kind == InstanceKind::Tray || kind == InstanceKind::Daemon)
            view.scheduler = kind;
    }
    view.holds = LoadHolds(c.platform);
    // Integer division truncates: 5 999 999 999 ns gives 5 s.
    view.nowS = c.platform.NowNs() / 1'000'000'000;
    return view;
}

std::string LocalTime(CliContext& c, std::int64_t seconds, const char* format) {
    return FormatLocalTime(format, seconds, c.platform.UtcOffsetAt(seconds));
}

// Any word other than tray, daemon and run, including an empty one, reads "another program".
const char* ByText(std::string_view by) {
    if (by == "tray")
        return "the tray program";
    if (by == "daemon")
        return "the daemon";
    if (by == "run")
        return "orvanta-cli run";
    return "another program";
}

// Joins the counts as "N name", separated by commas, in the order run.counts iterates. No counts
// give an empty string, which LastRunLine then leaves off.
std::string CountsText(const LastRun& run) {
    std::string out;
    for (const auto& [name, value] : run.counts)
        out += (out.empty() ? "" : ", ") + std::to_string(value) + " " + name;
    return out;
}

std::string LastRunLine(CliContext& c, const RunsView& v, ReportFeature feature) {
    // A records read error is checked first, because LastOf on the empty records would otherwise
    // report that no run was ever made.
    if (v.recordsError != 0)
        return std::string("last run: not known, the run records cannot be read (") +
               RecordErrorText(v.recordsError) + ")";
    const LastRun* run = v.records.LastOf(feature);
    if (!run)
        return "last run: none recorded";
    std::string line = "last run: " + LocalTime(c, run->endedS, "%Y-%m-%d %H:%M") + " by " +
                       ByText(run->by) + ", " + std::string(RunResultText(run->result));
    const std::string counts = CountsText(*run);
    return counts.empty() ? line : line + "; " + counts;
}

// The period of a feature's runs in words, from the settings; empty when it runs by hand only.
std::string PeriodText(const AppState& state, ReportFeature feature) {
    // Only Twins can be by hand only, with interval 0. Mirror prints its stored hours as they are,
    // even 0.
    switch (feature) {
    case ReportFeature::Forgets:
        return std::string("every ") + IntervalText(state.forgets.intervalChoice);
    case ReportFeature::Mirror:
        return "every " + std::to_string(state.mirror.intervalHours) + " hours";
    case ReportFeature::Twin:
        return state.twin.intervalHours == 0
                   ? std::string()
                   : "every " + std::to_string(state.twin.intervalHours) + " hours";
    }
    // Reached only for a value outside the three features.
    return {};
}

// The next run as the running scheduler has it due; none while no scheduler runs, the feature
// is off or runs by hand only.
const NextRun* DueRun(const RunsView& v, const AppState& state, ReportFeature feature) {
    if (!v.scheduler || !FeatureIsOn(state, feature))
        return nullptr;
    return v.records.NextOf(feature);
}

std::string NextRunLine(CliContext& c, const RunsView& v, const AppState& state,
                        ReportFeature feature, bool saved) {
    const char* label = feature == ReportFeature::Forgets ? "next check: " : "next run: ";
    // The checks go from the most basic cause to the least: feature off, by hand only, never set
    // up, no scheduler, then a scheduler with no due record. The first that applies names why
    // there is no time.
    if (!FeatureIsOn(state, feature))
        return std::string(label) + "none, the feature is off";
    const std::string period = PeriodText(state, feature);
    if (period.empty())
        return std::string(label) + "none, it runs by hand only (orvanta-cli run twins)";
    // saved is false as well when the settings could not be read, since ShowStatus passes only
    // saved settings that read cleanly.
    if (!saved)
        return std::string(label) + "none, set-up was never done";
    if (!v.scheduler)
        return std::string(label) +
               "none, neither the tray program nor the daemon runs (either "
               "runs it " +
               period + ")";
    const NextRun* next = DueRun(v, state, feature);
    if (!next)
        return std::string(label) + "not known (" + ByText(InstanceKindName(*v.scheduler)) +
               " runs it " + period + ")";
    // A due time at or before now means the run is overdue or starting, so "now" is shown instead
    // of a past clock time.
    const std::int64_t due = NextDueFrom(*next, v.nowS);
    if (due <= v.nowS)
        return std::string(label) + "now (" + ByText(next->by) + ")";
    return std::string(label) + LocalTime(c, due, "%Y-%m-%d %H:%M") + " by " + ByText(next->by) +
           ", then " + period;
}

std::size_t HoldCount(const RunsView& v, ReportFeature feature) {
    std::size_t n = 0;
    for (const Hold& hold : v.holds)
        n += hold.feature == feature ? 1 : 0;
    return n;
}

void ShowRuns(CliContext& c, const RunsView& v, const AppState& state, ReportFeature feature,
              bool saved) {
    c.out << "  " << LastRunLine(c, v, feature) << "\n";
    c.out << "  " << NextRunLine(c, v, state, feature, saved) << "\n";
    // Forgets has no holds line, so its section ends after the two run lines.
    if (feature != ReportFeature::Forgets) {
        const std::size_t holds = HoldCount(v, feature);
        c.out << "  holds: "
              << (holds == 0 ? std::string("none") : std::to_string(holds) + " (listed below)")
              << "\n";
    }
}

void ShowForgets(CliContext& c, const ForgetsSettings& f) {
    c.out << "Forgets folder: " << OnOff(f.enabled) << "\n";
    c.out << "  folder: " << FolderLine(c.platform, f.folder) << "\n";
    c.out << "  volume name: " << Shown(f.volumeName) << "\n";
    c.out << "  keeps up to " << f.capacityPercent << " % of the drive, checked every "
          << IntervalText(f.intervalChoice) << "\n";
    c.out << "  " << CapacityLine(c.platform, f) << "\n";
    c.out << "  retention: ";
    // periodInDays picks the unit: 30 with false prints "30 months".
    if (f.retentionOn)
        c.out << f.retentionPeriod << (f.periodInDays ? " days" : " months") << "\n";
    else
        c.out << "off\n";
    c.out << "  deletes " << (f.deleteDirect ? "directly" : "to the trash") << "\n";
}

void ShowMirror(CliContext& c, const MirrorSettings& m) {
    c.out << "Mirror folder: " << OnOff(m.enabled) << "\n";
    c.out << "  folder: " << FolderLine(c.platform, m.folder) << "\n";
    c.out << "  volume name: " << Shown(m.volumeName) << "\n";
    c.out << "  every " << m.intervalHours << " hours; shadow copies "
          << (m.shadowOn ? "on, " + std::to_string(m.keepCount) + " kept" : "off") << "\n";
    c.out << "  sources: " << m.sources.size() << "\n";
    for (const MirrorSource& source : m.sources)
        c.out << "    " << (source.name.empty() ? "No Name" : source.name) << ": " << source.path
              << "\n";
}

void ShowTwins(CliContext& c, const TwinSettings& t) {
    c.out << "Twin folders: " << OnOff(t.enabled) << "\n";
    // Interval 0 prints as by hand only, matching PeriodText. The history folder gets the same
    // existence check as the feature folders.
    c.out << "  "
          << (t.intervalHours == 0 ? std::string("by hand only")
                                   : "every " + std::to_string(t.intervalHours) + " hours")
          << "; history "
          << (t.historyOn ? "on in " + FolderLine(c.platform, t.folder) + ", " +
                                std::to_string(t.keepCount) + " kept"
                          : std::string("off"))
          << "\n";
    if (t.historyOn)
        c.out << "  history volume name: " << Shown(t.volumeName) << "\n";
    c.out << "  pairs: " << t.pairs.size() << "\n";
    for (const TwinPairRecord& pair : t.pairs) {
        c.out << "    " << (pair.name.empty() ? "No Name" : pair.name) << ": "
              << pair.elder.folderText << " (volume " << Shown(pair.elder.volumeName) << ") <-> "
              << pair.younger.folderText << " (volume " << Shown(pair.younger.volumeName) << ")";
        // youngerName is the pair's name as the second list holds it. A mismatch is flagged, not
        // resolved, so the user can see which entry differs.
        if (pair.youngerName != pair.name)
            c.out << "  [the pair lists disagree here]";
        c.out << "\n";
    }
}

// The run records that a run found damaged and kept aside before starting them afresh.
std::vector<Path> DamagedRecords(CliContext& c) {
    // Files from the data folder come first, then those from the log folder.
    std::vector<Path> found =
        SetAsideRecordFiles(c.platform, RecordFolder::Data, DataFolderOf(c.platform));
    for (Path& path : SetAsideRecordFiles(c.platform, RecordFolder::State, LogFolderOf(c)))
        found.push_back(std::move(path));
    return found;
}

// Every line of the log, oldest first; what cannot be read is said on stderr.
std::vector<std::string> AllLogLines(CliContext& c) {
    const ReportLog log(c.platform, LogFolderOf(c));
    auto lines = log.ReadLines();
    if (lines)
        return std::move(*lines);
    // A missing log is normal before any report and prints nothing. Any other error is passed to
    // strerror, so it is treated as an errno value.
    if (!IsNotFound(lines.error()))
        c.err << "orvanta-cli: the log in " << log.folder().string()
              << " cannot be read: " << std::strerror(lines.error()) << "\n";
    return {};
}

// The last `count` lines of the report log.
std::vector<std::string> LastLogLines(CliContext& c, std::size_t count) {
    std::vector<std::string> lines = AllLogLines(c);
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

// The number of report-log lines that status shows, in text and in JSON alike.
constexpr std::size_t kRecentLines = 5;

// The journal of actions as status tells it: its size and the span of its runs.
struct JournalView {
    // Set even when the journal does not open, so messages can name the file.
    Path file;
    std::optional<JournalSpan> span; // none: no journal yet, or it cannot be read
    // When not empty, shown in place of the span. It is filled by OpenJournalToRead or by a failed
    // Span().
    std::string problem;
};

JournalView LoadJournalView(CliContext& c) {
    JournalView view;
    view.file = JournalFileOf(c);
    auto journal = OpenJournalToRead(c, &view.problem);
    // If the journal does not open, the view returns with no span and whatever problem text
    // OpenJournalToRead left.
    if (!journal)
        return view;
    auto span = journal->Span();
    if (span)
        view.span = *span;
    else
        view.problem = "the journal " + view.file.string() + " cannot be read (" +
                       std::strerror(span.error()) + ")";
    // The file's own size, with its write-ahead log: what the disk holds for it.
    if (view.span)
        if (auto status = c.platform.Status(view.file))
            view.span->bytes = std::max<std::uint64_t>(view.span->bytes, status->size);
    return view;
}

// Binary megabytes to one decimal: 1 572 864 bytes prints "1.5 MB".
std::string MegabytesText(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

void ShowJournalLine(CliContext& c) {
    const JournalView view = LoadJournalView(c);
    c.out << "\nJournal of actions: ";
    if (!view.problem.empty()) {
        c.out << view.problem << "\n";
        return;
    }
    // No span and zero runs both read as empty. firstS and lastS are read only after this check.
    if (!view.span || view.span->runs == 0) {
        c.out << "empty (runs that act on files are recorded in " << view.file.string() << ")\n";
        return;
    }
    const JournalSpan& span = *view.span;
    c.out << span.runs << (span.runs == 1 ? " run, " : " runs, ") << span.entries
          << (span.entries == 1 ? " action, " : " actions, ") << MegabytesText(span.bytes)
          << ", from " << IsoTime(c, *span.firstS) << " to " << IsoTime(c, *span.lastS)
          << " (orvanta-cli journal)\n";
}

nlohmann::ordered_json JsonJournal(CliContext& c) {
    const JournalView view = LoadJournalView(c);
    nlohmann::ordered_json object = {{"file", view.file.string()}};
    object["error"] =
        view.problem.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(view.problem);
    // Times are given only when there is at least one run. Without a span the counts fall to 0,
    // and error stays null unless a problem text was set.
    const bool some = view.span && view.span->runs > 0;
    object["bytes"] = view.span ? view.span->bytes : 0;
    object["runs"] = view.span ? view.span->runs : 0;
    object["actions"] = view.span ? view.span->entries : 0;
    object["first"] =
        some ? nlohmann::ordered_json(IsoTime(c, *view.span->firstS)) : nlohmann::ordered_json();
    object["last"] =
        some ? nlohmann::ordered_json(IsoTime(c, *view.span->lastS)) : nlohmann::ordered_json();
    return object;
}

void ShowRecentReports(CliContext& c) {
    const std::vector<std::string> lines = LastLogLines(c, kRecentLines);
    if (lines.empty())
        return;
    c.out << "\nRecent reports (" << ReportLog(c.platform, LogFolderOf(c)).file().string()
          << "):\n";
    for (const std::string& line : lines)
        c.out << "  " << line << "\n";
}

// Sources and pairs whose last run copied only new entries: nothing was replaced, removed or
// carried over there, and it goes on that way until the shadow or history folder is usable.
void ShowAdditionsOnly(CliContext& c) {
    const auto read = LoadAdditionsOnly(c.platform);
    if (!read) {
        // No record file means no entry to show, so nothing prints. Any other read failure is
        // reported in the status text, not on stderr.
        if (!IsNotFound(read.error()))
            c.out << "\nRunning additions only: the record cannot be read ("
                  << RecordErrorText(read.error()) << ")\n";
        return;
    }
    const std::vector<AdditionsOnlyEntry>& entries = *read;
    if (entries.empty())
        return;
    c.out << "\nRunning additions only (nothing replaced, removed or carried over):\n";
    for (const AdditionsOnlyEntry& e : entries) {
        // Nanoseconds become whole seconds before being formatted as local time.
        const std::int64_t seconds = e.sinceNs / 1'000'000'000;
        // Each entry is worded by RenderReportEnglish from a Report built from its reason,
        // feature, subject and path.
        c.out << "  since "
              << FormatLocalTime("%Y-%m-%d %H:%M", seconds, c.platform.UtcOffsetAt(seconds)) << ": "
              << RenderReportEnglish(Report{
                     .code = e.reason, .feature = e.feature, .subject = e.subject, .path = e.path})
              << "\n";
    }
}

} // namespace

// With a count, only the last lines are printed; without one, the whole log. A log that cannot be
// read prints nothing and still exits OK, its reason having gone to stderr.
int ShowLog(CliContext& context, std::optional<std::size_t> lastLines) {
    const std::vector<std::string> lines =
        lastLines ? LastLogLines(context, *lastLines) : AllLogLines(context);
    for (const std::string& line : lines)
        context.out << line << "\n";
    return kExitOk;
}

namespace {

using Json = nlohmann::ordered_json;

// An empty folder gives false without calling Status.
bool IsFolder(Platform& platform, const std::string& folder) {
    if (folder.empty())
        return false;
    auto info = platform.Status(Path(folder));
    return info && info->IsFolder();
}

constexpr std::string_view kSetUpCommand = "orvanta-cli settings set mirror.enabled on";

// Unlike the text line, this does not look at recordsError.
Json JsonLastRun(CliContext& c, const RunsView& v, ReportFeature feature) {
    const LastRun* run = v.records.LastOf(feature);
    if (!run)
        return nullptr;
    Json counts = Json::object();
    for (const auto& [name, value] : run->counts)
        counts[name] = value;
    return {{"started", IsoTime(c, run->startedS)}, {"ended", IsoTime(c, run->endedS)},
            {"startedUnix", run->startedS},         {"endedUnix", run->endedS},
            {"result", RunResultWord(run->result)}, {"by", run->by},
            {"counts", std::move(counts)}};
}

Json JsonNextRun(CliContext& c, const RunsView& v, const AppState& state, ReportFeature feature,
                 bool saved) {
    // Settings never saved, no scheduler, the feature off or by hand only all give null.
    const NextRun* next = saved ? DueRun(v, state, feature) : nullptr;
    if (!next || PeriodText(state, feature).empty())
        return nullptr;
    // Clamped to now, so an overdue run reports the current time rather than a past one. The text
    // output says "now" in the same case.
    const std::int64_t due = std::max(NextDueFrom(*next, v.nowS), v.nowS);
    return {{"due", IsoTime(c, due)}, {"dueUnix", due}, {"by", next->by}};
}

Json JsonHolds(CliContext& c, const RunsView& v, ReportFeature feature) {
    Json holds = Json::array();
    for (const Hold& hold : v.holds) {
        if (hold.feature != feature)
            continue;
        const std::int64_t since = hold.sinceNs / 1'000'000'000;
        // The answer is read for each hold on its own. Any decision other than None fills
        // "answer"; with None, "answer" stays null.
        const HoldAnswer answer = ReadHoldAnswer(c.platform, hold.feature, hold.key, &hold).answer;
        Json pending;
        if (answer.decision != HoldDecision::None) {
            const std::int64_t answered = answer.answeredNs / 1'000'000'000;
            pending = {
                {"decision", answer.decision == HoldDecision::Confirm ? "confirm" : "restore"},
                {"answered", IsoTime(c, answered)},
                {"answeredUnix", answered},
                {"text", PendingAnswerText(c, hold, answer)}};
        }
        holds.push_back({{"name", HoldDisplayName(c, hold)},
                         {"key", hold.key},
                         {"entries", hold.entries.size()},
                         {"since", IsoTime(c, since)},
                         {"movedFrom", hold.movedFrom.empty() ? Json() : Json(hold.movedFrom)},
                         {"answer", pending}});
    }
    return holds;
}

// The run fields every feature object has, settings readable or not.
void AddJsonRuns(Json& object, CliContext& c, const RunsView& v, const AppState& state,
                 ReportFeature feature, bool saved, bool readable) {
    // While the settings cannot be read, the state holds defaults, so schedule and nextRun are
    // null rather than derived from them. lastRun comes from the run records and is still given.
    const std::string period = readable ? PeriodText(state, feature) : std::string();
    object["schedule"] = readable ? Json(period.empty() ? "by hand only" : period) : Json();
    object["lastRun"] = JsonLastRun(c, v, feature);
    object["nextRun"] = readable ? JsonNextRun(c, v, state, feature, saved) : Json();
    if (feature != ReportFeature::Forgets)
        object["holds"] = JsonHolds(c, v, feature);
}

Json JsonForgets(CliContext& c, const ForgetsSettings& f) {
    return {{"folder", f.folder},
            {"folderExists", IsFolder(c.platform, f.folder)},
            {"capacityPercent", f.capacityPercent},
            {"checkInterval", IntervalText(f.intervalChoice)},
            {"expire", f.retentionOn},
            {"expireAfter", f.retentionPeriod},
            {"expireUnit", f.periodInDays ? "days" : "months"},
            {"deleteDirectly", f.deleteDirect}};
}

Json JsonMirror(CliContext& c, const MirrorSettings& m) {
    Json sources = Json::array();
    for (const MirrorSource& source : m.sources)
        sources.push_back({{"name", source.name},
                           {"path", source.path},
                           {"exists", IsFolder(c.platform, source.path)}});
    return {{"folder", m.folder},
            {"folderExists", IsFolder(c.platform, m.folder)},
            {"intervalHours", m.intervalHours},
            {"shadows", m.shadowOn},
            {"shadowCount", m.keepCount},
            {"sources", std::move(sources)}};
}

Json JsonTwins(CliContext& c, const TwinSettings& t) {
    Json pairs = Json::array();
    for (const TwinPairRecord& p : t.pairs)
        pairs.push_back({{"name", p.name},
                         {"elder", p.elder.folderText},
                         {"elderExists", IsFolder(c.platform, p.elder.folderText)},
                         {"younger", p.younger.folderText},
                         {"youngerExists", IsFolder(c.platform, p.younger.folderText)},
                         {"listsAgree", p.youngerName == p.name}});
    return {{"intervalHours", t.intervalHours},
            {"history", t.historyOn},
            {"historyFolder", t.folder},
            {"historyCount", t.keepCount},
            {"pairs", std::move(pairs)}};
}

// One feature's object: "enabled" first, its settings while they can be read, then its runs.
Json JsonFeature(CliContext& c, const RunsView& v, const AppState& state, ReportFeature feature,
                 bool enabled, Json settings, bool saved, bool readable) {
    // enabled is null while the settings are unreadable. The settings keys are merged after it, so
    // "enabled" stays the first key of the ordered object.
    Json object = {{"enabled", readable ? Json(enabled) : Json()}};
    if (readable)
        object.update(settings);
    AddJsonRuns(object, c, v, state, feature, saved, readable);
    return object;
}

void ShowJson(CliContext& c, const AppState& state, SettingsStore& store, bool saved,
              const std::optional<SettingsReadProblem>& problem, const RunsView& v) {
    const bool running = IsAnotherInstanceRunning(c.platform);
    const bool readable = !problem;
    Json status;
    status["settingsFile"] = store.file().string();
    status["settingsReadable"] = readable;
    // Null unless a problem replaces it below, so the key is always present.
    status["settingsError"] = nullptr;
    if (problem) {
        Json values = Json::array();
        for (const SettingsValueProblem& value : problem->values)
            values.push_back(
                {{"line", value.line ? Json(value.line) : Json()}, {"message", value.what}});
        status["settingsError"] = {{"line", problem->line ? Json(problem->line) : Json()},
                                   {"message", problem->what},
                                   {"text", UnreadableSettingsText(*problem)},
                                   {"values", std::move(values)}};
    }
    Json aside = Json::array();
    for (const Path& file : store.SetAsideFiles())
        aside.push_back(file.string());
    status["setAside"] = std::move(aside);
    // Whether set-up was done is unknown while the file cannot be read, so setUp is null then.
    status["setUp"] = readable ? Json(saved) : Json();
    // Present only when the settings read cleanly and were never saved.
    status["setUpCommand"] = saved || !readable ? Json() : Json(std::string(kSetUpCommand));
    status["runningInstance"] =
        running ? Json(DescribeInstanceHolder(ReadInstanceHolder(c.platform))) : Json();
    status["volumeCheck"] = readable ? Json(state.general.volumeCheck) : Json();
    status["forgets"] = JsonFeature(c, v, state, ReportFeature::Forgets, state.forgets.enabled,
                                    JsonForgets(c, state.forgets), saved, readable);
    status["mirror"] = JsonFeature(c, v, state, ReportFeature::Mirror, state.mirror.enabled,
                                   JsonMirror(c, state.mirror), saved, readable);
    status["twins"] = JsonFeature(c, v, state, ReportFeature::Twin, state.twin.enabled,
                                  JsonTwins(c, state.twin), saved, readable);
    status["journal"] = JsonJournal(c);
    // Goes through LastLogLines, so a log read error goes to stderr and stdout holds only the
    // JSON.
    status["recentReports"] = LastLogLines(c, kRecentLines);
    c.out << JsonText(status) << "\n";
}

} // namespace

int ShowStatus(CliContext& context, bool json) {
    CliEvents events(context.err);
    AppState state(context.platform, events);
    SettingsStore store(context.platform);
    // Read only: an unreadable file is told of here and set aside only by a command that saves.
    const bool saved = store.LoadGeneralSettings(state.general) != 0;
    // The general section's problem, if any, is kept over any later problem from the feature
    // loads.
    std::optional<SettingsReadProblem> problem = store.readProblem();
    // Shown whether or not they are in effect.
    store.LoadForgetsSettings(state.forgets);
    store.LoadMirrorSettings(state.mirror);
    store.LoadTwinSettings(state.twin);
    if (!problem)
        problem = store.readProblem();
    const RunsView runs = LoadRunsView(context);

    if (json) {
        // An unreadable file is passed as not saved, which keeps every next run null.
        ShowJson(context, state, store, saved && !problem, problem, runs);
        return kExitOk;
    }
    context.out << "Settings file: " << store.file().string() << "\n";
    if (problem)
        context.out << (problem->WrongValues() ? "Settings: CANNOT BE USED: "
                                               : "Settings: CANNOT BE READ: ")
                    << UnreadableSettingsText(*problem) << "\n";
    else
        context.out << "Settings saved: "
                    << (saved ? std::string("yes")
                              : "no: set-up was never done, so nothing runs; \"" +
                                    std::string(kSetUpCommand) +
                                    "\" (or forgets.enabled, twins.enabled) sets it up")
                    << "\n";
    for (const Path& aside : store.SetAsideFiles())
        context.out << "Set aside as unreadable: " << aside.string() << "\n";
    for (const Path& aside : DamagedRecords(context))
        context.out << "Record set aside as damaged: " << aside.string() << "\n";
    const Path lock = InstanceLockPath(context.platform);
    context.out << "Running instance: "
                << (IsAnotherInstanceRunning(context.platform)
                        ? "yes, " + DescribeInstanceHolder(ReadInstanceHolder(context.platform))
                        : std::string("none"))
                << " [lock " << Shown(lock.string()) << "]\n";
    // Next-run lines need both saved settings and no read problem, the same two conditions
    // LoadStartupSettings requires before it leaves any feature on.
    const bool inEffect = saved && !problem;
    if (problem) {
        // The features' settings are not known; what ran before still is.
        for (ReportFeature feature :
             {ReportFeature::Forgets, ReportFeature::Mirror, ReportFeature::Twin}) {
            context.out << "\n"
                        << FeatureTitle(feature) << ": not known (the settings file "
                        << "cannot be read)\n";
            // Last runs still print, because they come from the run records, not the settings.
            context.out << "  " << LastRunLine(context, runs, feature) << "\n";
        }
    } else {
        context.out << "Volume-name check: " << OnOff(state.general.volumeCheck) << "\n\n";
        ShowForgets(context, state.forgets);
        ShowRuns(context, runs, state, ReportFeature::Forgets, inEffect);
        context.out << "\n";
        ShowMirror(context, state.mirror);
        ShowRuns(context, runs, state, ReportFeature::Mirror, inEffect);
        context.out << "\n";
        ShowTwins(context, state.twin);
        ShowRuns(context, runs, state, ReportFeature::Twin, inEffect);
    }
    // These sections print whether or not the settings could be read.
    ShowAdditionsOnly(context);
    ShowHolds(context);
    ShowJournalLine(context);
    ShowRecentReports(context);
    return kExitOk;
}

} // namespace orv::cli
