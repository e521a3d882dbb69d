/*
 * Builds seeded test trees and changes them. ShapeByName picks a preset, and GenerateTree makes
 * all folders and then all files from one mt19937_64 stream. ChangeFiles rewrites a seeded share
 * of the files already present. Every file's contents are a slice of one 32 MiB random block made
 * once from a fixed seed, so the contents depend only on the offsets drawn.
 */
#include "TreeGenerator.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace orv::bench {

namespace fs = std::filesystem;

bool ShapeByName(const std::string& name, TreeShape& shape) {
    if (name == "small")
        shape = {20000, 1000, 5, 1024, 8 * 1024};
    else if (name == "large")
        shape = {200, 20, 3, 1024 * 1024, 20 * 1024 * 1024};
    else if (name == "tiny")
        shape = {200000, 10000, 5, 0, 100};
    else if (name == "huge")
        shape = {1000000, 50000, 5, 0, 100};
    else
        return false;
    return true;
}

namespace {

// One block of random bytes; files take slices of it, which keeps generation I/O-bound.
const std::string& RandomBlock() {
    // Built on first use by a static initialiser; each 64-bit draw is narrowed to its low byte.
    static const std::string block = [] {
        std::mt19937_64 rng(42);
        std::string bytes(32 * 1024 * 1024, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        return bytes;
    }();
    return block;
}

fs::file_time_type DaysAgo(int days) {
    return fs::file_time_type::clock::now() - std::chrono::hours(24 * days);
}

bool WriteSlice(const fs::path& path, std::uint64_t size, std::uint64_t offset) {
    const std::string& block = RandomBlock();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint64_t written = 0;
    while (written < size && out) {
        // The offset wraps around the block: with the 32 MiB block and an offset of 33 MiB, the
        // slice starts at 1 MiB. Each chunk stops at the block's end, and the next pass starts
        // again at 0.
        const std::uint64_t start = (offset + written) % block.size();
        const std::uint64_t chunk = std::min<std::uint64_t>(size - written, block.size() - start);
        out.write(block.data() + start, static_cast<std::streamsize>(chunk));
        written += chunk;
    }
    // False when the open or any write failed; a size of 0 writes nothing but still creates or
    // truncates the file.
    return static_cast<bool>(out);
}

} // namespace

bool GenerateTree(const fs::path& root, const TreeShape& shape, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec)
        return false;

    struct Folder {
        fs::path path;
        std::uint32_t depth;
    };
    std::vector<Folder> folders{{root, 0}};
    for (std::uint32_t i = 0; i < shape.folders; ++i) {
        // The parent is drawn uniformly from the folders made so far and redrawn while it sits at
        // maxDepth, so no folder is deeper than maxDepth.
        Folder parent = folders[rng() % folders.size()];
        while (parent.depth >= shape.maxDepth)
            parent = folders[rng() % folders.size()];
        // Names come from the loop index, so each folder name (d0, d1, ...) is unique in the whole
        // tree.
        Folder child{parent.path / ("d" + std::to_string(i)), parent.depth + 1};
        fs::create_directory(child.path, ec);
        if (ec)
            return false;
        folders.push_back(child);
    }

    // Sizes are drawn uniformly between the two bounds, both included.
    std::uniform_int_distribution<std::uint64_t> sizes(shape.minSize, shape.maxSize);
    const auto when = DaysAgo(1);
    for (std::uint32_t i = 0; i < shape.files; ++i) {
        const fs::path file =
            folders[rng() % folders.size()].path / ("f" + std::to_string(i) + ".bin");
        if (!WriteSlice(file, sizes(rng), rng()))
            return false;
        // An error in setting the time is ignored; the file stays written.
        fs::last_write_time(file, when, ec);
    }
    return true;
}

std::uint64_t ChangeFiles(const fs::path& root, double percent, std::uint64_t seed) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Sorting first makes the order independent of the directory iteration order, so the same seed
    // shuffles to the same choice.
    std::sort(files.begin(), files.end());
    std::mt19937_64 rng(seed);
    std::shuffle(files.begin(), files.end(), rng);
    // The count is truncated: 3 files at 50 per cent gives 1.
    const auto count =
        static_cast<std::size_t>(static_cast<double>(files.size()) * percent / 100.0);
    // All changed files share one time, taken once before the loop.
    const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    std::error_code ec;
    for (std::size_t i = 0; i < count; ++i) {
        const auto size = fs::file_size(files[i], ec);
        // The file keeps its size and gets a new offset, hence new contents; when its size cannot
        // be read it is rewritten empty.
        WriteSlice(files[i], ec ? 0 : size, rng());
        fs::last_write_time(files[i], when, ec);
    }
    return count;
}

} // namespace orv::bench
