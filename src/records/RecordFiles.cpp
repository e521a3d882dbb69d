/*
 * Works out the user's data, config and state folders from the platform, and keeps the table that
 * names every record file with its folder, what it holds and who writes it. A name with a "*"
 * stands for a family of files: FileOfFamily fills in the star, PartOfFamily takes it back out,
 * and MatchesPattern tests a name against a pattern. IsFileOfRow and SetAsideRecordFiles also use
 * MatchesPattern to recognise a record's temporaries and its damaged copies by their marks.
 */
#include "records/RecordFiles.h"

#include "filesvc/ConfiguredFolder.h"
#include "filesvc/PathUtil.h"
#include "records/RecordFile.h"

#include <algorithm>
#include <array>

namespace orv {

namespace {

// A temporary written in place of a record is named "." + its name + this mark + whatever follows;
// IsFileOfRow looks for the last place this mark occurs.
constexpr std::string_view kTemporaryMark = ".orvanta-";

// One row per name or family, scanned in order by lookups. "runs.txt" has two rows, one in the
// Data folder (the earlier ledger) and one in the State folder (the run records), so a lookup must
// compare the folder as well as the name. The array size is the number of rows.
constexpr std::array<RecordFileRow, 20> kTable{{
    {kHoldsFile, RecordFolder::Data,
     "the deletions and removals runs held back, by Mirror source and Twin pair",
     "Mirror and Twin runs"},
    {kHoldDecisionFiles, RecordFolder::Data,
     "the user's decision on one hold (confirm or restore), until a run acts on it",
     "the user's hold commands; removed by the run that acts on it"},
    {kKeepChoiceFiles, RecordFolder::Data,
     "the user's choice of side for one entry of a Twin pair that no run decides",
     "the user's keep command; removed by the run that carries it out"},
    {kRunRequestFiles, RecordFolder::Config,
     "a run of one feature asked of the running tray program or daemon, until it starts it",
     "orvanta-cli run, confirm, restore and keep beside a running instance; removed by the "
     "instance that starts the run"},
    {kRunLedgerFile, RecordFolder::Data,
     "the Mirror and Twin runs under way, with the folders they write into, so that what a "
     "killed run left can be swept",
     "Mirror and Twin runs, at their start and end and after a sweep"},
    {kEarlierRunLedgerFile, RecordFolder::Data,
     "the runs under way as earlier versions named them; read once, then written under the "
     "new name",
     "earlier versions"},
    {kFolderIdentitiesFile, RecordFolder::Data,
     "where each pair side and Mirror source was found by its last run", "Mirror and Twin runs"},
    {kTimeStepsFile, RecordFolder::Data, "how finely each probed filesystem keeps last-write times",
     "Mirror and Twin runs"},
    {kAdditionsOnlyFile, RecordFolder::Data,
     "the sources and pairs whose last run copied additions only, why and since when",
     "the recorders of the tray program, the daemon and orvanta-cli run"},
    {kTwinListFiles, RecordFolder::Data,
     "what both folders of a pair held when its last copy run ended (UTF-16, a fixed format)",
     "Twin runs"},
    {"SyncData(*).txt.new", RecordFolder::Data, "a pair's list while a run writes it", "Twin runs"},
    {"SyncData(*).txt.ctime", RecordFolder::Data,
     "the status-change times of the entries a pair's list records", "Twin runs"},
    {"SyncData(*).txt.ctime.new", RecordFolder::Data, "the change times while a run writes them",
     "Twin runs"},
    {"SyncData(*).txt.names", RecordFolder::Data,
     "the entries of a pair's list whose names the list cannot hold (a line break, \";\", bytes "
     "that are not UTF-8)",
     "Twin runs"},
    {"Orvanta - Pelmoro", RecordFolder::DataRoot, "the instance lock as earlier versions kept it",
     "earlier versions"},
    {kReportLogFile, RecordFolder::State,
     "the reports without a message box, and each run's start and result",
     "the tray program, the daemon and orvanta-cli run"},
    {kReportLogRotations, RecordFolder::State, "the older lines of the log, newest in .1",
     "the log's writer, when the log is full"},
    {kRunRecordsFile, RecordFolder::State,
     "each feature's last run, and the next one a running scheduler has due",
     "the tray program, the daemon and orvanta-cli run"},
    {kActionJournalFile, RecordFolder::State,
     "the journal of actions: each run and every file it copied, replaced, removed, moved away "
     "or trashed (SQLite)",
     "the tray program, the daemon, orvanta-cli run and undo"},
    {kActionJournalSideFiles, RecordFolder::State,
     "the journal's write-ahead log and its shared memory, or its rollback journal",
     "SQLite, while the journal is open"},
}};

// Only the first "*" is a wildcard, and it may stand for an empty part. The length check keeps the
// prefix and suffix from overlapping: "decision-*.txt" needs at least 13 characters, so
// "decision-.txt" matches but "decision.txt" (12) does not.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return name == pattern;
    const std::string_view prefix = pattern.substr(0, star);
    const std::string_view suffix = pattern.substr(star + 1);
    return name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

} // namespace

// Returns the empty path, which callers treat as unknown, when the data home does not normalize or
// the logon name is not one that IsSingleName accepts. A failed resolution of the configured
// folder also gives the empty path.
Path DataFolderOf(Platform& platform) {
    auto dataHome = NormalizePath(platform.GetSpecialFolder(SpecialFolder::DataHome).native());
    const std::string logon = platform.LogonName();
    if (!dataHome || !IsSingleName(logon))
        return {};
    return ResolveConfiguredFolder(platform,
                                   (*dataHome / std::string(kApplicationName) / logon).native())
        .value_or(Path());
}

// An empty or relative config home gives the empty path. The company name is appended here, not
// the application name the other two folders use.
Path ConfigFolderOf(Platform& platform) {
    const Path config = platform.GetSpecialFolder(SpecialFolder::ConfigHome);
    if (config.empty() || !config.is_absolute())
        return {};
    return config / std::string(kCompanyName);
}

// The variable is used only when it is absolute. Otherwise the folder is built from the home
// folder, so ("", "/home/a") gives /home/a/.local/state/ followed by the application name. A
// relative home gives the empty path.
Path StateFolderOf(std::string_view stateHomeVariable, const Path& home) {
    Path state(std::string{stateHomeVariable});
    if (!state.is_absolute()) {
        if (home.empty() || !home.is_absolute())
            return {};
        state = home / ".local" / "state";
    }
    return state / std::string(kApplicationName);
}

// Replaces the first "*" with `part`, so ("decision-*.txt", "7") gives "decision-7.txt". A pattern
// without a star comes back unchanged and `part` is ignored.
std::string FileOfFamily(std::string_view pattern, std::string_view part) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return std::string(pattern);
    std::string name(pattern.substr(0, star));
    name += part;
    name += pattern.substr(star + 1);
    return name;
}

// The result is a view into `name`, so `name` must outlive it. Its length is the name minus the
// pattern's fixed characters: "orvanta.log.*" (13 characters, star at 12) against "orvanta.log.2"
// gives substr(12, 13 - 12) = "2". A pattern without a star gives nullopt even when the name
// equals it.
std::optional<std::string_view> PartOfFamily(std::string_view pattern, std::string_view name) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos || !MatchesPattern(pattern, name))
        return std::nullopt;
    return name.substr(star, name.size() - (pattern.size() - 1));
}

// The span refers to the static table, so it stays valid for the whole program.
std::span<const RecordFileRow> RecordFileTable() {
    return kTable;
}

// Tries three forms in turn: the plain name, then a damaged copy, then a temporary. For a damaged
// copy, the text before the last damaged mark must match the row. For a temporary, the text
// between the leading dot and the last temporary mark must match: ".holds.txt.orvanta-x" has the
// mark at 10, giving substr(1, 9) = "holds.txt". Requiring mark > 1 keeps that inner name from
// being empty.
bool IsFileOfRow(const RecordFileRow& row, std::string_view fileName) {
    if (MatchesPattern(row.name, fileName))
        return true;
    if (const std::size_t aside = fileName.rfind(kDamagedMark); aside != std::string_view::npos)
        if (MatchesPattern(row.name, fileName.substr(0, aside)))
            return true;
    if (fileName.starts_with('.')) {
        const std::size_t mark = fileName.rfind(kTemporaryMark);
        if (mark != std::string_view::npos && mark > 1)
            return MatchesPattern(row.name, fileName.substr(1, mark - 1));
    }
    return false;
}

// Returns an empty list, with no error, when the folder is empty or cannot be opened. Only regular
// files that carry the damaged mark are kept, and only when the text before the mark matches a row
// of `which`. The break stops a file from being listed twice when more than one row matches it.
std::vector<Path> SetAsideRecordFiles(Platform& platform, RecordFolder which, const Path& folder) {
    std::vector<Path> found;
    if (folder.empty())
        return found;
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return found;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        const std::size_t aside = entry.name.rfind(kDamagedMark);
        if (aside == std::string::npos || !entry.IsFile())
            continue;
        for (const RecordFileRow& row : kTable)
            if (row.folder == which && MatchesPattern(row.name, entry.name.substr(0, aside))) {
                found.push_back(folder / entry.name);
                break;
            }
    }
    // The time stamps order as the instants do.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace orv
