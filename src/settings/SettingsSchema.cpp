/*
 * Holds the table of every stored value, built at compile time through four helpers, and answers
 * lookups on it. FindSetting maps a section and stored name to a row, and for numbered rows also
 * to the number read from the name's digits; SettingRef::Name and the three name builders go the
 * other way. Row order matters: FindSetting returns the first row that fits, and the store writes
 * fields in this order.
 */
#include "settings/SettingsSchema.h"

#include <array>
#include <cstdio>

namespace orv {

namespace {

using K = SettingKind;
using C = SettingCheck;
using N = SettingNumbering;

// Covers plain numbers and flags; `min` and `max` matter only for C::Range and stay 0 otherwise.
// The braces fill SettingSpec's members in declaration order, so any change to that struct must be
// matched in all four helpers.
constexpr SettingSpec Num(std::string_view section, std::string_view name, SettingField field,
                          std::uint32_t def, C check, std::uint32_t min = 0,
                          std::uint32_t max = 0) {
    return {section, name, K::Number, def, {}, false, check, min, max, N::None, field};
}

// `underHome` makes the default a path inside the home folder, which DefaultSettingText builds.
constexpr SettingSpec Text(std::string_view section, std::string_view name, SettingField field,
                           std::string_view def, C check, bool underHome = false) {
    return {section, name, K::Text, 0, def, underHome, check, 0, 0, N::None, field};
}

// Builds the list-count row: it has no field, since the store reads and writes the count itself,
// and its range is 0 to kMaxListCount.
constexpr SettingSpec Count(std::string_view section) {
    return {section, "リスト数", K::Number, 0, {}, false, C::Range, 0, kMaxListCount, N::None, {}};
}

// A numbered row stores the prefix as its name; it is a text with an empty default, so a missing
// record reads as an empty text.
constexpr SettingSpec Numbered(std::string_view section, std::string_view prefix, C check,
                               N numbering) {
    return {section, prefix, K::Text, 0, {}, false, check, 0, 0, numbering, {}};
}

using FS = ForgetsSettings;
using MS = MirrorSettings;
using TS = TwinSettings;
using GS = GeneralSettings;

constexpr std::string_view F = kSectionForgets;
constexpr std::string_view M = kSectionMirror;
constexpr std::string_view S = kSectionSync;
constexpr std::string_view G = kSectionSetting;

// FindSetting tests the rows of a section in this order. A plain "フォルダ" in Mirror matches the text
// row before reaching the numbered row, while "フォルダ3" fails the exact compare and matches only the
// numbered row.
constexpr std::array kSpecs{
    Num(F, "使用", &FS::enabled, 0, C::Flag),
    Num(F, "保持容量(%)", &FS::capacityPercent, 20, C::Range, 20, 80),
    Num(F, "保持期間", &FS::retentionPeriod, 14, C::RetentionPeriod),
    Num(F, "処理間隔", &FS::intervalChoice, 3, C::Range, 0, 3),
    Num(F, "日月設定", &FS::periodInDays, 1, C::Flag),
    Num(F, "期間設定", &FS::retentionOn, 0, C::Flag),
    Num(F, "表示指定", &FS::keepVisible, 0, C::Flag),
    Num(F, "ディスクトップ", &FS::desktopLink, 0, C::Flag),
    Num(F, "削除指定", &FS::deleteDirect, 0, C::Flag),
    Num(F, "お気に入り", &FS::favouritesLink, 1, C::Flag),
    Text(F, "フォルダ", &FS::folder, "$$忘却フォルダ", C::FolderPath, true),
    Text(F, "名前", &FS::name, "忘却", C::AnyText),
    Text(F, "ボリューム名", &FS::volumeName, "", C::AnyText),

    Num(M, "使用", &MS::enabled, 0, C::Flag),
    Num(M, "処理間隔", &MS::intervalHours, 6, C::Range, 1, 24),
    Num(M, "影身設定", &MS::shadowOn, 0, C::Flag),
    Num(M, "保持回数", &MS::keepCount, 10, C::Range, 1, 30),
    Text(M, "フォルダ", &MS::folder, "Orvanta", C::FolderPath, true),
    Text(M, "名前", &MS::copyName, "移身", C::FolderName),
    Text(M, "名前2", &MS::shadowName, "影身", C::FolderName),
    Text(M, "名前3", &MS::shadowPrefix, "影", C::FolderName),
    Text(M, "名前4", &MS::name4, "元身", C::AnyText),
    Text(M, "ボリューム名", &MS::volumeName, "", C::AnyText),
    Count(M),
    Numbered(M, "フォルダ", C::SourceRecord, N::Decimal),

    Num(S, "使用", &TS::enabled, 0, C::Flag),
    Num(S, "処理間隔", &TS::intervalHours, 6, C::Range, 0, 24),
    Num(S, "弟設定", &TS::historyOn, 0, C::Flag),
    Num(S, "保持回数", &TS::keepCount, 10, C::Range, 1, 30),
    Text(S, "フォルダ", &TS::folder, "", C::FolderPath),
    Text(S, "ボリューム名", &TS::volumeName, "", C::AnyText),
    Text(S, "名前", &TS::historyPrefix, "弟", C::FolderName),
    Count(S),
    Numbered(S, "データ1", C::PairRecord, N::ElderPair),
    Numbered(S, "データ2", C::PairRecord, N::YoungerPair),

    Num(G, "スタートアップ", &GS::startupLink, 0, C::Flag),
    Num(G, "アニメーション", &GS::animation, 1, C::Flag),
    Num(G, "ボリューム", &GS::volumeCheck, 0, C::Flag),
    Num(G, "ダブルクリック", &GS::doubleClick, 0, C::DoubleClick),
    Num(G, "削除確認", &GS::deletionGuardPercent, 50, C::DeletionGuard),
    Num(G, "言語", &GS::language, 0, C::Range, 0, 2),
    Num(G, "Registry", &GS::registry, 0, C::AnyNumber),
    Text(G, "Execute File", &GS::executeFile, "", C::FilePath),
};

constexpr std::array<std::string_view, 4> kSections{F, M, S, G};

// An empty text is not digits, so a bare prefix never resolves to a numbered row.
bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The number of a numbered value name, written exactly as the program writes it.
std::optional<int> NumberOf(const SettingSpec& spec, std::string_view name) {
    if (spec.numbering == N::None || !name.starts_with(spec.name))
        return std::nullopt;
    std::string_view digits = name.substr(spec.name.size());
    if (!AllDigits(digits))
        return std::nullopt;
    // Decimal names carry 0 to 99 without a leading zero: "フォルダ7" gives 7, while "フォルダ07" and
    // "フォルダ100" give nothing. Pair names need exactly two digits, so "データ105" gives 5 and "データ15"
    // gives nothing.
    if (spec.numbering == N::Decimal) {
        if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0'))
            return std::nullopt;
    } else if (digits.size() != 2) {
        return std::nullopt;
    }
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// Pads to two digits, so index 5 gives "05"; the buffer holds any 32-bit value.
std::string TwoDigits(std::string_view prefix, std::uint32_t index) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u", index);
    return std::string(prefix) + buffer;
}

} // namespace

std::span<const std::string_view> SettingSections() {
    return kSections;
}

std::span<const SettingSpec> SettingSpecs() {
    return kSpecs;
}

std::string SettingRef::Name() const {
    // A null spec gives an empty name; a plain row, or index -1, gives the row's name unchanged.
    if (!spec || index < 0)
        return spec ? std::string(spec->name) : std::string();
    switch (spec->numbering) {
    case N::Decimal:
        return SourceValueName(static_cast<std::uint32_t>(index));
    case N::ElderPair:
        return ElderPairValueName(static_cast<std::uint32_t>(index));
    case N::YoungerPair:
        return YoungerPairValueName(static_cast<std::uint32_t>(index));
    case N::None:
        break;
    }
    return std::string(spec->name);
}

// With home "/h" and a home-folder default of "d", the result is "/h/d"; an unknown home gives an
// empty text rather than a path relative to the working folder.
std::string DefaultSettingText(const SettingSpec& spec, const std::filesystem::path& home) {
    if (!spec.defaultUnderHome)
        return std::string(spec.defaultText);
    if (home.empty())
        return {};
    return (home / std::string(spec.defaultText)).string();
}

// The section match is exact and case-sensitive, and the first row that fits wins.
std::optional<SettingRef> FindSetting(std::string_view section, std::string_view name) {
    for (const SettingSpec& spec : kSpecs) {
        if (spec.section != section)
            continue;
        if (spec.numbering == N::None) {
            if (spec.name == name)
                return SettingRef{&spec, -1};
        } else if (auto n = NumberOf(spec, name)) {
            return SettingRef{&spec, *n};
        }
    }
    return std::nullopt;
}

bool IsSettingSection(std::string_view section) {
    for (std::string_view s : kSections)
        if (s == section)
            return true;
    return false;
}

std::string SourceValueName(std::uint32_t index) {
    return std::string("フォルダ") + std::to_string(index);
}

std::string ElderPairValueName(std::uint32_t index) {
    return TwoDigits("データ1", index);
}

std::string YoungerPairValueName(std::uint32_t index) {
    return TwoDigits("データ2", index);
}

} // namespace orv
