#pragma once

// The record of the Mirror and Twin runs under way (unfinished-runs.txt in the data folder):
// each run's id, feature and start, with the folders it may write into. What the record is for,
// and how a later run sweeps what a killed one left, is the runs' business (sync/RunLedger.h).

#include "platform/Platform.h"
#include "res/Report.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv {

struct RunRoot {
    Path path;
    // The nearest existing folder at the run's start (the root itself when it stood then),
    // and its filesystem as FolderIdentity names it.
    Path anchor;
    std::string filesystem;

    friend bool operator==(const RunRoot&, const RunRoot&) = default;
};

struct RunLedgerEntry {
    std::string id;
    ReportFeature feature = ReportFeature::Mirror;
    std::int64_t startedNs = 0;
    std::vector<RunRoot> roots;

    friend bool operator==(const RunLedgerEntry&, const RunLedgerEntry&) = default;
};

// The record's file; empty when the data folder is not known.
Path RunLedgerFile(Platform& platform);
// The runs recorded; an error when the file cannot be read or the folder is not known.
Result<std::vector<RunLedgerEntry>> LoadRunLedger(Platform& platform);
// Load, change, store (see RecordFile.h); the file goes when no run is left. Synced, with its
// folder, before the call returns.
ErrorCode UpdateRunLedger(Platform& platform,
                          const std::function<bool(std::vector<RunLedgerEntry>&)>& change);

} // namespace orv
