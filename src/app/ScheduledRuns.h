#pragma once

// The next runs an armed scheduler has due, worked out from its tick counters.

#include "app/AppState.h"
#include "records/RunRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv {

// The Forgets folder's next check, the Mirror folder's next run, the Twin folders' next run
// (none while they run by hand only). A run that works now is due now. Nothing while the timer
// is stopped.
std::vector<NextRun> ScheduledRuns(const AppState& state, std::int64_t nowS, std::string_view by);

} // namespace orv
