#pragma once

// How finely a filesystem keeps last-write times, and how two versions of a file are compared
// with that in mind. A copy onto a coarser filesystem (FAT keeps even seconds, exFAT through
// FUSE whole ones) carries a time that differs from its source's; a tree restored from a tar
// or zip archive carries whole seconds. Neither is a change, while an edit within the same
// second on two filesystems that both show nanoseconds is one.

#include "platform/Platform.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv {

inline constexpr std::int64_t kNsPerSecond = 1000000000;

struct TimeGrain {
    std::int64_t stepNs = kNsPerSecond;
    // FAT rounds a time it is given up or down to its step: a copy there may stand one step
    // away from its source.
    bool rounds = false;
};

// From the filesystem type alone (unknown types: a whole second).
TimeGrain GrainOfType(std::string_view fsType);

// The grain of the filesystem holding `path`: its type's, or the coarser one a probe found
// there earlier (kept in the data folder by filesystem identity: records/TimeStepRecord.h).
TimeGrain GrainAt(Platform& platform, const Path& path);

enum class Newer : std::uint8_t { Neither, First, Second };

// Which of two versions of a file is newer. Their times agree when they fall into one step of
// the coarser grain, when one of them is a whole second holding the other, or (where a side
// rounds) when they lie one step apart; agreeing times with equal sizes are one version.
// Otherwise the exact times decide, and exactly equal times are one version whatever the
// sizes.
Newer CompareVersions(std::int64_t firstNs, std::uint64_t firstSize, const TimeGrain& first,
                      std::int64_t secondNs, std::uint64_t secondSize, const TimeGrain& second);

// The whole seconds a recorded last-write second may show as on a survivor with the time
// `survivorNs`, besides its own second: where the survivor's side rounds, or the side the
// record was taken from rounds, one step either way. Empty where neither side rounds.
std::vector<std::int64_t> RoundedRecordSeconds(std::int64_t survivorNs, bool survivorRounds,
                                               bool recordedRounds, std::int64_t stepNs);

// The step a probe shows: `setNs` was given to a file and `readNs` read back. 0 when the
// answer says nothing (the filesystem moved the time by more than a rounding).
std::int64_t StepFromProbe(std::int64_t setNs, std::int64_t readNs);

// Whether the filesystem holding `folder` was never probed (no record for its identity).
bool NeedsGrainProbe(Platform& platform, const Path& folder);

// Probes the filesystem of the fresh copy `temporary`: sets an odd sub-second time, reads it
// back, puts the copy's own time back, and records the step found for the filesystem's
// identity; `grain` becomes the coarser of itself and that step. Where the time cannot be set
// the grain and the copy stay as they are. False when the copy's own time could not be put
// back (or read before).
bool ProbeGrain(Platform& platform, const Path& temporary, TimeGrain& grain);

} // namespace orv
