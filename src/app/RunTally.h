#pragma once

// What the reports and acts of one run mean for its record: how many entries were held,
// skipped or failed, how the run ended, and the counts its last-run record keeps.

#include "records/RunRecords.h"
#include "res/Report.h"
#include "sync/RunCounts.h"

#include <cstdint>

namespace orv {

// What a report means for the run it came from.
enum class RunReportKind : std::uint8_t {
    Note,    // nothing was left undone
    Held,    // work held back on purpose (additions only, a copy kept, a deletion held)
    Skipped, // a source, a pair or an entry was left out of the run
    Failed,  // something the run tried did not happen
};
RunReportKind RunReportKindOf(ReportCode code);

// The reports of one run, by kind.
struct RunTally {
    std::uint64_t held = 0;
    std::uint64_t skipped = 0;
    std::uint64_t failed = 0;

    void Add(ReportCode code);
    // The result of a run that went through to its end.
    RunResult EndedResult() const;
};

// The run's own counts into its record: for the Forgets folder the entries "trashed" (or
// "deleted" when it deletes directly), for the others the files "copied", "replaced",
// "removed" and "moved" away; then the deletions "held", the "holds" (sources or pairs held
// back), "skipped" and "failed".
void SetRunCounts(LastRun& run, const RunCounts& counts, bool forgetsDeletesDirect);

} // namespace orv
