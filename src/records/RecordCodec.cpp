/*
 * Turns record fields into tab-separated lines and back, escaping as %XX every byte that would
 * break a line or not read back: the escape mark, control characters and bytes outside a valid
 * UTF-8 sequence. EncodeLine joins encoded fields with tabs and a line feed. DecodeLines undoes
 * this through SplitLines, SplitTabs and DecodeField, and fails as a whole when any field fails.
 */
#include "records/RecordCodec.h"

namespace orv {

namespace {

constexpr char kEscape = '%';

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when none starts there.
// Overlong forms, surrogates and values past U+10FFFF are not valid.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Narrowed below by lead byte: after 0xE0 the second byte starts at 0xA0 (no overlong forms),
    // after 0xED it stops at 0x9F (no surrogates), after 0xF0 it starts at 0x90, and after 0xF4 it
    // stops at 0x8F (nothing past U+10FFFF). Example: E2 82 AC gives 3, and E0 80 80 gives 0.
    unsigned low = 0x80; // the range the second byte must lie in
    unsigned high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid too, so its bytes are escaped one by
    // one.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += kEscape;
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string EncodeField(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    while (!value.empty()) {
        const auto c = static_cast<unsigned char>(value.front());
        const std::size_t length = Utf8SequenceLength(value);
        // Only the first byte of an invalid sequence is escaped, and the loop looks afresh at the
        // next byte, so a valid sequence after a stray byte keeps its form. Tab and line feed are
        // control characters, so they never reach a line raw.
        if (length == 0 || c == kEscape || IsControl(c)) {
            AppendEscaped(out, c);
            value.remove_prefix(1);
        } else {
            out.append(value.substr(0, length));
            value.remove_prefix(length);
        }
    }
    return out;
}

std::optional<std::string> DecodeField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r')
            return std::nullopt;
        if (c != kEscape) {
            out += c;
            continue;
        }
        // Both hex digits must lie inside the text, so "%4" at the end fails. Lower-case digits
        // are accepted here, although the encoder writes only upper case.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string EncodeLine(const RecordFields& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += EncodeField(fields[i]);
    }
    line += '\n';
    return line;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // For the last field the tab is npos and substr clamps the count, taking the rest. An
        // empty line gives one empty field.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::optional<RecordFields> DecodeLine(std::string_view line) {
    RecordFields fields;
    for (std::string_view text : SplitTabs(line)) {
        auto field = DecodeField(text);
        if (!field)
            return std::nullopt;
        fields.push_back(std::move(*field));
    }
    return fields;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // A final line feed ends the loop without an empty line after it: "a\n" gives one line,
        // but "a\n\nb" gives three.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::optional<std::vector<RecordFields>> DecodeLines(std::string_view text) {
    std::vector<RecordFields> lines;
    for (std::string_view line : SplitLines(text)) {
        auto fields = DecodeLine(line);
        if (!fields)
            return std::nullopt;
        lines.push_back(std::move(*fields));
    }
    return lines;
}

std::string_view FeatureWord(ReportFeature feature) {
    switch (feature) {
    case ReportFeature::Forgets:
        return "forgets";
    case ReportFeature::Mirror:
        return "mirror";
    case ReportFeature::Twin:
        return "twins";
    }
    return "";
}

std::optional<ReportFeature> FeatureOfWord(std::string_view word) {
    for (ReportFeature feature :
         {ReportFeature::Forgets, ReportFeature::Mirror, ReportFeature::Twin})
        if (FeatureWord(feature) == word)
            return feature;
    return std::nullopt;
}

} // namespace orv
