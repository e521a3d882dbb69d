#pragma once

// The last run of each feature, and the next one a running scheduler has due, kept in the state
// folder (runs.txt) so that `orvanta-cli status` can tell them whoever ran: the tray program,
// the daemon or `orvanta-cli run`. One line a record, in the line codec:
//
//     last  <feature> <started> <ended> <result> <by> [<count name> <count>]...
//     next  <feature> <due> <every> <by>
//
// Times are Unix seconds. The file is written whole and atomically; the instance lock keeps
// the writers apart (only the lock's holder runs anything).

#include "platform/Platform.h"
#include "records/RunWords.h"
#include "res/Report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

struct LastRun {
    ReportFeature feature = ReportFeature::Mirror;
    std::int64_t startedS = 0;
    std::int64_t endedS = 0;
    RunResult result = RunResult::Completed;
    std::string by{}; // "tray", "daemon" or "run"
    // Counts by name, in the order shown: the engines' own counts of a run ("copied",
    // "replaced", "removed", ... or "trashed" for the Forgets folder), then "held", "skipped"
    // and "failed". The record takes any name.
    std::vector<std::pair<std::string, std::uint64_t>> counts{};

    std::optional<std::uint64_t> Count(std::string_view name) const;
    void SetCount(std::string_view name, std::uint64_t value);
    // "2 copied, 0 replaced, ...", in the order kept.
    std::string CountsText() const;
    friend bool operator==(const LastRun&, const LastRun&) = default;
};

struct NextRun {
    ReportFeature feature = ReportFeature::Mirror;
    std::int64_t dueS = 0;
    std::int64_t everyS = 0; // the period that follows; 0 when none
    std::string by{};        // the scheduler's owner: "tray" or "daemon"
    friend bool operator==(const NextRun&, const NextRun&) = default;
};

struct RunRecords {
    std::vector<LastRun> last; // one per feature at most
    std::vector<NextRun> next;

    const LastRun* LastOf(ReportFeature feature) const;
    const NextRun* NextOf(ReportFeature feature) const;
    friend bool operator==(const RunRecords&, const RunRecords&) = default;
};

// The first time from the record's due time on, stepping by its period, that is not before
// `nowS`: a record written at arming still tells the next Forgets check hours later.
std::int64_t NextDueFrom(const NextRun& next, std::int64_t nowS);

// The record file in the state folder; empty when the folder is not known.
Path RunRecordFile(const Path& stateFolder);
// An error when the file cannot be read (kRecordDamaged when it is not this record).
Result<RunRecords> LoadRunRecords(Platform& platform, const Path& file);
// Replaces the feature's last run.
ErrorCode SaveLastRun(Platform& platform, const Path& file, const LastRun& run);
// Replaces every next-run line (none: nothing is scheduled).
ErrorCode SaveSchedule(Platform& platform, const Path& file, const std::vector<NextRun>& next);

} // namespace orv
