#pragma once

// What a run did to the user's files, told by the engines at the moment they act: each copy,
// replacement, removal, move into shadow copies or history, trashing and held deletion is one
// act. The same points serve a plan: with `RunActs` in plan mode an engine records what it
// would do and does not do it, and keeps a view of what it would have changed, so that the
// later steps of the run decide as they would after the real act (a folder made before files
// go into it, a survivor deleted before the copy pass would bring it back).

#include "platform/Platform.h"
#include "res/Report.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orv {

enum class ActKind : std::uint8_t {
    Copy,         // a new file or link placed where the destination lacked it
    MakeFolder,   // a folder made where the destination lacked it
    Replace,      // an older file replaced by a newer one; `kept` says where the old one went
    Remove,       // deleted for good
    RemoveFolder, // a folder that the run emptied
    MoveAway,     // moved into shadow copies or history (`kept`)
    Trash,        // a Forgets entry sent to the trash
    Hold,         // a deletion held back for the user's word
};

enum class ActReason : std::uint8_t {
    New,              // the destination lacks the entry
    Newer,            // the source's last-write time is later
    GoneFromSource,   // a Mirror source no longer holds it
    DeletedOtherSide, // a Twin pair's other folder lost it since the last run
    EmptiedFolder,    // everything in it went
    Expired,          // a Forgets entry older than the set age
    OverShare,        // the Forgets folder holds more than its share of the drive
    MassDeletion,     // too many deletions at once: they wait for confirm or restore
};

struct Act {
    ReportFeature feature = ReportFeature::Mirror;
    std::string subject; // the source's display name or the pair's name; empty for Forgets
    ActKind kind = ActKind::Copy;
    ActReason reason = ActReason::New;
    Path path;   // the entry acted on
    Path source; // where its new content comes from (Copy, Replace)
    Path kept;   // where the old version goes (Replace and MoveAway with shadows or history)

    friend bool operator==(const Act&, const Act&) = default;
};

// The counts of one run, for its closing line and the record of the last run.
struct RunCounts {
    std::uint64_t copied = 0;    // new files and links
    std::uint64_t replaced = 0;  // files and links replaced by a newer version
    std::uint64_t removed = 0;   // deleted for good (Mirror, Twin, Forgets deleting directly)
    std::uint64_t movedAway = 0; // into shadow copies or history, removals and old versions
    std::uint64_t trashed = 0;   // Forgets entries sent to the trash
    std::uint64_t held = 0;      // deletions held back for the user's word
    std::uint64_t foldersMade = 0;
    std::uint64_t foldersRemoved = 0;
    // From the run's reports: sources or pairs held back (additions only, a moved folder, ...),
    // work skipped, and operations that failed.
    std::uint64_t holds = 0;
    std::uint64_t skipped = 0;
    std::uint64_t failed = 0;

    void Add(const Act& act);
    friend bool operator==(const RunCounts&, const RunCounts&) = default;
};

// The acts of one run, from any worker thread. In plan mode the engines only record.
class RunActs {
public:
    explicit RunActs(bool planOnly = false) : planOnly_(planOnly) {}
    RunActs(const RunActs&) = delete;
    RunActs& operator=(const RunActs&) = delete;

    bool planOnly() const { return planOnly_; }
    // Called for each act as it is recorded (under the lock: keep it short). The acts
    // themselves are not kept: a run over 200,000 files must not hold one record per file.
    void OnAct(std::function<void(const Act&)> listener);

    void Record(Act act);
    RunCounts counts() const;

    // The plan's view of the tree. `MarkGone`: the entry (and all below it) would be gone;
    // `MarkReplaced`: the entry would carry `now`'s time and size.
    void MarkGone(const Path& path);
    bool IsGone(const Path& path) const;
    void MarkReplaced(const Path& path, const EntryInfo& now);
    std::optional<EntryInfo> Replaced(const Path& path) const;
    // True when every entry of `folder` would be gone (an empty folder too); false when it
    // cannot be listed.
    bool WouldBeEmpty(Platform& platform, const Path& folder) const;
    // A folder the run would make before walking into it (a new pair's folder).
    void MarkMade(const Path& folder);
    bool WouldBeMade(const Path& folder) const;

private:
    const bool planOnly_;
    mutable std::mutex mutex_;
    std::function<void(const Act&)> listener_;
    RunCounts counts_;
    std::unordered_set<std::string> gone_;
    std::unordered_map<std::string, EntryInfo> replaced_;
    std::unordered_set<std::string> made_;
};

// How a worker tells its acts: the run's record with the feature and subject filled in.
struct ActTap {
    RunActs* run = nullptr;
    ReportFeature feature = ReportFeature::Mirror;
    std::string subject;

    bool planning() const { return run && run->planOnly(); }
    void operator()(ActKind kind, ActReason reason, const Path& path, const Path& source = {},
                    const Path& kept = {}) const;
};

// The closing line's words for the counts: "2 files copied, 1 file replaced, ...". Forgets
// runs count entries trashed or deleted; the others files copied, replaced, removed and moved
// into `keptWhere` ("shadow copies", "history").
std::string DescribeCounts(ReportFeature feature, const RunCounts& counts,
                           bool forgetsDeletesDirect = false);

// One line of a plan (or of a real run's account): "copy /m/a.txt (new: /src/a.txt)".
std::string DescribeAct(const Act& act);

} // namespace orv
