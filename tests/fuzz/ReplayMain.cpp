// Runs a fuzz target over files and folders of inputs, as a plain test in any build: its seed
// corpus and every input that once made it fail. A folder that is missing counts as empty, so
// a target with no regression yet needs no placeholder.

#include "FuzzSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool RunFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t ran = 0;
    bool readable = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path place(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(place)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(place))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back(entry.path());
        } else if (std::filesystem::exists(place)) {
            files.push_back(place);
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            readable = RunFile(file) && readable;
            ++ran;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", ran);
    // A target whose corpus went missing would pass without testing anything.
    return readable && ran > 0 ? 0 : 1;
}
