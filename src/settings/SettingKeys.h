#pragma once

// English names for the stored values, for orvanta-cli: each schema row has a key of the form
// "section.name" (sections forgets, mirror, twins, general), a unit and a meaning, and the
// values that are codes take words ("on", "1h", "months", "run-mirror"). The stored file keeps
// the Japanese names; these are only the command line's face.

#include "settings/SettingsSchema.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv {

struct SettingWord {
    std::string_view word;
    std::uint32_t number;
    std::string_view meaning;
};

struct SettingKeyInfo {
    std::string_view section; // the stored section
    std::string_view name;    // the stored name (the prefix for numbered values)
    std::string_view key;     // "mirror.shadows"; numbered values add ".N"
    std::string_view unit;    // "hours", "%", ...; empty for on/off values and texts
    std::string_view meaning;
    std::span<const SettingWord> words; // the words a coded value takes; empty otherwise
    bool numbered = false;              // the row of numbered values ("フォルダ%d", ...)
};

// One row per schema row, in the schema's order.
std::span<const SettingKeyInfo> SettingKeys();

// The key row of a schema row; nothing for a row without one (a fault the tests catch).
const SettingKeyInfo* KeyInfoOf(const SettingSpec& spec);

// "mirror.shadows", "mirror.source.3", "twins.elder.0".
std::string SettingKeyOf(const SettingRef& ref);

// A key, with the number of a numbered value after a final "." ("mirror.source.3").
std::optional<SettingRef> FindSettingByKey(std::string_view key);

// The stored section a word names: "Forgets"/"forgets", "Mirror"/"mirror", "Sync"/"twins",
// "Setting"/"general" (any case).
std::optional<std::string_view> SectionOfWord(std::string_view word);
// "forgets", "mirror", "twins" or "general".
std::string_view SectionKeyword(std::string_view section);

// The number a word stands for in a value of this row: "on"/"off", "yes"/"no", "true"/"false"
// for on/off values, the row's own words for coded values; digits are left to the caller.
std::optional<std::uint32_t> SettingWordValue(const SettingSpec& spec, std::string_view word);

// A stored number in words: "on", "1 hour", "14 days", "run the Mirror folder (2)".
std::string DescribeSettingNumber(const SettingSpec& spec, std::uint32_t number);

} // namespace orv
