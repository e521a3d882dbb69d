#pragma once

// The journal of actions: one row per run of a feature and one per thing the run did to the
// user's files, kept so that the user can see which files a run touched and take the run back.
// The engines never see where it is stored: the programs give them an ActionJournal, an SQLite
// file in the state folder (records/sqlite) or, in tests, the one in memory below.

#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// What was done to one entry. The words are what the journal stores and prints.
enum class JournalAction : std::uint8_t {
    Copied,        // a new file or link placed where it was missing
    Replaced,      // an older version replaced; `kept` tells where it went, if anywhere
    Removed,       // deleted for good
    MovedAway,     // moved into shadow copies or history (`kept`)
    Trashed,       // sent to the trash (`kept`: its place there)
    FolderMade,    //
    FolderRemoved, // a folder the run emptied
    Held,          // a deletion held back for the user's word
    Skipped,       // left alone this run; the run's report says why
    Failed,        // an operation that failed
    Restored,      // put back by an undo (`source`: where it came from)
    RestoredBeside // put back beside a changed entry, under a "(restored DATE)" name
};

enum class JournalReason : std::uint8_t {
    New,
    Newer,
    GoneFromSource,
    DeletedOtherSide,
    EmptiedFolder,
    Expired,
    OverShare,
    MassDeletion,
    Reported, // a skip or failure: the report's code is in `note`
    Undo,
};

std::string_view JournalActionWord(JournalAction action);
std::optional<JournalAction> JournalActionFromWord(std::string_view word);
std::string_view JournalReasonWord(JournalReason reason);
std::optional<JournalReason> JournalReasonFromWord(std::string_view word);

// The size and last-write time of one version of an entry, as it was when the journal saw it.
struct JournalVersion {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const JournalVersion&, const JournalVersion&) = default;
};

struct JournalEntry {
    std::int64_t run = 0;
    std::int64_t seq = 0; // order within the run, from 1
    std::int64_t atS = 0; // when it was done
    std::string subject;  // the Mirror source's name or the Twin pair's name; empty for Forgets
    JournalAction action = JournalAction::Copied;
    JournalReason reason = JournalReason::New;
    Path path;        // the entry acted on
    Path source;      // where its new content came from
    Path kept;        // where the displaced version went (history, shadows, trash)
    std::string note; // a report's code for skips and failures
    // What the run left at `path` (copies, replacements, restorations) and what it displaced
    // (at `kept`, or the entry itself when it was removed for good).
    std::optional<JournalVersion> left;
    std::optional<JournalVersion> displaced;

    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

struct JournalRunStart {
    std::string feature{}; // "forgets", "mirror", "twins"
    std::string by{};      // "tray", "daemon", "run", "undo"
    std::int64_t startedS = 0;
    std::int64_t undoOf = 0; // the run an undo takes back
};

struct JournalRun {
    std::int64_t id = 0;
    JournalRunStart start;
    std::optional<std::int64_t> endedS; // none: the run never ended (killed, or still working)
    std::string result;                 // empty while no end is recorded
    std::string subjects;               // the sources or pairs it acted on, joined by ", "
    // How many entries of each action, indexed by JournalAction.
    std::vector<std::uint64_t> counts;
};

struct JournalFilter {
    std::string feature{}; // empty: any
    std::optional<JournalAction> action{};
    Path pathPrefix{}; // empty: any; else the path itself or below it
    std::optional<std::int64_t> sinceS{};
    std::size_t limit = 0; // runs only; 0: no limit
};

struct JournalSpan {
    std::uint64_t bytes = 0;
    std::uint64_t runs = 0;
    std::uint64_t entries = 0;
    std::optional<std::int64_t> firstS; // the oldest run's start
    std::optional<std::int64_t> lastS;  // the newest run's start
};

// How long the journal keeps its runs.
struct JournalRetention {
    std::int64_t maxAgeS = 180LL * 24 * 3600;
    std::uint64_t maxBytes = 200ULL * 1024 * 1024;
};

class ActionJournal {
public:
    virtual ~ActionJournal() = default;
    // Each call is its own transaction: what a call returned from is kept even if the process
    // dies right after.
    virtual Result<std::int64_t> BeginRun(const JournalRunStart& start) = 0;
    virtual ErrorCode Record(JournalEntry entry) = 0;
    virtual ErrorCode EndRun(std::int64_t run, std::int64_t endedS, std::string_view result) = 0;

    // Newest first.
    virtual Result<std::vector<JournalRun>> Runs(const JournalFilter& filter) = 0;
    virtual Result<std::optional<JournalRun>> RunOf(std::int64_t run) = 0;
    // In the order they were done.
    virtual Result<std::vector<JournalEntry>> Entries(std::int64_t run,
                                                      const JournalFilter& filter) = 0;
    virtual Result<JournalSpan> Span() = 0;
    // Drops the oldest runs while they are older than the retention's age or the journal is
    // larger than its size; a run that has not ended and is younger than a day stays.
    virtual ErrorCode Prune(const JournalRetention& retention, std::int64_t nowS) = 0;
    // What went wrong with the store since the last call (a damaged file set aside while a
    // run wrote into it), for the owner to report once; empty when nothing did.
    virtual std::string TakeProblem() { return {}; }
};

// Whether `path` is `prefix` or lies below it.
bool PathIsAtOrBelow(const Path& path, const Path& prefix);

// A journal kept in memory, for tests and for runs that must not leave a file.
std::unique_ptr<ActionJournal> MakeMemoryActionJournal();

} // namespace orv
