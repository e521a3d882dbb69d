#pragma once

// Choosing the top-level entry of the Forgets folder that leaves next: the oldest one for the
// capacity rule, the first expired one for the retention rule. Creation times are compared;
// symbolic links are entries of their own, and trash folders and other filesystems' mount
// points are never chosen.

#include "platform/Platform.h"
#include "sync/RunCounts.h"

#include <cstdint>

namespace orv {

// False when `folder` is not a folder (`out` unchanged). Otherwise sets `out` to the entry with
// the earliest creation time, the first enumerated among equal times, or to the empty path when
// there is none, and returns true.
// An entry a plan would already have taken away (`plan`) is no candidate.
bool FindOldestEntry(Platform& platform, const Path& folder, Path& out,
                     const RunActs* plan = nullptr);

// Sets `out` to the first entry, in enumeration order, created at or before `cutoffNs` and
// returns true; otherwise `out` is empty and the result false.
bool FindExpiredEntry(Platform& platform, const Path& folder, std::int64_t cutoffNs, Path& out,
                      const RunActs* plan = nullptr);

} // namespace orv
