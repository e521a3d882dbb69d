// A folder's ".hidden" file: any content, any folder name.
//
// Properties: marking or unmarking a folder keeps every other line of the file in its place,
// and the mark reads back as set.

#include "FuzzSupport.h"

#include "desktop/HiddenMark.h"
#include "platform/fake/FakePlatform.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> OtherLines(std::string_view text, std::string_view name) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line != name)
            lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::fuzz::InputPieces in(data, size);
    const std::string name(in.Text());
    const std::string_view content = in.Rest();
    // A folder named ".hidden" stands where its own parent's file would.
    if (name.empty() || name == "." || name == ".." || name == ".hidden" ||
        name.find_first_of(std::string_view("/\n\0", 3)) != std::string::npos)
        return 0;
    orv::FakePlatform fake;
    const orv::Path folder = orv::Path("/p") / name;
    const orv::Path hidden = "/p/.hidden";
    fake.AddFolder(folder);
    fake.AddFile(hidden, content);

    for (const bool mark : {true, false, true}) {
        const std::string before = fake.ReadContent(hidden).value_or("");
        FUZZ_CHECK(orv::SetHiddenMark(fake, folder, mark) == 0);
        FUZZ_CHECK(orv::IsHiddenMarked(fake, folder) == mark);
        const std::string after = fake.ReadContent(hidden).value_or("");
        FUZZ_CHECK(OtherLines(after, name) == OtherLines(before, name));
    }
    return 0;
}
