/*
 * Implements the "journal" and "undo" commands and the parser behind --since. ShowJournal turns
 * its arguments into a JournalFilter, opens the journal read-only through OpenJournalToRead, and
 * prints either the list of runs or one run with every one of its entries, as text or through
 * JsonText. UndoJournaledRun holds the instance lock unless it is a dry run, opens the journal
 * with the report log attached, loads the Twin pairs and hands the run to UndoJournalRun. It then
 * prints each step and a one-line summary, which also goes to the report log. Bad arguments and
 * unknown runs exit with kExitUsage, and unreadable journals with kExitSkipped.
 */
#include "cli/JournalCommands.h"

#include "app/UndoRun.h"
#include "cli/JournalAccess.h"
#include "cli/JsonText.h"
#include "cli/RunLog.h"
#include "filesvc/PathUtil.h"
#include "settings/InstanceLock.h"
#include "settings/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstring>

#include <unistd.h>

namespace orv::cli {

namespace {

using Json = nlohmann::ordered_json;

// Dividing Platform::NowNs() by this gives whole Unix seconds in SinceSeconds.
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts the year from March, so January and February belong to the year before and a leap day
    // falls at its end. For 1970-01-01 this gives y=1969, era 4, yoe 369, doy 306 and doe 135080,
    // and 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    // Floors the division for negative years: plain integer division would round -1/400 up to 0,
    // while -1-399 = -400 gives era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// True when from_chars reads the whole text as a value that fits std::int64_t and is not below
// zero; empty text, trailing characters and overflow all give false.
bool Number(std::string_view text, std::int64_t& value) {
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Joins "count word" for each action whose count is non-zero, in the order of the counts array,
// whose index is taken as the JournalAction value; when every count is zero it gives "nothing".
std::string Counts(const JournalRun& run) {
    std::string text;
    for (std::size_t i = 0; i < run.counts.size(); ++i) {
        if (run.counts[i] == 0)
            continue;
        text += (text.empty() ? "" : ", ") + std::to_string(run.counts[i]) + " " +
                std::string(JournalActionWord(static_cast<JournalAction>(i)));
    }
    return text.empty() ? "nothing" : text;
}

// Builds one text line per run: id, local start time with the offset in force at that instant,
// feature, who started it, the result or a note that no end was recorded, the run it undid, the
// subjects, then the counts.
std::string RunLine(CliContext& context, const JournalRun& run) {
    std::string line = std::to_string(run.id) + "  " +
                       FormatLocalTime("%Y-%m-%d %H:%M:%S", run.start.startedS,
                                       context.platform.UtcOffsetAt(run.start.startedS)) +
                       "  " + run.start.feature + "  " + run.start.by + "  ";
    line += run.endedS ? run.result : std::string("not ended (killed, or still working)");
    if (run.start.undoOf)
        line += "  undo of " + std::to_string(run.start.undoOf);
    if (!run.subjects.empty())
        line += "  [" + run.subjects + "]";
    return line + "  " + Counts(run);
}

// Builds the text form of one entry; source, kept and note are added only when non-empty, as in
// "<action> (<reason>) /a/b from /c/d".
std::string EntryLine(const JournalEntry& entry) {
    std::string line = std::string(JournalActionWord(entry.action)) + " (" +
                       std::string(JournalReasonWord(entry.reason)) + ") " + entry.path.native();
    if (!entry.source.empty())
        line += " from " + entry.source.native();
    if (!entry.kept.empty())
        line += " to " + entry.kept.native();
    if (!entry.note.empty())
        line += " [" + entry.note + "]";
    return line;
}

// An absent version becomes JSON null rather than an empty object.
Json VersionJson(const std::optional<JournalVersion>& version) {
    if (!version)
        return nullptr;
    return Json{{"size", version->size}, {"mtimeNs", version->mtimeNs}};
}

// Empty text becomes null, so JSON readers see a missing source, kept or note as null instead of
// an empty string.
Json OrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// The fields that depend on an end (ended, endedUnix, result) are null while endedS is unset.
// undoOf is null when it is 0, and counts holds only non-zero actions, keyed by their action word.
Json RunJson(CliContext& context, const JournalRun& run) {
    Json counts = Json::object();
    for (std::size_t i = 0; i < run.counts.size(); ++i)
        if (run.counts[i] != 0)
            counts[std::string(JournalActionWord(static_cast<JournalAction>(i)))] = run.counts[i];
    return Json{{"id", run.id},
                {"feature", run.start.feature},
                {"by", run.start.by},
                {"started", IsoTime(context, run.start.startedS)},
                {"startedUnix", run.start.startedS},
                {"ended", run.endedS ? Json(IsoTime(context, *run.endedS)) : Json(nullptr)},
                {"endedUnix", run.endedS ? Json(*run.endedS) : Json(nullptr)},
                {"result", run.endedS ? Json(run.result) : Json(nullptr)},
                {"undoOf", run.start.undoOf ? Json(run.start.undoOf) : Json(nullptr)},
                {"subjects", run.subjects},
                {"counts", counts}};
}

Json EntryJson(CliContext& context, const JournalEntry& entry) {
    return Json{{"seq", entry.seq},
                {"at", IsoTime(context, entry.atS)},
                {"atUnix", entry.atS},
                {"subject", entry.subject},
                {"action", JournalActionWord(entry.action)},
                {"reason", JournalReasonWord(entry.reason)},
                {"path", entry.path.native()},
                {"source", OrNull(entry.source.native())},
                {"kept", OrNull(entry.kept.native())},
                {"note", OrNull(entry.note)},
                {"left", VersionJson(entry.left)},
                {"displaced", VersionJson(entry.displaced)}};
}

// EBADMSG gets its own wording, as an unreadable row; any other code falls back to strerror.
std::string JournalError(ErrorCode error) {
    return error == EBADMSG ? "the journal holds a row this version cannot read"
                            : std::strerror(error);
}

} // namespace

// Reads an age, which is leading digits followed by a unit of d, h, min or m, or s, and returns
// now minus that many seconds; "7d" gives nowS - 604800.
std::optional<std::int64_t> SinceSeconds(Platform& platform, std::string_view text) {
    const std::int64_t nowS = platform.NowNs() / kNsPerSecond;
    // An age: digits, then a unit.
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    std::int64_t n = 0;
    // Requires at least one digit and a non-empty unit after it. An age of 100 years or more is
    // not taken as one, which also keeps n * 86400 far inside std::int64_t.
    if (digits > 0 && digits < text.size() && Number(text.substr(0, digits), n) &&
        n < 100LL * 365 * 86400) {
        const std::string_view unit = text.substr(digits);
        const std::int64_t factor = unit == "d"                    ? 86400
                                    : unit == "h"                  ? 3600
                                    : unit == "min" || unit == "m" ? 60
                                    : unit == "s"                  ? 1
                                                                   : 0;
        if (factor != 0)
            return nowS - n * factor;
        return std::nullopt;
    }
    // A local date, with a time of day or not.
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !Number(text.substr(0, 4), year) ||
        !Number(text.substr(5, 2), month) || !Number(text.substr(8, 2), day) || month < 1 ||
        month > 12 || day < 1 || day > 31)
        return std::nullopt;
    if (text.size() > 10) {
        if ((text[10] != 'T' && text[10] != ' ') || (text.size() != 16 && text.size() != 19) ||
            text[13] != ':' || !Number(text.substr(11, 2), hour) ||
            !Number(text.substr(14, 2), minute) || hour > 23 || minute > 59)
            return std::nullopt;
        if (text.size() == 19 &&
            (text[16] != ':' || !Number(text.substr(17, 2), second) || second > 59))
            return std::nullopt;
    }
    const std::int64_t local =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
        hour * 3600 + minute * 60 + second;
    // The offset in force at that moment: taken at the guess, then at the corrected instant.
    std::int64_t utc = local - platform.UtcOffsetAt(local);
    utc = local - platform.UtcOffsetAt(utc);
    return utc;
}

// Builds the filter first, so that every usage error is reported before the journal is opened.
int ShowJournal(CliContext& context, const JournalArgs& args, bool json) {
    JournalFilter filter;
    filter.feature = args.feature;
    if (!args.pathPrefix.empty()) {
        // The --path prefix must normalize, or the command stops with kExitUsage.
        const std::optional<Path> prefix = NormalizePath(args.pathPrefix);
        if (!prefix) {
            context.err << "orvanta-cli journal: --path takes an absolute path\n";
            return kExitUsage;
        }
        filter.pathPrefix = *prefix;
    }
    if (!args.action.empty()) {
        filter.action = JournalActionFromWord(args.action);
        if (!filter.action) {
            context.err << "orvanta-cli journal: unknown action \"" << args.action
                        << "\" (orvanta-cli journal --help lists them)\n";
            return kExitUsage;
        }
    }
    if (!args.since.empty()) {
        filter.sinceS = SinceSeconds(context.platform, args.since);
        if (!filter.sinceS) {
            context.err << "orvanta-cli journal: --since takes a date (2026-12-01), a date and "
                           "time (2026-12-01T08:00) or an age (7d, 12h, 30min)\n";
            return kExitUsage;
        }
    }
    // --all passes 0 as the limit instead of the --limit value.
    filter.limit = args.all ? 0 : args.limit;

    std::string problem;
    auto journal = OpenJournalToRead(context, &problem);
    // A non-empty problem means a journal exists but cannot be read. It is checked before the null
    // journal, because a null journal with an empty problem only means none exists yet.
    if (!problem.empty()) {
        context.err << "orvanta-cli journal: " << problem << "\n";
        return kExitSkipped;
    }
    if (!journal) {
        // Nothing ran yet: an empty journal, made by nobody.
        if (json)
            context.out << JsonText(args.run ? Json{{"run", nullptr}, {"actions", Json::array()}}
                                             : Json{{"runs", Json::array()}})
                        << "\n";
        // With no journal, JSON output still prints an empty document of the usual shape. A
        // request for one run then also prints the error and exits with kExitUsage.
        if (args.run) {
            context.err << "orvanta-cli journal: no run " << *args.run << " in the journal\n";
            return kExitUsage;
        }
        return kExitOk;
    }
    if (!args.run) {
        auto runs = journal->Runs(filter);
        if (!runs) {
            context.err << "orvanta-cli journal: " << JournalError(runs.error()) << "\n";
            return kExitSkipped;
        }
        if (json) {
            Json list = Json::array();
            for (const JournalRun& run : *runs)
                list.push_back(RunJson(context, run));
            context.out << JsonText(Json{{"runs", list}}) << "\n";
            return kExitOk;
        }
        // Text lists the runs in reverse of the order Runs returns them; JSON keeps that order.
        for (auto it = runs->rbegin(); it != runs->rend(); ++it)
            context.out << RunLine(context, *it) << "\n";
        return kExitOk;
    }

    // RunOf can fail (an error) or find nothing (an empty result); the first exits with
    // kExitSkipped, the second with kExitUsage.
    auto run = journal->RunOf(*args.run);
    if (!run) {
        context.err << "orvanta-cli journal: " << JournalError(run.error()) << "\n";
        return kExitSkipped;
    }
    if (!*run) {
        context.err << "orvanta-cli journal: no run " << *args.run << " in the journal\n";
        return kExitUsage;
    }
    // All of a run's entries are read: the limit from --limit applies only to the list of runs.
    filter.limit = 0;
    auto entries = journal->Entries(*args.run, filter);
    if (!entries) {
        context.err << "orvanta-cli journal: " << JournalError(entries.error()) << "\n";
        return kExitSkipped;
    }
    if (json) {
        Json list = Json::array();
        for (const JournalEntry& entry : *entries)
            list.push_back(EntryJson(context, entry));
        context.out << JsonText(Json{{"run", RunJson(context, **run)}, {"actions", list}}) << "\n";
        return kExitOk;
    }
    context.out << RunLine(context, **run) << "\n";
    for (const JournalEntry& entry : *entries)
        context.out << "  " << EntryLine(entry) << "\n";
    return kExitOk;
}

// The instance lock is taken only when something will change, so a dry run can look at a run while
// another instance holds the lock.
int UndoJournaledRun(CliContext& context, std::int64_t run, bool dryRun, bool removeCopies) {
    std::unique_ptr<FileLock> instanceLock;
    if (!dryRun) {
        auto lock = TakeInstanceLock(context.platform, InstanceKind::Run, getpid());
        // Only EWOULDBLOCK stops the undo; any other failure to take the lock leaves instanceLock
        // null, and the undo goes on without it.
        if (!lock && lock.error() == EWOULDBLOCK) {
            context.err << "orvanta-cli undo: another instance of Orvanta is running over the "
                           "same settings ("
                        << DescribeInstanceHolder(ReadInstanceHolder(context.platform))
                        << "); end it first, so that no run works on the same folders\n";
            return kExitLocked;
        }
        if (lock)
            instanceLock = std::move(*lock);
    }
    ReportLog log(context.platform, LogFolderOf(context));
    // A dry run gets no report log, so neither a journal problem nor the summary is written to it.
    auto journal = OpenJournal(context, dryRun ? nullptr : &log, "orvanta-cli undo");
    if (!journal) {
        context.err << "orvanta-cli undo: no journal of actions can be read, so no run can be "
                       "taken back\n";
        return kExitSkipped;
    }

    // The pairs, to find each Twin entry's other folder.
    SettingsStore store(context.platform);
    TwinSettings twins;
    store.LoadTwinSettings(twins);
    // Unreadable settings only cause a warning: the undo still runs, with whatever pairs
    // LoadTwinSettings filled in.
    if (store.readProblem())
        context.err << "orvanta-cli undo: warning: the settings cannot be read, so a Twin entry "
                       "brought back is not copied to its pair's other folder\n";

    UndoOptions options{.dryRun = dryRun, .removeCopies = removeCopies, .by = "undo"};
    auto report = UndoJournalRun(context.platform, *journal, run, twins.pairs, options);
    if (!report) {
        // ENOENT from UndoJournalRun means the run is not in the journal, which is a usage error;
        // other errors mean the journal could not be used.
        if (report.error() == ENOENT) {
            context.err << "orvanta-cli undo: no run " << run << " in the journal\n";
            return kExitUsage;
        }
        context.err << "orvanta-cli undo: " << JournalError(report.error()) << "\n";
        return kExitSkipped;
    }
    for (const UndoStep& step : report->steps) {
        context.out << UndoOutcomeWord(step.outcome) << ": " << step.entry.path.native();
        // The new place is shown only when the entry was put somewhere other than its journaled
        // path.
        if (!step.placedAt.empty() && step.placedAt != step.entry.path)
            context.out << " -> " << step.placedAt.native();
        if (!step.why.empty())
            context.out << " (" << step.why << ")";
        context.out << "\n";
    }
    std::string summary;
    // Lists the summary counts in this fixed order and leaves out outcomes with none; with no
    // steps at all, the line says there was nothing to take back.
    for (UndoOutcome outcome :
         {UndoOutcome::Restored, UndoOutcome::RestoredBeside, UndoOutcome::CopiedAcross,
          UndoOutcome::MovedAside, UndoOutcome::CopyRemoved, UndoOutcome::NotRecoverable,
          UndoOutcome::LeftAlone, UndoOutcome::Failed})
        if (const std::uint64_t n = report->Count(outcome))
            summary += (summary.empty() ? "" : ", ") + std::to_string(n) + " " +
                       std::string(UndoOutcomeWord(outcome));
    if (summary.empty())
        summary = "nothing to take back";
    // A non-zero undoRun is the id of the run recorded for this undo, and the line names it.
    const std::string line =
        "undo of run " + std::to_string(run) +
        (dryRun ? " (dry run, nothing was changed): " : ": ") + summary +
        (report->undoRun ? "; recorded as run " + std::to_string(report->undoRun) : std::string());
    context.out << line << "\n";
    if (!dryRun)
        (void)log.Append(line);
    // Any Failed or NotRecoverable step makes the exit kExitSkipped, even when the rest was taken
    // back.
    const bool incomplete =
        report->Count(UndoOutcome::Failed) + report->Count(UndoOutcome::NotRecoverable) > 0;
    return incomplete ? kExitSkipped : kExitOk;
}

} // namespace orv::cli
