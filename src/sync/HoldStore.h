#pragma once

// The deletion guard of the Mirror and Twin runs: a removal pass that would take too much at
// once is held, and the hold is kept as a record (records/HoldRecords.h) until the user decides.

#include "records/HoldRecords.h"

#include <cstddef>
#include <cstdint>

namespace orv {

// The threshold of a removal pass: held when the would-be deletions number at least
// max(10, percent × entries / 100); never with the guard off (percent 0).
bool ExceedsDeletionGuard(std::size_t deletions, std::size_t entries, std::uint32_t percent);

} // namespace orv
