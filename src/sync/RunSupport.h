#pragma once

// What the Mirror and Twin runs share around their walks: the channel through which a worker's
// reports reach the user, and the tests on folder nesting that keep a run from writing into
// what it reads.

#include "filesvc/ConfiguredFolder.h"
#include "sync/CopyEngine.h"
#include "sync/FeatureEnv.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// True when both paths stand for one existing folder (a bind mount, a linked parent).
bool SameFolder(Platform& platform, const Path& a, const Path& b);

// Whether the history or shadow root `folder` can take what a run displaces: it stands as a
// folder (a link is not one) and a file can be made in it; the probe file goes again at once,
// so nothing is left that could count as a generation. 0 when it can, else why not.
ErrorCode ProbeKeepingRoot(Platform& platform, const Path& folder);

// A report function for a worker: each report goes into `queue` with the worker's feature and
// subject filled in. After `limit` reports in one job a single FurtherEntriesLeftOut says that
// more were left out.
ReportSink MakeWorkerReporter(ReportQueue& queue, ReportFeature feature, std::string subject,
                              std::size_t limit = 20);

// Hands the queued reports to the user (timer thread only).
void PassOnReports(AppEvents& events, ReportQueue& queue);

// True when `inner` is `outer` or lies below it (both normalised).
bool IsSameOrInside(const Path& inner, const Path& outer);
// The same by path or by identity: also when `inner` or one of the folders holding it is the
// existing folder `outer` reached another way (a bind mount, a second mount of one filesystem).
bool IsSameOrInsideFolder(Platform& platform, const Path& inner, const Path& outer);

} // namespace orv
