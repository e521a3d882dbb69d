#pragma once

// The sync run's work: carrying deletions from one twin folder over to the other with the help
// of the list file the pair's previous copy run wrote.

#include "sync/CopyEngine.h"
#include "sync/HoldStore.h"
#include "twins/ListFile.h"
#include "twins/TwinSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// For each entry the list records that is now missing on one side (and only missing: a status
// that cannot be read proves nothing) while the other side is exactly as recorded (same
// time-stamp text under this run's offset, same size), the survivor goes: to the same relative
// place under `history` when given, else deleted. A recorded folder that survives empty is
// removed. The list speaks only when its roots record names exactly `elder` and `younger`, and
// only for records whose two paths lie at the same place below them; nothing happens when
// either folder is missing. Each deletion is carried over only while both folders are still the
// ones the pass began with (same device and inode), and, when `expected` is given, the pass
// begins only with those folders: when one goes away or is replaced, the pass stops (or does
// not begin) and returns false.
// The mass-deletion guard of one pass: its share, and the user's decision on the entries an
// earlier run held; the pass says whether it held this run's deletions, and which.
struct DeletionGuard {
    std::uint32_t percent = 0; // 0: off
    HoldDecision decision = HoldDecision::None;
    std::vector<HeldEntry> decided; // the entries of the hold the decision is about

    bool held = false;
    std::vector<HeldEntry> heldEntries;
};

// The deletions are first collected; when they number at least max(10, the guard's share of
// the pair's file and link records), or one side would lose nearly all its recorded top level,
// none is carried over and the guard says which were held.
bool PropagateDeletions(CopyContext& context, const Path& elder, const Path& younger,
                        const Path& listFile, const Path& history, DeletionGuard& guard,
                        const std::optional<TwinFolderIds>& expected = std::nullopt,
                        const ListRoots& roots = {});

// Reports something about the pair as a whole (a folder gone or changed) through the
// context's sink, naming both folders.
void ReportPairFolders(CopyContext& context, ReportCode code, const Path& elder,
                       const Path& younger);

// The part of `path` below `root`, starting with "/", when `path` lies strictly below `root`
// and the part is a plain chain of names (no empty, "." or ".." level); else nothing.
std::optional<std::string> RelativeBelow(std::string_view path, std::string_view root);

// The place a list record names below the pair's folders: its two paths must name the same
// relative place below `elder` and `younger`. Nothing for a record that is not the pair's.
std::optional<std::string> RecordPlace(const ListRecord& record, const Path& elder,
                                       const Path& younger);

} // namespace orv
