#pragma once

// The text form of the stored settings: keys and typed values in the style of a registry
// export, one value a line.
//
//     [HKEY_CURRENT_USER\Software\Pelmoro\Orvanta\Forgets]
//     "使用"=dword:00000001
//     "フォルダ"="/home/ann/$$忘却フォルダ"
//
// Parse takes only complete, well-formed lines. ParseChecked says besides where the text is not
// what a settings file can be (garbage, another encoding, cut short): the store treats such a
// file as unreadable as a whole, sets it aside before it saves anything new, and never runs on
// what it could salvage from it. Comments, blank lines, unknown keys and unknown value names are
// not damage.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

enum class SettingKind : std::uint8_t { Number, Text };

struct SettingValue {
    std::string name;
    SettingKind kind = SettingKind::Number;
    std::uint32_t number = 0;
    std::string text;

    static SettingValue Number(std::string name, std::uint32_t number);
    static SettingValue Text(std::string name, std::string text);
    bool operator==(const SettingValue&) const = default;
};

struct SettingsKey {
    std::string path; // full key path, "HKEY_CURRENT_USER\Software\Pelmoro\Orvanta\Forgets"
    std::vector<SettingValue> values;
    bool operator==(const SettingsKey&) const = default;
};

// The first place where a settings text is damaged.
struct SettingsDamage {
    std::size_t line = 0; // counted from 1
    std::string what;     // in English, e.g. "not a key or value line"
    bool operator==(const SettingsDamage&) const = default;
};

class SettingsDocument;
struct CheckedSettings;

class SettingsDocument {
public:
    static SettingsDocument Parse(std::string_view bytes);
    // The same, and the first damage found, if any.
    static CheckedSettings ParseChecked(std::string_view bytes);
    std::string Serialize() const;

    const SettingsKey* FindKey(std::string_view path) const;
    const SettingValue* Find(std::string_view path, std::string_view name) const;

    // Replaces a value of the same name where it stands, or appends it; creates the key.
    void Set(std::string_view path, SettingValue value);
    // True when the value was there.
    bool Remove(std::string_view path, std::string_view name);
    bool RemoveKey(std::string_view path);

    const std::vector<SettingsKey>& keys() const { return keys_; }
    bool operator==(const SettingsDocument&) const = default;

private:
    SettingsKey& KeyFor(std::string_view path);
    std::vector<SettingsKey> keys_;
};

struct CheckedSettings {
    SettingsDocument document; // what Parse gives
    std::optional<SettingsDamage> damage;
    // The line each value of the document was last read from, by key path and value name.
    std::map<std::pair<std::string, std::string>, std::size_t> valueLines;

    std::size_t LineOf(std::string_view path, std::string_view name) const;
};

// Quoted form used in the file: backslash, quote and control bytes escaped; other bytes
// (UTF-8 or not) are kept as they are.
std::string QuoteSettingText(std::string_view text);

} // namespace orv
