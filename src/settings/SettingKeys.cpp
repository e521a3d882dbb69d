/*
 * Maps each stored setting, named by its section and its Japanese stored name, to an English
 * dotted key with a unit, a description and an optional word list, and converts between the two
 * forms. kKeys is the single table behind all of it, and KeyInfoOf finds a schema spec's row by
 * section, name and whether the entry is numbered. SettingKeyOf and FindSettingByKey translate in
 * each direction, adding or parsing a ".N" suffix for numbered entries. SettingWordValue and
 * DescribeSettingNumber turn words into stored numbers and back, falling back to on/off for flags.
 * Input is lowercased before any comparison, so ASCII case never matters.
 */
#include "settings/SettingKeys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orv {

namespace {

// The middle field is the stored number, here 0 to 3 in list order. Words must be written in
// lowercase, because input is lowercased before it is compared and a capital letter here could
// never match.
constexpr std::array<SettingWord, 4> kIntervalWords{{
    {"10s", 0, "10 seconds"},
    {"1min", 1, "1 minute"},
    {"10min", 2, "10 minutes"},
    {"1h", 3, "1 hour"},
}};

// The stored number does not follow list order: "days" is 1 and "months" is 0.
// DescribeSettingNumber searches by number and returns the first match, so two words sharing a
// number would hide the second one.
constexpr std::array<SettingWord, 2> kUnitWords{{
    {"days", 1, "the retention period counts days"},
    {"months", 0, "the retention period counts months of 30 days"},
}};

// Number 3 has no word. SettingWordValue can never produce it, and DescribeSettingNumber falls
// through to its later cases for it.
constexpr std::array<SettingWord, 4> kDoubleClickWords{{
    {"none", 0, "nothing"},
    {"open-forgets", 1, "open the Forgets folder"},
    {"run-mirror", 2, "run the Mirror folder now"},
    {"run-twins", 4, "run the Twin folders now"},
}};

constexpr std::array<SettingWord, 3> kLanguageWords{{
    {"auto", 0, "the desktop's language: Japanese for Japanese, English for any other"},
    {"ja", 1, "Japanese"},
    {"en", 2, "English"},
}};

// Only "off" is a word here. Because the row has a word list, SettingWordValue returns nullopt for
// anything else, including a number such as "50".
constexpr std::array<SettingWord, 1> kGuardWords{{
    {"off", 0, "no question before a mass deletion"},
}};

// These one-letter aliases only shorten the table rows. KeyInfoOf compares them to spec.section by
// content, not by address.
constexpr std::string_view F = kSectionForgets;
constexpr std::string_view M = kSectionMirror;
constexpr std::string_view S = kSectionSync;
constexpr std::string_view G = kSectionSetting;

// Each row holds the section, the stored name, the English key, the unit, the description, the
// words and, last, a true flag for numbered entries. Stored names repeat (使用 and フォルダ appear in
// several sections, and フォルダ appears twice in Mirror), so a row is told apart only by section,
// name and numbered flag together; the two Mirror フォルダ rows differ only in that flag. Keys are
// lowercase so that they can match lowercased input.
constexpr std::array kKeys{
    SettingKeyInfo{F, "使用", "forgets.enabled", "", "the Forgets folder is looked after", {}},
    SettingKeyInfo{F,
                   "保持容量(%)",
                   "forgets.capacity-percent",
                   "% of the drive",
                   "share of its drive the folder's contents may take before the oldest entries "
                   "go (20 to 80)",
                   {}},
    SettingKeyInfo{F,
                   "保持期間",
                   "forgets.expire-after",
                   "days or months (forgets.expire-unit)",
                   "age at which an entry goes, by its creation time, while forgets.expire is on "
                   "(3 to 35 days or 1 to 12 months)",
                   {}},
    SettingKeyInfo{F, "処理間隔", "forgets.check-interval", "", "how often the folder is measured",
                   kIntervalWords},
    SettingKeyInfo{F, "日月設定", "forgets.expire-unit", "", "unit of forgets.expire-after",
                   kUnitWords},
    SettingKeyInfo{F,
                   "期間設定",
                   "forgets.expire",
                   "",
                   "entries also go once they are older than forgets.expire-after",
                   {}},
    SettingKeyInfo{F,
                   "表示指定",
                   "forgets.visible",
                   "",
                   "the folder is left visible (off: it is hidden through its parent's .hidden)",
                   {}},
    SettingKeyInfo{
        F, "ディスクトップ", "forgets.desktop-link", "", "a link to the folder on the desktop", {}},
    SettingKeyInfo{F,
                   "削除指定",
                   "forgets.delete-directly",
                   "",
                   "entries are deleted at once (off: they go to the trash)",
                   {}},
    SettingKeyInfo{F,
                   "お気に入り",
                   "forgets.bookmark",
                   "",
                   "a bookmark of the folder in the file manager",
                   {}},
    SettingKeyInfo{F, "フォルダ", "forgets.folder", "path", "the Forgets folder", {}},
    SettingKeyInfo{
        F, "名前", "forgets.name", "", "a name kept with the settings, used nowhere", {}},
    SettingKeyInfo{F,
                   "ボリューム名",
                   "forgets.volume-name",
                   "",
                   "volume name of the folder's drive, for the volume-name check",
                   {}},

    SettingKeyInfo{M, "使用", "mirror.enabled", "", "the Mirror folder is looked after", {}},
    SettingKeyInfo{M, "処理間隔", "mirror.interval", "hours", "time between runs (1 to 24)", {}},
    SettingKeyInfo{M,
                   "影身設定",
                   "mirror.shadows",
                   "",
                   "what a run replaces or removes is kept as shadow copies (off: deleted for "
                   "good)",
                   {}},
    SettingKeyInfo{M,
                   "保持回数",
                   "mirror.shadow-count",
                   "generations",
                   "shadow generations kept, one per run (1 to 30)",
                   {}},
    SettingKeyInfo{M, "フォルダ", "mirror.folder", "path", "the Mirror folder", {}},
    SettingKeyInfo{M,
                   "名前",
                   "mirror.copy-folder",
                   "folder name",
                   "sub-folder of the Mirror folder holding the copies",
                   {}},
    SettingKeyInfo{M,
                   "名前2",
                   "mirror.shadow-folder",
                   "folder name",
                   "sub-folder of the Mirror folder holding the shadow generations",
                   {}},
    SettingKeyInfo{M, "名前3", "mirror.shadow-prefix", "", "prefix of each shadow generation", {}},
    SettingKeyInfo{
        M, "名前4", "mirror.name4", "", "a name kept with the settings, used nowhere", {}},
    SettingKeyInfo{M,
                   "ボリューム名",
                   "mirror.volume-name",
                   "",
                   "volume name of the Mirror folder's drive, for the volume-name check",
                   {}},
    SettingKeyInfo{M,
                   "リスト数",
                   "mirror.source-count",
                   "sources",
                   "number of sources (use \"orvanta-cli mirror\")",
                   {}},
    SettingKeyInfo{M,
                   "フォルダ",
                   "mirror.source",
                   "",
                   "one source, \"display name;folder path\" (use \"orvanta-cli mirror\")",
                   {},
                   true},

    SettingKeyInfo{S, "使用", "twins.enabled", "", "the Twin folders are looked after", {}},
    SettingKeyInfo{S,
                   "処理間隔",
                   "twins.interval",
                   "hours",
                   "time between runs (0 to 24; 0: by hand only)",
                   {}},
    SettingKeyInfo{S,
                   "弟設定",
                   "twins.history",
                   "",
                   "what a run replaces or carries over is kept in the history folder (off: "
                   "deleted for good)",
                   {}},
    SettingKeyInfo{S,
                   "保持回数",
                   "twins.history-count",
                   "generations",
                   "history generations kept, one per run (1 to 30)",
                   {}},
    SettingKeyInfo{S, "フォルダ", "twins.history-folder", "path", "the history folder", {}},
    SettingKeyInfo{S,
                   "ボリューム名",
                   "twins.history-volume-name",
                   "",
                   "volume name of the history folder's drive",
                   {}},
    SettingKeyInfo{S, "名前", "twins.history-prefix", "", "prefix of each history generation", {}},
    SettingKeyInfo{S,
                   "リスト数",
                   "twins.pair-count",
                   "pairs",
                   "number of pairs (use \"orvanta-cli twins\")",
                   {}},
    SettingKeyInfo{S,
                   "データ1",
                   "twins.elder",
                   "",
                   "elder side of a pair, \"pair name;folder path;volume name\" (use "
                   "\"orvanta-cli twins\")",
                   {},
                   true},
    SettingKeyInfo{S,
                   "データ2",
                   "twins.younger",
                   "",
                   "younger side of a pair, \"pair name;folder path;volume name\" (use "
                   "\"orvanta-cli twins\")",
                   {},
                   true},

    SettingKeyInfo{G,
                   "スタートアップ",
                   "general.autostart",
                   "",
                   "the tray program starts with the session",
                   {}},
    SettingKeyInfo{G,
                   "アニメーション",
                   "general.animation",
                   "",
                   "the tray icon moves while files are worked on",
                   {}},
    SettingKeyInfo{G,
                   "ボリューム",
                   "general.volume-check",
                   "",
                   "a folder's drive must carry its recorded volume name before work starts",
                   {}},
    SettingKeyInfo{G, "ダブルクリック", "general.double-click", "",
                   "what a double-click on the tray icon does", kDoubleClickWords},
    SettingKeyInfo{G, "削除確認", "general.deletion-question", "% of a run's entries",
                   "a run that would delete at least this share asks first (0 or off, 10 to 100)",
                   kGuardWords},
    SettingKeyInfo{G, "言語", "general.language", "",
                   "the language of the tray program (it takes effect when the program starts)",
                   kLanguageWords},
    SettingKeyInfo{G,
                   "Registry",
                   "general.set-up",
                   "",
                   "100 once the settings were saved; 0: first run, every feature stays off",
                   {}},
    SettingKeyInfo{G,
                   "Execute File",
                   "general.program-path",
                   "path",
                   "the tray program that last started",
                   {}},
};

// Each char is cast to unsigned char before std::tolower, because passing it a negative value, as
// a UTF-8 byte above 127 would be, is undefined.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// An empty text is false, so a key ending in a bare "." is rejected. Only ASCII 0 to 9 count, so a
// sign or space fails.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// The span views the static table and stays valid for the life of the program.
std::span<const SettingKeyInfo> SettingKeys() {
    return kKeys;
}

// Linear scan that returns the first row matching section, name and numbering. It returns nullptr
// when the spec has no row, and every caller has its own fallback for that case.
const SettingKeyInfo* KeyInfoOf(const SettingSpec& spec) {
    const bool numbered = spec.numbering != SettingNumbering::None;
    for (const SettingKeyInfo& info : kKeys)
        if (info.section == spec.section && info.name == spec.name && info.numbered == numbered)
            return &info;
    return nullptr;
}

// A null spec gives an empty string. A spec without a row gives its stored name unchanged. An
// index of 0 or more is appended, so mirror.source with index 3 becomes "mirror.source.3", while
// -1 marks an unnumbered entry and adds nothing.
std::string SettingKeyOf(const SettingRef& ref) {
    if (!ref.spec)
        return {};
    const SettingKeyInfo* info = KeyInfoOf(*ref.spec);
    if (!info)
        return ref.Name();
    std::string key(info->key);
    if (ref.index >= 0)
        key += "." + std::to_string(ref.index);
    return key;
}

// Walks the schema's specs rather than kKeys, so only settings the schema knows can be found. An
// unnumbered key must equal the table key exactly. A numbered one needs the key, a dot and one or
// two digits: "TWINS.ELDER.07" is lowercased, "07" is split off and becomes index 7. Three or more
// digits are dropped before std::stoi, so the conversion cannot overflow.
std::optional<SettingRef> FindSettingByKey(std::string_view key) {
    const std::string lower = Lower(key);
    for (const SettingSpec& spec : SettingSpecs()) {
        const SettingKeyInfo* found = KeyInfoOf(spec);
        if (!found)
            continue;
        const SettingKeyInfo& info = *found;
        if (!info.numbered) {
            if (lower == info.key)
                return SettingRef{&spec, -1};
            continue;
        }
        const std::string prefix = std::string(info.key) + ".";
        if (!lower.starts_with(prefix))
            continue;
        const std::string digits = lower.substr(prefix.size());
        if (!AllDigits(digits) || digits.size() > 2)
            continue;
        // Through the stored name, so that the numbers the schema refuses are refused here too.
        SettingRef ref{&spec, std::stoi(digits)};
        // The result of FindSetting is returned as it is, so a number it refuses ends the search
        // here instead of moving on to later specs.
        return FindSetting(info.section, ref.Name());
    }
    return std::nullopt;
}

// Accepts several aliases, in any case: "sync", "twins" and "twin" all name the Sync section, and
// "setting" and "general" the Setting section. Any other word gives nullopt.
std::optional<std::string_view> SectionOfWord(std::string_view word) {
    const std::string lower = Lower(word);
    if (lower == "forgets")
        return kSectionForgets;
    if (lower == "mirror")
        return kSectionMirror;
    if (lower == "sync" || lower == "twins" || lower == "twin")
        return kSectionSync;
    if (lower == "setting" || lower == "general")
        return kSectionSetting;
    return std::nullopt;
}

// Picks one keyword per section, the one the English keys use, and SectionOfWord maps each keyword
// back. Any section other than the first three, known or not, gives "general", so this is not an
// exact inverse for unknown input.
std::string_view SectionKeyword(std::string_view section) {
    if (section == kSectionForgets)
        return "forgets";
    if (section == kSectionMirror)
        return "mirror";
    if (section == kSectionSync)
        return "twins";
    return "general";
}

// A row with words accepts only those words, and the match is case-insensitive: "Run-Mirror" for
// general.double-click gives 2. The on/yes/true and off/no/false words apply only to flags without
// a word list. Digits are never parsed here, so numeric input must be handled by the caller.
std::optional<std::uint32_t> SettingWordValue(const SettingSpec& spec, std::string_view word) {
    const std::string lower = Lower(word);
    const SettingKeyInfo* info = KeyInfoOf(spec);
    if (info && !info->words.empty()) {
        for (const SettingWord& w : info->words)
            if (lower == w.word)
                return w.number;
        return std::nullopt;
    }
    if (spec.check == SettingCheck::Flag) {
        if (lower == "on" || lower == "yes" || lower == "true")
            return 1;
        if (lower == "off" || lower == "no" || lower == "false")
            return 0;
    }
    return std::nullopt;
}

// A matching word comes first, then on/off for flags (any non-zero number is "on"). Then comes the
// Forgets check interval: its words cover only 0 to 3, so a stored 7 reaches this case and is
// described as acting like 1 minute. Any other number is shown in decimal.
std::string DescribeSettingNumber(const SettingSpec& spec, std::uint32_t number) {
    const SettingKeyInfo* info = KeyInfoOf(spec);
    if (info)
        for (const SettingWord& w : info->words)
            if (w.number == number)
                return std::string(w.word);
    if (spec.check == SettingCheck::Flag)
        return number != 0 ? "on" : "off";
    if (spec.section == kSectionForgets && spec.name == "処理間隔")
        return "1min (any other value acts as 1 minute)";
    return std::to_string(number);
}

} // namespace orv
