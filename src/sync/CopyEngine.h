#pragma once

// The copy engine: brings one folder tree into another (one-way for the Mirror folder, two-way
// for the Twin folders) and removes from a copy what its source no longer has. Runs on a worker
// thread under a WorkerJob; the job's flag word is read once per entry (cancel, watched, list
// recording) and the only thing written into the job is the current-item text.
//
// Rules every walk keeps: a newer file is decided by its last-write time at the coarser of
// the two filesystems' steps, with its size (TimeGranularity.h); a symbolic
// link is an entry of its own, never entered or written through; sockets, FIFOs and devices are
// skipped; a mount point inside a walked tree is left alone; an entry whose status cannot be
// read counts as present and is left alone on both sides; a destination entry of another kind
// than its source is left alone; nothing is displaced before its replacement is safely beside
// it; and the folders the run itself writes (fences) are never entered.

#include "filesvc/WorkerJob.h"
#include "platform/Platform.h"
#include "res/Report.h"
#include "sync/ListRecorder.h"
#include "sync/RunCounts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace orv {

class MatchedPlaces;
class SettledPlaces;

// Where a worker's reports go. The walks fill in the code, the path and the error; the sink
// the feature made for the job adds the feature and the subject (MakeWorkerReporter).
using ReportSink = std::function<void(Report)>;

// A folder by identity, so that another path to it (a bind mount) is recognised too.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

// Everything a walk needs besides its folders; one per job, used on the worker thread only.
struct CopyContext {
    CopyContext(Platform& p, WorkerJob& j) : platform(p), job(j) {}

    Platform& platform;
    WorkerJob& job;
    // Last-write times are compared in whole seconds of this run; the list file and the
    // deletion check turn them into local-time texts with this one offset.
    std::int32_t utcOffset = 0;
    // Folders the run writes into (Mirror folder, shadow root, history folder, list folder):
    // a walk steps around them wherever they appear.
    std::vector<FolderId> fences;
    // The walk may create its destination root only below this existing folder, one level at
    // a time; empty: the root must already exist. A destination that vanished during a run (an
    // unplugged drive) is then never rebuilt on the filesystem beneath it.
    Path createBelow;
    // Additions only: a file standing on both sides is never replaced, whichever is newer, and
    // an entry missing on the destination whose path is in `listed` (a deletion the pair's list
    // would carry over) is not brought back. For runs whose displaced files have nowhere to go.
    bool additionsOnly = false;
    // The entries the pair's list records; set for a run that carries no deletion over (one
    // that only adds, or whose deletions are held): an entry missing on the destination whose
    // path is here is not brought back.
    const std::unordered_set<std::string>* listed = nullptr;
    // Entries (and folders holding them) whose deletion on the other side could not be carried
    // over this run: a source entry or folder named here is not copied where the destination
    // lacks it, which would undo the user's deletion.
    const std::unordered_set<std::string>* keepAway = nullptr;
    // Receives one record per entry while the job carries the list-recording bit.
    ListRecorder* list = nullptr;
    // A two-way run walked twice: the first walk notes (and records) the places it found
    // settled, the second passes them over. Null: every walk reads everything.
    SettledPlaces* settled = nullptr;
    // A one-way run: its copy walk notes the places where the copy matches the source, and the
    // removal pass passes them over. Null: the removal pass reads everything.
    MatchedPlaces* matched = nullptr;
    // Entries left alone that the user should hear of, and operations that failed. May be
    // empty.
    ReportSink report;
    // Receives each entry that Displace could not move or delete, when set.
    std::vector<Path>* failedDisplacements = nullptr;
    // Where the walks tell each act; in plan mode they only tell it, and change nothing.
    ActTap acts;

    // Ids of runs whose temporaries the walks pass over as if they were not there: those under
    // way, and those a killed run left for the sweep (RunLedger.h). Any other name is an entry
    // like every other, whatever it looks like.
    std::unordered_set<std::string> runIds;
    // On the last try of a copy whose source changed while it was read: another change is
    // reported (EntryChangedWhileCopied) rather than noted for a retry.
    bool lastTry = false;

    // Set by the walks.
    bool wrote = false;     // something was created, replaced, moved or removed
    bool cancelled = false; // a walk saw the cancel bit
    // A copy was dropped because its source changed while it was read.
    bool changedWhileCopied = false;
    bool modesNotKeptReported = false;
};

// Adds the folder at `path` to the fences when it exists as a folder.
void AddFence(CopyContext& context, const Path& path);
bool IsFenced(const std::vector<FolderId>& fences, const EntryInfo& info);
// Whether a walk steps into `entry` from a folder on `device`: only into a folder on the same
// filesystem (a mount point stays out) that is none of the fences.
bool StepsInto(const std::vector<FolderId>& fences, const EntryInfo& entry, std::uint64_t device);

// Brings the tree `source` into `destination`. A file goes across when the destination lacks it
// or holds an older one; in two-way mode (the job without the one-way bit) an older source file
// receives the destination's in turn. A displaced file moves to the same relative place under
// `history` when it is given (non-empty), else it is replaced in one step. Folders are created
// after their contents, so the destination root appears only when the source holds something.
void CopyTree(CopyContext& context, const Path& source, const Path& destination,
              const Path& history);

// Handles one file pair as CopyTree does for each file of its walk: copy across when the
// destination is missing or older, and (two-way) back when it is newer.
void CopyFileEntry(CopyContext& context, const Path& source, const Path& destination,
                   const Path& history, bool twoWay);

// The mass-removal guard of one removal pass: its share, the removals the user confirmed (by
// their place below the copy, "/a/b.txt"), and what the pass held.
struct RemovalGuard {
    std::uint32_t percent = 0; // 0: off
    std::vector<std::string> confirmed;
    bool held = false;
    std::vector<std::string> heldEntries;
};

// Removes from the tree `destination` every entry whose name is no longer present at the same
// place under `source`, or is present there as another kind of entry (moved under `history`
// when given, else deleted); folders that became empty go too. Never reads time stamps and
// never writes to the source. The removals are collected first; with a guard, when they number
// at least max(10, its share of the copy's files and links), only the confirmed ones are made
// and the guard says which were held. Returns the places ("/a/b") whose entry of another kind
// was taken away, so that the source's new entry can be copied there.
std::vector<std::string> PruneTree(CopyContext& context, const Path& source,
                                   const Path& destination, const Path& history,
                                   RemovalGuard* guard = nullptr);

// True when the folder holds no entry at all; false when it holds one or cannot be read.
bool IsFolderEmpty(Platform& platform, const Path& folder);

// Whole seconds of a nanosecond instant, rounding towards the past: the resolution at which
// two last-write times are compared.
std::int64_t WholeSeconds(std::int64_t ns);

// Flushes the filesystems holding each given path that exists (each device once); a flush that
// fails is reported.
void SyncWrittenFilesystems(CopyContext& context, const std::vector<Path>& paths);

} // namespace orv
