#pragma once

// The Forgets timer step: at each due tick it measures the Forgets folder and deletes at most
// one top-level entry, the oldest while the folder is at or over its capacity threshold,
// otherwise the first one past the retention span.

#include "forgets/ForgetsSettings.h"

#include <cstdint>

namespace orv {

// 100-ns units in one day, the unit of the retention span.
inline constexpr std::uint64_t kHundredNsPerDay = 864000000000ULL;
// How long the retention rule rests after a search that found nothing.
inline constexpr std::int64_t kRetentionRestNs = 12LL * 3600 * 1000000000;

enum class ForgetsStepResult : std::uint8_t {
    Off,            // the feature is off
    NotDue,         // the tick counter has not reached the interval
    Measuring,      // the size scan runs on its worker; the next tick looks again
    VolumeMismatch, // the folder's drive does not carry the recorded volume name
    FolderMissing,  // message 1126 was posted; the scheduler must stop
    Deleted,        // one entry left; the step comes again two ticks later
    DeletionFailed, // reported; the step comes again one interval later
    NothingDeleted, // no rule holds (or the retention rule rests)
};

// The capacity threshold in bytes for a share in per cent of `totalBytes`; 0 when the share
// gives no usable threshold (0 % or less, taken as a signed number).
std::uint64_t ForgetsCapacityThreshold(std::uint32_t percent, std::uint64_t totalBytes);

// One call of the step, telling what it did. The step never waits for the size scan: it starts
// it on the Forgets job and polls it on the following ticks, so that a tick stays short even
// when the folder is large or its drive slow.
ForgetsStepResult RunForgetsStep(const ForgetsStep& state);

// The step as the scheduler calls it: 0 only when the folder is missing.
int ForgetsTimerStep(const ForgetsStep& state);

// The creation time at and before which an entry has expired: `nowNs` minus the span (100-ns
// units), saturating instead of wrapping.
std::int64_t RetentionCutoffNs(std::int64_t nowNs, std::uint64_t retentionSpan);

} // namespace orv
