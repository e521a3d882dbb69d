#pragma once

// Every stored value: its section, name, type, default, the range its dialog enforces and the
// field of the settings in memory it fills. The store loads and saves by these rows alone;
// orvanta-cli lists, checks and edits by them.

#include "app/AppState.h"
#include "settings/SettingsDocument.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orv {

inline constexpr std::string_view kSectionForgets = "Forgets";
inline constexpr std::string_view kSectionMirror = "Mirror";
inline constexpr std::string_view kSectionSync = "Sync";
inline constexpr std::string_view kSectionSetting = "Setting";

// The four sections in the order they are shown.
std::span<const std::string_view> SettingSections();

// Value names the store and orvanta-cli use by themselves.
inline constexpr std::string_view kValueUse = "使用";
inline constexpr std::string_view kValueFolder = "フォルダ";
inline constexpr std::string_view kValueListCount = "リスト数";
inline constexpr std::string_view kValueRegistry = "Registry";
inline constexpr std::string_view kValueExecuteFile = "Execute File";
inline constexpr std::string_view kValueRetentionPeriod = "保持期間";
inline constexpr std::string_view kValuePeriodInDays = "日月設定";
inline constexpr std::string_view kValueDeletionGuard = "削除確認";

// The marker "Registry" takes when the general settings are saved.
inline constexpr std::uint32_t kRegistrySaved = 100;
// Highest number of Mirror sources and of Twin pairs.
inline constexpr std::uint32_t kMaxListCount = 100;

// What a value may hold, as its dialog allows it.
enum class SettingCheck : std::uint8_t {
    AnyNumber,
    Flag,            // 0 or 1
    Range,           // minimum to maximum
    DoubleClick,     // 0, 1, 2 or 4
    DeletionGuard,   // 0 (off) or 10 to 100 per cent
    RetentionPeriod, // 3 to 35 in days, 1 to 12 in months (after "日月設定")
    AnyText,         // valid UTF-8 without control characters
    FolderPath,      // absolute folder path fit for record texts
    FilePath,        // absolute path
    FolderName,      // one folder name: a sub-folder or a generation prefix
    SourceRecord,    // display name;path
    PairRecord,      // name;path;volume name
};

// Numbered values: "フォルダ%d" (0 to 99), "データ1%02d" and "データ2%02d" (00 to 99).
enum class SettingNumbering : std::uint8_t { None, Decimal, ElderPair, YoungerPair };

// The field a value fills: a member of the settings group of its section. Empty for the list
// values (the count and the numbered records), which the store handles as lists.
using SettingField =
    std::variant<std::monostate, bool ForgetsSettings::*, std::uint32_t ForgetsSettings::*,
                 std::string ForgetsSettings::*, bool MirrorSettings::*,
                 std::uint32_t MirrorSettings::*, std::string MirrorSettings::*,
                 bool TwinSettings::*, std::uint32_t TwinSettings::*, std::string TwinSettings::*,
                 bool GeneralSettings::*, std::uint32_t GeneralSettings::*,
                 std::string GeneralSettings::*>;

struct SettingSpec {
    std::string_view section;
    std::string_view name; // for numbered values the text before the number
    SettingKind kind;
    std::uint32_t defaultNumber;
    std::string_view defaultText;
    bool defaultUnderHome; // the default is `defaultText` inside the home folder
    SettingCheck check;
    std::uint32_t minimum;
    std::uint32_t maximum;
    SettingNumbering numbering;
    SettingField field;
};

// The schema in the order of the tables (which is also the order of every save).
std::span<const SettingSpec> SettingSpecs();

// A stored value name resolved against the schema.
struct SettingRef {
    const SettingSpec* spec = nullptr;
    int index = -1; // the number of a numbered value, else -1

    std::string Name() const; // the full stored name
};

// The default of a text value; `home` serves the two folders whose default lies there.
std::string DefaultSettingText(const SettingSpec& spec, const std::filesystem::path& home);

std::optional<SettingRef> FindSetting(std::string_view section, std::string_view name);
bool IsSettingSection(std::string_view section);

// Stored names of the numbered values.
std::string SourceValueName(std::uint32_t index);      // "フォルダ%d"
std::string ElderPairValueName(std::uint32_t index);   // "データ1%02d"
std::string YoungerPairValueName(std::uint32_t index); // "データ2%02d"

} // namespace orv
