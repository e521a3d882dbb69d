#pragma once

// The floor a no-op run is measured against: the trees read as a minimal reader reads them,
// each folder listed once and each entry's status read once, relative to the folder's
// descriptor, on one thread, deciding nothing and writing nothing.

#include <cstdint>
#include <filesystem>

namespace orv::bench {

// Walks the tree below `root` (never following a link or leaving its filesystem); the number
// of entries whose status was read, or -1 when the root could not be opened.
std::int64_t WalkFloor(const std::filesystem::path& root);

} // namespace orv::bench
