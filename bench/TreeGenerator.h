#pragma once

// Seeded trees for the benchmarks: the same seed gives the same folders, names, sizes and
// contents on every machine.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orv::bench {

struct TreeShape {
    std::uint32_t files = 0;
    std::uint32_t folders = 0;
    std::uint32_t maxDepth = 5;
    std::uint64_t minSize = 0;
    std::uint64_t maxSize = 0;
};

// "small": 20,000 files of 1-8 KiB in 1,000 folders; "large": 200 files of 1-20 MiB;
// "tiny": 200,000 files of 0-100 bytes in 10,000 folders; "huge": 1,000,000 files of 0-100
// bytes in 50,000 folders. False for another name.
bool ShapeByName(const std::string& name, TreeShape& shape);

// Writes the tree below `root` (created). Every last-write time lies a day in the past.
bool GenerateTree(const std::filesystem::path& root, const TreeShape& shape, std::uint64_t seed);

// Rewrites `percent` per cent of the files below `root` (chosen by the seed) and sets their
// last-write time two seconds in the past. Returns the number of files changed.
std::uint64_t ChangeFiles(const std::filesystem::path& root, double percent, std::uint64_t seed);

} // namespace orv::bench
