#pragma once

// The Mirror and Twin runs under way, kept in the data folder (records/RunLedgerRecord.h) so that
// what a killed run left behind can be found again. Before its first job a run records its id with
// the folders it may write into (its roots: the mirror copies, the pair folders, the generation
// folder of shadows or history), in one synced write; every temporary it makes carries the id
// in its name (TemporaryNames.h); at its end the record goes. A later run of the same feature
// sweeps the roots of each record left over, removing exactly the temporaries that carry that
// record's id and nothing else: a name is no proof, and a user's file that looks like a
// temporary is copied like any other. A record stays while a root is absent (a drive
// unplugged) and gives up a root whose filesystem is another one now.

#include "records/RunLedgerRecord.h"
#include "res/Report.h"
#include "sync/CopyEngine.h"
#include "sync/FeatureEnv.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orv {

// A fresh run id (TemporaryNames.h).
std::string NewRunId();

struct RunStart {
    std::string id;
    // When the record could not be written (the data folder unknown or unwritable): the error
    // and the record file. The run's temporaries then carry an id no later run removes.
    ErrorCode recordError = 0;
    Path recordFile;
};

// Starts a run of `feature` that may write below `roots`: the record is on disk before the
// call returns, and the id counts as live in this process until EndRunRecord. Gives the id also
// when the record could not be written.
RunStart StartRunRecord(Platform& platform, ReportFeature feature, const std::vector<Path>& roots);
// The same, the user told (RunLedgerNotWritten) when the record could not be written.
std::string StartRunRecord(Platform& platform, AppEvents& events, ReportFeature feature,
                           const std::vector<Path>& roots);
// The run is over: its record goes and its id is no longer live. Without `finished` (a run
// called off midway, its worker done) the record stays for the next run's sweep.
void EndRunRecord(Platform& platform, std::string_view id, bool finished = true);

// The ids whose temporaries every walk leaves alone, as if they were not there: the runs
// recorded (unfinished or under way) and those live in this process.
std::unordered_set<std::string> RunIdsToSkip(Platform& platform);
// True for a temporary of one of `ids`, or of a run live in this process.
bool IsRunTemporary(std::string_view name, const std::unordered_set<std::string>& ids);

// Removes the temporaries of `feature`'s runs left unfinished (recorded, neither live nor
// `currentId`) below their roots, each root for the ids of the runs that recorded it, and
// updates the records: a root swept, or on another filesystem now, or never made, is dropped;
// a root absent stays. A record without roots goes. A temporary that cannot be removed is
// reported and keeps its root for the next run. Walks the roots whole, but only after a run
// was killed: a run that ends leaves no record.
void SweepUnfinishedRuns(CopyContext& context, ReportFeature feature, std::string_view currentId);

} // namespace orv
