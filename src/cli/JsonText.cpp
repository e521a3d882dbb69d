#include "cli/JsonText.h"

#include "settings/Utf8Check.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace orv::cli {

namespace {

constexpr int kIndent = 2;

// The length of the well-formed UTF-8 sequence `text` starts with; 0 when it starts with a
// byte that is not part of one.
std::size_t SequenceLength(std::string_view text) {
    // Tries prefixes of one to four bytes and takes the first valid one; for "\xC3\xA9", one byte
    // alone fails and two succeed, giving 2.
    for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length)
        if (IsValidUtf8(text.substr(0, length)))
            return length;
    return 0;
}

// `valid` as dump() writes it inside the quotes.
void AppendEscaped(std::string& out, std::string_view valid) {
    const std::string quoted = nlohmann::ordered_json(std::string(valid)).dump();
    // dump() returns the string in quotes; the first and last characters are dropped so that only
    // the escaped body is appended.
    out.append(quoted, 1, quoted.size() - 2);
}

void AppendString(std::string& out, std::string_view text) {
    out += '"';
    // A wholly valid string is escaped in one call.
    if (IsValidUtf8(text)) {
        AppendEscaped(out, text);
    } else {
        std::size_t start = 0; // of the well-formed run not yet written
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = SequenceLength(text.substr(at));
            if (length != 0) {
                at += length;
                continue;
            }
            // The valid run before the bad byte is flushed first and the byte is written after it,
            // so the output keeps the input order; start then moves past the byte.
            AppendEscaped(out, text.substr(start, at - start));
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\udc%02x",
                          static_cast<unsigned>(static_cast<unsigned char>(text[at])));
            out += escape;
            start = ++at;
        }
        AppendEscaped(out, text.substr(start));
    }
    out += '"';
}

void AppendValue(std::string& out, const nlohmann::ordered_json& value, int depth) {
    const std::string inner(static_cast<std::size_t>((depth + 1) * kIndent), ' ');
    // Empty objects and arrays fall through to dump(), which writes them as {} and [] on one line.
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out += first ? "" : ",\n";
            out += inner;
            AppendString(out, key);
            out += ": ";
            AppendValue(out, member, depth + 1);
            first = false;
        }
        out += "\n" + std::string(static_cast<std::size_t>(depth * kIndent), ' ') + "}";
    } else if (value.is_array() && !value.empty()) {
        out += "[\n";
        bool first = true;
        for (const auto& element : value) {
            out += first ? "" : ",\n";
            out += inner;
            AppendValue(out, element, depth + 1);
            first = false;
        }
        out += "\n" + std::string(static_cast<std::size_t>(depth * kIndent), ' ') + "]";
    } else if (value.is_string()) {
        AppendString(out, value.get_ref<const std::string&>());
    } else {
        out += value.dump();
    }
}

} // namespace

std::string JsonText(const nlohmann::ordered_json& value) {
    std::string out;
    AppendValue(out, value, 0);
    return out;
}

} // namespace orv::cli
