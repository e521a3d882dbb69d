#pragma once

// The Twin folders: a state machine the scheduler steps every 100 ms and two workers on the Twin
// job, one after the other for each pair: the sync run carries deletions over with the pair's list
// file, the copy run copies both ways (the newer file of a name wins) and records the result in a
// fresh list file.
//
// Displaced files go, with the history folder on, to H/<名前><run stamp>/<elder leaf>, keeping
// their place relative to the pair's folder.

#include "twins/PropagateDeletions.h"
#include "twins/TwinSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// What a Twin worker needs besides the job's texts; fixed when the job starts.
struct TwinWorkerSetup {
    Platform* platform = nullptr;
    std::int32_t utcOffset = 0;
    std::vector<Path> fences;
    ReportSink report;
    // The sync run's folders as the pair was taken; the pass refuses any others.
    std::optional<TwinFolderIds> expectedFolders;
    bool additionsOnly = false; // as the pair's
    bool deletionsHeld = false; // as the pair's
    std::string pairName;
    std::uint32_t guardPercent = 0;
    // The pair's roots as its list file records them and as the walks reach them.
    ListRoots listRoots;
    // Filled by the sync run, read by the copy run of the same pair; may be null.
    std::shared_ptr<CopyRunNotes> notes;
    std::string runId;  // carried by the temporaries the job makes
    bool sweep = false; // the run's first job first removes what killed Twin runs left
    ActTap acts;        // in plan mode the workers only tell what they would do
};

// The folders of one pair in this run.
struct TwinPair {
    std::string name;
    Path elder; // the folders walked: the configured paths through any links
    Path younger;
    Path recordedElder; // the configured paths, as the list file records them
    Path recordedYounger;
    Path history; // empty: displaced files are deleted
    // History is on but cannot be used: only entries one side lacks are copied, nothing is
    // replaced, removed or carried over, and the list file stays as it is.
    bool additionsOnly = false;
    // Its sync run held the deletions for the user: new and changed files go across as ever
    // (displaced ones into history), but nothing the list tells of is brought back, and the
    // list stays as it is, so that the held deletions are neither undone nor forgotten.
    bool deletionsHeld = false;
    Path listFile;                          // the pair's list file, or empty when it has none
    std::optional<TwinFolderIds> folderIds; // identities of the two folders when taken
    std::shared_ptr<CopyRunNotes> notes;    // what its sync run leaves to its copy run
};

// One tick of the Twin step: 1 to carry on, or 0 after posting message 1128 (the two pair lists
// disagree), which stops the scheduler.
int TwinTimerStep(const TwinStep& state);

// Starts the sync run of `pair` (deletions carried over from its list file).
bool StartTwinSyncJob(const TwinStep& state, const TwinPair& pair);

// Starts the copy run of `pair`; records into `pair.listFile` when it is not empty. False, with
// the job untouched, when either folder is not a folder.
bool StartTwinCopyJob(const TwinStep& state, const TwinPair& pair);

// 0 when no job is running, 2 while the copy run works, 1 while the sync run works.
int PollTwinJob(WorkerJob& job);

// The progress dialog's readers; each marks the job as watched first.
std::string GetTwinJobTitle(WorkerJob& job);
std::string GetTwinJobCurrentItem(WorkerJob& job);

// Sets the job's flag word to 0.
void ResetTwinJob(WorkerJob& job);

// The workers' bodies. Each flushes the filesystems it wrote before its finished bit; the copy
// run's list file counts as written only once it is on disk, and is removed when it is not.
// A sync run that stopped because a folder of the pair went away sets the cancel bit on its
// own job, and the pair's copy run is then skipped; a copy run during which a folder went away
// removes its list file.
void TwinSyncWorker(WorkerJob& job, const TwinWorkerSetup& setup);
void TwinCopyWorker(WorkerJob& job, const TwinWorkerSetup& setup);

} // namespace orv
