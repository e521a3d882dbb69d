#pragma once

// The one way our record files store a value: a line of fields separated by tabs and ended by
// a line feed. A field may hold any byte; those that would break the line or not read back as
// written (the escape mark "%" itself, control characters and bytes that are not part of valid
// UTF-8) are stored as %XX, so every record stays a plain text a person can read and a field
// read back is the exact bytes that were stored.

#include "res/Report.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

using RecordFields = std::vector<std::string>;

std::string EncodeField(std::string_view value);
// Nothing when the text holds a "%" that is not followed by two hexadecimal digits, or a
// raw tab or line break (which no encoder writes).
std::optional<std::string> DecodeField(std::string_view text);

// The fields joined by tabs, with the line feed.
std::string EncodeLine(const RecordFields& fields);
// One line without its line feed; nothing when a field does not decode.
std::optional<RecordFields> DecodeLine(std::string_view line);

// A line cut at its tabs, the fields as they stand: how earlier versions, which stored fields
// without escapes, are read.
std::vector<std::string_view> SplitTabs(std::string_view line);

// The lines of a text, each without its line feed; a last line without one counts as well.
std::vector<std::string_view> SplitLines(std::string_view text);
// Every line of a text; nothing when one of them does not decode.
std::optional<std::vector<RecordFields>> DecodeLines(std::string_view text);

// A whole decimal number and nothing else; nothing for anything else or a value out of range.
template <typename Int> std::optional<Int> ParseNumber(std::string_view text) {
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The feature's word in the records: "forgets", "mirror" or "twins".
std::string_view FeatureWord(ReportFeature feature);
std::optional<ReportFeature> FeatureOfWord(std::string_view word);

} // namespace orv
