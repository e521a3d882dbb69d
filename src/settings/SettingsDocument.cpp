/*
 * Reads and writes the settings text. ParseChecked splits the bytes into lines and passes key
 * lines and value lines through the quoted-text and dword readers into a SettingsDocument; it
 * records only the first damaged line but still takes every whole value, and Parse keeps just the
 * document. Serialize writes keys in the order they were first met and values in the order they
 * were first set, quoting texts with QuoteSettingText so that ReadQuoted reads them back byte for
 * byte. The lookup and edit methods all search the key vector, and each key's value vector,
 * linearly by exact path and name.
 */
#include "settings/SettingsDocument.h"

#include "settings/Utf8Check.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace orv {

namespace {

// Serialize writes this first; it starts with ';', so ParseChecked skips it as a comment when the
// file is read back.
constexpr std::string_view kFileHeader =
    "; Orvanta settings. Change them with the tray program or \"orvanta-cli settings\".\n";

// Gives the value of one hex digit in either case, or -1; ReadDword and the \x escape both rely on
// the -1 to reject a byte.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at `pos` (which must hold the opening quote); leaves `pos` just
// after the closing quote. Nothing when the quoting is broken.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t& pos) {
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string out;
    // Walks from the byte after the opening quote; `pos` moves only on success, so a failed read
    // leaves it where it was.
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt; // raw control bytes are never written: the line is damaged
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last byte has nothing to escape.
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i]) {
        case '\\':
            out.push_back('\\');
            break;
        case '"':
            out.push_back('"');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'x': {
            // \x needs two more bytes on the line: for "\x1f" the code reads '1' and 'f', pushes
            // 1*16+15 = 31 and steps i past both digits.
            if (i + 2 >= line.size())
                return std::nullopt;
            const int hi = HexDigit(line[i + 1]);
            const int lo = HexDigit(line[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
            break;
        }
        // Only the escapes that QuoteSettingText writes are accepted; any other byte after a
        // backslash marks the line as damaged.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt; // no closing quote
}

// Reads "dword:" and one to eight hex digits; at most eight keeps the value within 32 bits.
// "dword:0000000a" gives 10, while "dword:" alone or nine digits give nothing. Any byte after the
// digits, a space included, fails the digit check.
std::optional<std::uint32_t> ReadDword(std::string_view text) {
    constexpr std::string_view kPrefix = "dword:";
    if (!text.starts_with(kPrefix))
        return std::nullopt;
    text.remove_prefix(kPrefix.size());
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

// A value line is a quoted name, then '=' with no spaces around it, then either a quoted text that
// must end the line or a dword; anything else gives nothing and the caller marks the line.
std::optional<SettingValue> ParseValueLine(std::string_view line) {
    std::size_t pos = 0;
    auto name = ReadQuoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    ++pos;
    if (pos < line.size() && line[pos] == '"') {
        auto text = ReadQuoted(line, pos);
        // Bytes after the closing quote make the line damaged rather than being dropped.
        if (!text || pos != line.size())
            return std::nullopt;
        return SettingValue::Text(std::move(*name), std::move(*text));
    }
    auto number = ReadDword(line.substr(pos));
    if (!number)
        return std::nullopt;
    return SettingValue::Number(std::move(*name), *number);
}

// Needs at least one byte between the brackets, so "[]" is refused; brackets or control bytes
// inside the path are refused too, which keeps every path one that Serialize can write back
// between brackets unescaped.
std::optional<std::string_view> ParseKeyLine(std::string_view line) {
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    std::string_view path = line.substr(1, line.size() - 2);
    for (char c : path)
        if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    return path;
}

// Only spaces and tabs count as blank; the caller has already stripped the trailing '\r' of a CRLF
// line.
bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

constexpr std::string_view kCutShort = "cut short: the last line has no end";
constexpr std::string_view kOtherEncoding = "not UTF-8 text (saved in another encoding?)";

} // namespace

// The factories set the kind together with its matching member; the other member keeps its
// default, which matters because operator== compares all four.
SettingValue SettingValue::Number(std::string name, std::uint32_t number) {
    SettingValue v;
    v.name = std::move(name);
    v.kind = SettingKind::Number;
    v.number = number;
    return v;
}

SettingValue SettingValue::Text(std::string name, std::string text) {
    SettingValue v;
    v.name = std::move(name);
    v.kind = SettingKind::Text;
    v.text = std::move(text);
    return v;
}

// Does the inverse of ReadQuoted. The five named escapes are written by name; other control bytes
// and 0x7F become \x with two lowercase digits (byte 1 becomes "\x01"); every other byte, UTF-8 or
// not, is kept as it is.
std::string QuoteSettingText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                // Four characters of escape plus the terminating NUL.
                char buffer[5];
                std::snprintf(buffer, sizeof buffer, "\\x%02x", u);
                out += buffer;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

SettingsDocument SettingsDocument::Parse(std::string_view bytes) {
    return ParseChecked(bytes).document;
}

// Keeps going after damage so that the document holds every whole value, but `note` records only
// the first damage; a caller that relies on the document must check `damage` first.
CheckedSettings SettingsDocument::ParseChecked(std::string_view bytes) {
    CheckedSettings out;
    SettingsDocument& doc = out.document;
    const auto note = [&out](std::size_t line, std::string_view what) {
        if (!out.damage)
            out.damage = SettingsDamage{line, std::string(what)};
    };
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        // Every other byte is NUL: nothing in it can be a line of ours.
        note(1, "UTF-16 text (settings files are UTF-8)");
        return out;
    }
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3); // an editor's UTF-8 mark
    // The key that value lines belong to; none after a damaged key line, so that its values
    // are never taken for those of the key above it.
    std::optional<std::string> current;
    // `start` is the offset of the next line and `number` is its 1-based count; stripping the
    // UTF-8 mark above does not shift it.
    std::size_t start = 0;
    std::size_t number = 0;
    while (start < bytes.size()) {
        ++number;
        const std::size_t end = bytes.find('\n', start);
        const bool unended = end == std::string_view::npos;
        std::string_view line = bytes.substr(start, unended ? std::string_view::npos : end - start);
        start = unended ? bytes.size() : end + 1;
        // Strips one '\r', so files with CRLF endings read the same as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // This test comes before the blank and comment tests, so a NUL counts as damage even in a
        // comment line.
        if (line.find('\0') != std::string_view::npos) {
            note(number, "binary data (NUL bytes)");
            continue;
        }
        // A ';' counts as a comment only as the first byte; a line with spaces before it is
        // reported as not a key or value line.
        if (IsBlank(line) || line.front() == ';')
            continue;
        // The first line of a registry export, which a file written in its style may carry.
        if (number == 1 && (line == "Windows Registry Editor Version 5.00" || line == "REGEDIT4"))
            continue;
        if (line.front() == '[') {
            auto path = ParseKeyLine(line);
            // A path that is not valid UTF-8 is noted as another encoding; because `note` keeps
            // the first entry, the damaged-key note below adds nothing for this line.
            if (path && !IsValidUtf8(*path)) {
                note(number, kOtherEncoding);
                path.reset();
            }
            if (!path) {
                note(number, unended ? kCutShort : "damaged key line");
                current.reset();
                continue;
            }
            current = std::string(*path);
            // KeyFor runs even for a key with no values, so an empty section survives a parse and
            // serialize round trip; a repeated key line reuses the key already there.
            doc.KeyFor(*current);
            continue;
        }
        auto value = ParseValueLine(line);
        if (!value) {
            // A last line without its newline is reported as cut short whatever else is wrong with
            // it; otherwise a line starting with a quote is a damaged value line, and anything
            // else is not a key or value line.
            note(number, unended               ? kCutShort
                         : line.front() == '"' ? "damaged value line"
                                               : "not a key or value line");
            continue;
        }
        // Only the name is checked for UTF-8 here; value texts are taken as read.
        if (!IsValidUtf8(value->name)) {
            note(number, kOtherEncoding);
            continue;
        }
        // A last line without its end is taken only when it is whole: a number of all eight
        // digits (a text is whole once its closing quote is there).
        if (unended && value->kind == SettingKind::Number &&
            line.size() - line.rfind(':') - 1 != 8) {
            // For an unended last line "x"=dword:0001, the bytes after the last ':' number 4, not
            // 8, so the line is reported as cut short and dropped.
            note(number, kCutShort);
            continue;
        }
        // This comes after the value has parsed, so a value under a damaged key line, where
        // `current` was reset, is reported here.
        if (!current) {
            note(number, "a value outside any key");
            continue;
        }
        // A name repeated under one key keeps its first position in the document through Set, but
        // takes the later value and line number, so LineOf points at the line that won.
        out.valueLines[{*current, value->name}] = number;
        doc.Set(*current, std::move(*value));
    }
    return out;
}

// 0 means no line, since lines count from 1.
std::size_t CheckedSettings::LineOf(std::string_view path, std::string_view name) const {
    const auto found = valueLines.find({std::string(path), std::string(name)});
    return found == valueLines.end() ? 0 : found->second;
}

// A blank line precedes each key, and each dword is written as eight lowercase digits, the form
// the cut-short check in ParseChecked expects for a last line.
std::string SettingsDocument::Serialize() const {
    std::string out(kFileHeader);
    for (const SettingsKey& key : keys_) {
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const SettingValue& value : key.values) {
            out += QuoteSettingText(value.name);
            out.push_back('=');
            if (value.kind == SettingKind::Number) {
                char buffer[16];
                // "dword:", eight digits and the NUL fill 15 of the 16 bytes.
                std::snprintf(buffer, sizeof buffer, "dword:%08x", value.number);
                out += buffer;
            } else {
                out += QuoteSettingText(value.text);
            }
            out.push_back('\n');
        }
    }
    return out;
}

const SettingsKey* SettingsDocument::FindKey(std::string_view path) const {
    auto it = std::find_if(keys_.begin(), keys_.end(),
                           [&](const SettingsKey& k) { return k.path == path; });
    return it == keys_.end() ? nullptr : &*it;
}

const SettingValue* SettingsDocument::Find(std::string_view path, std::string_view name) const {
    const SettingsKey* key = FindKey(path);
    if (!key)
        return nullptr;
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const SettingValue& v) { return v.name == name; });
    return it == key->values.end() ? nullptr : &*it;
}

// Keys are appended in first-use order, which is the order Serialize writes.
SettingsKey& SettingsDocument::KeyFor(std::string_view path) {
    auto it = std::find_if(keys_.begin(), keys_.end(),
                           [&](const SettingsKey& k) { return k.path == path; });
    if (it != keys_.end())
        return *it;
    keys_.push_back(SettingsKey{std::string(path), {}});
    return keys_.back();
}

// Replacing in place keeps a value where it was in the file; new names go to the end of their key.
void SettingsDocument::Set(std::string_view path, SettingValue value) {
    SettingsKey& key = KeyFor(path);
    for (SettingValue& existing : key.values) {
        if (existing.name == value.name) {
            existing = std::move(value);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

// The key stays even when its last value goes, so it is still written as an empty section.
bool SettingsDocument::Remove(std::string_view path, std::string_view name) {
    auto key = std::find_if(keys_.begin(), keys_.end(),
                            [&](const SettingsKey& k) { return k.path == path; });
    if (key == keys_.end())
        return false;
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const SettingValue& v) { return v.name == name; });
    if (it == key->values.end())
        return false;
    key->values.erase(it);
    return true;
}

bool SettingsDocument::RemoveKey(std::string_view path) {
    auto key = std::find_if(keys_.begin(), keys_.end(),
                            [&](const SettingsKey& k) { return k.path == path; });
    if (key == keys_.end())
        return false;
    keys_.erase(key);
    return true;
}

} // namespace orv
