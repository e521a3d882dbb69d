#pragma once

// What the Mirror and Twin runs share around their walks: the folder of the list files, the
// channel through which a worker's reports reach the user, and the tests on folder names and
// folder nesting that keep a run from writing into what it reads.

#include "sync/CopyEngine.h"
#include "sync/FeatureEnv.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The folder that holds the user's twin list files ($XDG_DATA_HOME/Orvanta/<logon name>), the
// same folder GetListFilePath uses; empty when it is not known. Creates nothing.
Path ListFolderOf(Platform& platform);

// The folder a configured path names: every symbolic link on the way is followed, the last
// component included, as long as it leads to an existing folder. Levels that do not exist yet
// stay as written (a chain made there makes real folders); a link that leads nowhere, or not
// to a folder, stays in the path as itself, so the checks after this refuse it and its target
// is never created. Nothing for an empty or relative text. Links met inside a walked tree are
// never resolved: this is for the folders the user named only.
std::optional<Path> ResolveConfiguredFolder(Platform& platform, std::string_view text);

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

// True for a text that names exactly one folder level: not empty, not "." or "..", no "/".
bool IsSingleFolderName(std::string_view name);

// True when `inner` is `outer` or lies below it (both normalised).
bool IsSameOrInside(const Path& inner, const Path& outer);
// The same by path or by identity: also when `inner` or one of the folders holding it is the
// existing folder `outer` reached another way (a bind mount, a second mount of one filesystem).
bool IsSameOrInsideFolder(Platform& platform, const Path& inner, const Path& outer);

} // namespace orv
