/*
 * Picks deletion candidates among a folder's top-level entries. A shared visitor applies the
 * folder view's admission rule and skips entries the plan reports as gone. Two callers fold over
 * it: one tracks the smallest creation time, the other stops at the first entry at or before a
 * cutoff.
 */
#include "forgets/ForgetsSelection.h"

#include "forgets/ForgetsFolder.h"

#include <functional>

namespace orv {

namespace {

// Calls `visit` for each admitted top-level entry until it returns false. False when `folder`
// is not a folder.
bool VisitTopEntries(Platform& platform, const Path& folder, const RunActs* plan,
                     const std::function<bool(const EntryInfo&)>& visit) {
    auto status = platform.Status(folder);
    if (!status || !status->IsFolder())
        return false;
    const ForgetsFolderView view = ViewForgetsFolder(platform, folder, *status);
    auto reader = platform.OpenFolder(folder);
    // A folder that exists but cannot be opened still returns true, so FindOldestEntry reports
    // success with an empty path.
    if (!reader)
        return true;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        if (plan && plan->IsGone(folder / entry.name))
            continue;
        if (view.AdmitsTopEntry(entry) && !visit(entry))
            break;
    }
    return true;
}

} // namespace

bool FindOldestEntry(Platform& platform, const Path& folder, Path& out, const RunActs* plan) {
    bool found = false;
    EntryInfo oldest;
    const bool isFolder = VisitTopEntries(platform, folder, plan, [&](const EntryInfo& entry) {
        // Strictly earlier only: among equal times the first enumerated stays chosen.
        if (!found || entry.birthNs < oldest.birthNs) {
            oldest = entry;
            found = true;
        }
        return true;
    });
    if (!isFolder)
        return false;
    out = found ? folder / oldest.name : Path();
    return true;
}

bool FindExpiredEntry(Platform& platform, const Path& folder, std::int64_t cutoffNs, Path& out,
                      const RunActs* plan) {
    out.clear();
    // The visitor's result is ignored: a non-folder and a folder with no expired entry both leave
    // out empty and yield false; with cutoff 100, birth 100 is expired and 101 is not.
    VisitTopEntries(platform, folder, plan, [&](const EntryInfo& entry) {
        if (entry.birthNs > cutoffNs)
            return true;
        out = folder / entry.name;
        return false;
    });
    return !out.empty();
}

} // namespace orv
