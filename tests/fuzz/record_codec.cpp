// The line codec every record of ours is stored in.
//
// Properties: any bytes stored as a field read back as those bytes; any line that decodes is
// written again as a line that decodes to the same fields, so rewriting a record never loses
// or changes a field that was read.

#include "FuzzSupport.h"

#include "records/RecordCodec.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string field = orv::EncodeField(bytes);
    FUZZ_CHECK(field.find_first_of("\t\n\r") == std::string::npos);
    FUZZ_CHECK(orv::DecodeField(field) == std::string(bytes));

    if (auto lines = orv::DecodeLines(bytes)) {
        FUZZ_CHECK(lines->size() == orv::SplitLines(bytes).size());
        std::string written;
        for (const orv::RecordFields& fields : *lines) {
            FUZZ_CHECK(!fields.empty());
            written += orv::EncodeLine(fields);
        }
        FUZZ_CHECK(orv::DecodeLines(written) == lines);
    }
    for (const std::string_view line : orv::SplitLines(bytes)) {
        FUZZ_CHECK(line.find('\n') == std::string_view::npos);
        if (auto fields = orv::DecodeLine(line)) {
            FUZZ_CHECK(fields->size() == orv::SplitTabs(line).size());
            const std::string again = orv::EncodeLine(*fields);
            FUZZ_CHECK(orv::DecodeLine(std::string_view(again).substr(0, again.size() - 1)) ==
                       fields);
        }
    }
    orv::ParseNumber<std::int64_t>(bytes);
    orv::ParseNumber<std::uint64_t>(bytes);
    orv::FeatureOfWord(bytes);
    return 0;
}
