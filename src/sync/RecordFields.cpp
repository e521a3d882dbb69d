/*
 * Writes any path byte into a tab-separated record and reads it back. EscapeField turns '%', tab,
 * newline and carriage return into '%' plus two uppercase hex digits (a tab becomes "%09", '%'
 * becomes "%25"). UnescapeField reverses this.
 */
#include "sync/RecordFields.h"

#include <charconv>

namespace orv {

std::string EscapeField(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> UnescapeField(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters after it. "%4" at the end of a field gives nothing
        // rather than a short value.
        if (i + 2 >= text.size())
            return std::nullopt;
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || ptr != text.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // When no tab is left, npos minus start takes the rest of the line. So "" yields one empty
        // field and "a\t" yields "a" and "".
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::string_view FeatureWord(ReportFeature feature) {
    return feature == ReportFeature::Mirror ? "mirror" : "twins";
}

} // namespace orv
