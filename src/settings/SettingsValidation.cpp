/*
 * Checks a value typed for one stored setting and turns it into the SettingValue to store, or into
 * the reason it is refused. CheckSettingInput picks CheckNumber or CheckText by the kind of the
 * setting's row, and each of them switches on the row's check, sharing the helpers above for
 * parsing, splitting records and refusing. Some checks read `current`: the retention period takes
 * its range from the stored unit, and a pair name is compared with every other pair record.
 * Accepted paths come back normalised and records are rebuilt from their checked fields, so the
 * stored text can differ from the input.
 */
#include "settings/SettingsValidation.h"

#include "filesvc/PathUtil.h"
#include "settings/SettingsStore.h"
#include "settings/Utf8Check.h"

#include <charconv>

namespace orv {

namespace {

// Tab, CR and LF count as control characters too; bytes from 0x80 up are not tested here, so UTF-8
// multibyte text passes.
bool HasControl(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Only plain decimal digits are taken: a sign, a space or any trailing character is refused. The
// ten-character cap keeps the parse inside 64 bits (at most 9999999999), and the last test drops
// what does not fit 32 bits, so "4294967295" is taken, "4294967296" refused, and "00000000001"
// refused for its eleven characters.
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string Range(std::uint32_t min, std::uint32_t max) {
    return std::to_string(min) + " to " + std::to_string(max);
}

// A display name or pair name: what the dialogs would leave of it after taking out the
// reserved characters.
std::string CheckName(std::string_view name, std::string_view what) {
    if (!IsValidUtf8(name) || HasControl(name))
        return std::string(what) + " must be UTF-8 text without control characters";
    // RemoveNameChars drops the reserved characters, so any difference means the name held one;
    // the name is refused rather than shortened.
    if (RemoveNameChars(name) != name)
        return std::string(what) + " may not hold any of \\ / : , ; * ? \" < > |";
    return {};
}

// Splits on every ";" with no quoting; there is always at least one field, so "a;b;" gives three
// with the last empty and "" gives one empty field, which lets callers read field 0 without a
// test.
std::vector<std::string_view> SplitFields(std::string_view record) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semi = record.find(';', start);
        if (semi == std::string_view::npos) {
            fields.push_back(record.substr(start));
            return fields;
        }
        fields.push_back(record.substr(start, semi - start));
        start = semi + 1;
    }
}

// The "日月設定" unit as stored in the Forgets section; missing or stored as text, it counts as 1
// (days).
std::uint32_t StoredUnit(const SettingsDocument& current) {
    const SettingValue* unit =
        current.Find(SettingsSectionKey(kSectionForgets), kValuePeriodInDays);
    return unit && unit->kind == SettingKind::Number ? unit->number : 1;
}

SettingInputCheck Refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}

// The stored name of a pair record other than pair `index` that carries `name`, or empty.
// Each pair's list file is named after the pair, so two pairs of one name would overwrite
// each other's list in every run.
std::string OtherPairNamed(const SettingsDocument& current, int index, std::string_view name) {
    const std::string section = SettingsSectionKey(kSectionSync);
    // Both sides of pair `index` are skipped, so the two sides of one pair may share a name; every
    // other slot below kMaxListCount is compared on its first field, text values only.
    for (std::uint32_t i = 0; i < kMaxListCount; ++i) {
        if (static_cast<int>(i) == index)
            continue;
        for (const std::string& valueName : {ElderPairValueName(i), YoungerPairValueName(i)}) {
            const SettingValue* value = current.Find(section, valueName);
            if (value && value->kind == SettingKind::Text && SplitFields(value->text)[0] == name)
                return valueName;
        }
    }
    return {};
}

// The input is parsed before the row's check is looked at, so a non-number gets the general 0 to
// 4294967295 message whatever the row allows; a check not listed below takes any 32-bit number.
SettingInputCheck CheckNumber(const SettingRef& ref, std::string_view input,
                              const SettingsDocument& current) {
    const SettingSpec& spec = *ref.spec;
    const auto number = ParseNumber(input);
    if (!number)
        return Refuse("\"" + ref.Name() + "\" takes a whole number from 0 to 4294967295, not \"" +
                      std::string(input) + "\"");
    auto accept = [&] { return SettingInputCheck{SettingValue::Number(ref.Name(), *number), {}}; };
    switch (spec.check) {
    case SettingCheck::Flag:
        if (*number > 1)
            return Refuse("\"" + ref.Name() + "\" is 0 (off) or 1 (on)");
        return accept();
    case SettingCheck::Range:
        if (*number < spec.minimum || *number > spec.maximum)
            return Refuse("\"" + ref.Name() + "\" takes " + Range(spec.minimum, spec.maximum));
        return accept();
    case SettingCheck::DoubleClick:
        if (*number != 0 && *number != 1 && *number != 2 && *number != 4)
            return Refuse("\"" + ref.Name() +
                          "\" is 0 (none), 1 (open the Forgets folder), 2 (run the Mirror "
                          "folder) or 4 (run the Twin folders)");
        return accept();
    case SettingCheck::DeletionGuard:
        if (*number != 0 && (*number < 10 || *number > 100))
            return Refuse("\"" + ref.Name() + "\" is 0 (no question before mass deletions) or " +
                          Range(10, 100) + " per cent");
        return accept();
    case SettingCheck::RetentionPeriod: {
        // With a stored unit of 1 an input of 2 is refused as outside 3 to 35 days; with unit 0 it
        // is taken as 2 months.
        const std::uint32_t unit = StoredUnit(current);
        const auto [min, max] = RetentionPeriodRange(unit);
        if (*number < min || *number > max)
            return Refuse("\"" + ref.Name() + "\" takes " + Range(min, max) +
                          (unit == 0 ? " months" : " days") + " (the unit is \"日月設定\")");
        return accept();
    }
    default:
        return accept();
    }
}

SettingInputCheck CheckText(const SettingRef& ref, std::string_view input,
                            const SettingsDocument& current, const std::filesystem::path& home) {
    const SettingSpec& spec = *ref.spec;
    std::string error;
    auto accept = [&](std::string text) {
        return SettingInputCheck{SettingValue::Text(ref.Name(), std::move(text)), {}};
    };
    switch (spec.check) {
    case SettingCheck::FolderPath: {
        auto path = CheckRecordFolderPath(input, error);
        if (!path)
            return Refuse("\"" + ref.Name() + "\": " + error);
        // The Forgets step deletes the entries of its folder one by one: never those of the
        // root, the home folder or a folder that holds it.
        const auto normalHome = NormalizePath(home.native());
        // If the home folder does not normalise, the home test is skipped and only "/" is refused;
        // the guard holds for Forgets rows only.
        if (spec.section == kSectionForgets &&
            (*path == "/" || (normalHome && GetRootLength(normalHome->native(), *path) != 0)))
            return Refuse("the Forgets folder cannot be the root, the home folder or a folder "
                          "that holds it: its entries would be deleted");
        return accept(*path);
    }
    case SettingCheck::FilePath: {
        // A file path goes through the same folder-path rules and normalising; nothing here tests
        // that the file exists.
        auto path = CheckRecordFolderPath(input, error);
        if (!path)
            return Refuse("\"" + ref.Name() + "\": " + error);
        return accept(*path);
    }
    case SettingCheck::FolderName:
        // A folder name is stored exactly as typed, not normalised.
        if (!IsSingleName(input) || !IsValidUtf8(input) || HasControl(input))
            return Refuse("\"" + ref.Name() +
                          "\" is one folder name: not empty, no \"/\", not \".\" or \"..\"");
        return accept(std::string(input));
    case SettingCheck::SourceRecord: {
        const auto fields = SplitFields(input);
        // Fields are counted before the name is checked, so a ";" in the display name shows as an
        // extra field; "|" is refused anywhere in the record.
        if (fields.size() != 2 || input.find('|') != std::string_view::npos)
            return Refuse("a source is \"display name;folder path\" (2 fields), not \"" +
                          std::string(input) + "\"");
        if (auto e = CheckName(fields[0], "the display name"); !e.empty())
            return Refuse(e);
        auto path = CheckRecordFolderPath(fields[1], error);
        if (!path)
            return Refuse("the source folder: " + error);
        return accept(std::string(fields[0]) + ";" + *path);
    }
    case SettingCheck::PairRecord: {
        const auto fields = SplitFields(input);
        if (fields.size() != 3 || input.find('|') != std::string_view::npos)
            return Refuse("a pair side is \"pair name;folder path;volume name\" (3 fields, the "
                          "volume name may be empty), not \"" +
                          std::string(input) + "\"");
        if (auto e = CheckName(fields[0], "the pair name"); !e.empty())
            return Refuse(e);
        // The duplicate is looked for only among the records in `current`, and before the path is
        // checked, so a clashing name is reported even when the path is also wrong.
        if (auto other = OtherPairNamed(current, ref.index, fields[0]); !other.empty())
            return Refuse("the pair name \"" + std::string(fields[0]) + "\" is already used by \"" +
                          other + "\": two pairs of one name would share one list file");
        auto path = CheckRecordFolderPath(fields[1], error);
        if (!path)
            return Refuse("the pair folder: " + error);
        // The volume name is checked only for UTF-8 and control characters, not for the reserved
        // characters the pair name may not hold.
        if (!IsValidUtf8(fields[2]) || HasControl(fields[2]))
            return Refuse("the volume name must be UTF-8 text without control characters");
        return accept(std::string(fields[0]) + ";" + *path + ";" + std::string(fields[2]));
    }
    default:
        // Any other text row takes UTF-8 text without control characters, unchanged.
        if (!IsValidUtf8(input) || HasControl(input))
            return Refuse("\"" + ref.Name() + "\" must be UTF-8 text without control characters");
        return accept(std::string(input));
    }
}

} // namespace

// Any nonzero unit reads as days: 0 gives 1 to 12 (months), anything else 3 to 35 (days).
std::pair<std::uint32_t, std::uint32_t> RetentionPeriodRange(std::uint32_t periodInDays) {
    return periodInDays == 0 ? std::pair<std::uint32_t, std::uint32_t>{1, 12}
                             : std::pair<std::uint32_t, std::uint32_t>{3, 35};
}

// CR and LF are tested before the general control-character test so that they get the message
// naming them; any path NormalizePath refuses is reported as not absolute.
std::optional<std::string> CheckRecordFolderPath(std::string_view text, std::string& error) {
    if (!IsValidUtf8(text)) {
        error = "the path is not valid UTF-8";
        return std::nullopt;
    }
    if (text.find_first_of(";|\r\n") != std::string_view::npos) {
        error = "the path may not hold \";\", \"|\", CR or LF";
        return std::nullopt;
    }
    if (HasControl(text)) {
        error = "the path may not hold control characters";
        return std::nullopt;
    }
    auto normal = NormalizePath(text);
    if (!normal) {
        error = "the path must be absolute (begin with \"/\")";
        return std::nullopt;
    }
    return normal->string();
}

SettingInputCheck CheckSettingInput(const SettingRef& ref, std::string_view input,
                                    const SettingsDocument& current,
                                    const std::filesystem::path& home) {
    if (!ref.spec)
        return Refuse("no such setting");
    // The row's kind, not the look of the input, picks the check: "12" for a text row is checked
    // as text.
    return ref.spec->kind == SettingKind::Number ? CheckNumber(ref, input, current)
                                                 : CheckText(ref, input, current, home);
}

// Gives the form CheckSettingInput takes, so a stored value can be checked again as if it were
// typed.
std::string FormatSettingValue(const SettingValue& value) {
    return value.kind == SettingKind::Number ? std::to_string(value.number) : value.text;
}

} // namespace orv
