#pragma once

// What the Mirror and Twin runs share around their walks: the folder of the list files, the
// channel through which a worker's reports reach the user, and the tests on folder names and
// folder nesting that keep a run from writing into what it reads.

#include "sync/CopyEngine.h"
#include "sync/FeatureEnv.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The folder that holds the user's twin list files ($XDG_DATA_HOME/Orvanta/<logon name>), the
// same folder GetListFilePath uses; empty when it is not known. Creates nothing.
Path ListFolderOf(Platform& platform);

// A report function for a worker: each report goes into `queue` with the worker's feature and
// subject filled in. After `limit` reports in one job a single FurtherEntriesLeftOut says that
// more were left out.
ReportSink MakeWorkerReporter(ReportQueue& queue, ReportFeature feature, std::string subject,
                              std::size_t limit = 20);

// Hands the queued reports to the user (timer thread only).
void PassOnReports(AppEvents& events, ReportQueue& queue);

// True for a text that names exactly one folder level: not empty, not "." or "..", no "/".
bool IsSingleFolderName(std::string_view name);

// True when `inner` is `outer` or lies below it (both normalised).
bool IsSameOrInside(const Path& inner, const Path& outer);

} // namespace orv
