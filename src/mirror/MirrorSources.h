#pragma once

// Turning a source entry of the Mirror list into the folders of one job, and refusing the
// sources that would share or swallow another's mirror copy.

#include "mirror/MirrorSettings.h"

#include <optional>
#include <string>

namespace orv {

struct MirrorSourcePlan {
    std::string title;
    std::string key; // the source's path as configured: its holds are filed under it
    Path source;
    Path copyFolder;   // M/<名前>/<leaf>
    Path shadowFolder; // M/<名前2>/<名前3><stamp>/<leaf>, or empty with shadow copies off
    // Shadow copies are on but their folder cannot be used (reported): additions only.
    bool additionsOnly = false;
};

// True when the layout names of the Mirror settings can be used: the copy and shadow folder
// names are single, different folder names and the prefix holds no "/".
bool MirrorLayoutUsable(const MirrorSettings& mirror);

// The plan for the source at `index` of the run's source list. Nothing for an empty path; nothing,
// with a report, for a source that is not an absolute path, that has no leaf name (a filesystem
// root), that lies inside the Mirror folder, or whose leaf an earlier source of the list already
// uses.
std::optional<MirrorSourcePlan> PlanMirrorSource(const MirrorStep& state, const Path& mirrorFolder,
                                                 std::size_t index);

// Whether the plan's source is the folder the source's last run found (the same resolved path on
// the same filesystem). A source found elsewhere (a link pointed at another folder, a drive
// replaced or not mounted) gives nothing until the user confirms it: no copy, no removal; it is
// held and reported. The run after the confirmation only adds to the mirror copy. The place is
// recorded as it is found.
bool SourceInPlace(const MirrorStep& state, MirrorSourcePlan& plan);

} // namespace orv
