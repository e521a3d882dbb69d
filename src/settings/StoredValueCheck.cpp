/*
 * Finds the values in a loaded settings file that their rows would not allow, each with the line
 * it stands on. CheckStoredValues walks every known section, reports a value stored with the wrong
 * kind, and runs each other value back through CheckSettingInput as if typed, with the file itself
 * as `current`; CheckBetweenValues then adds the rule across the two mirror folder names. The
 * problems come back in line order.
 */
#include "settings/StoredValueCheck.h"

#include "settings/SettingKeys.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsValidation.h"

#include <algorithm>

namespace orv {

namespace {

// The setting's key text when it has one, else the value name in quotes.
std::string KeyOf(const SettingRef& ref) {
    const std::string key = SettingKeyOf(ref);
    return key.empty() ? "\"" + ref.Name() + "\"" : key;
}

// What a stored value of the wrong type reads as, in words.
std::string WrongType(const SettingRef& ref, const SettingValue& value) {
    return KeyOf(ref) + ": \"" + ref.Name() + "\" is stored as " +
           (value.kind == SettingKind::Text ? "text" : "a number") + "; it takes " +
           (ref.spec->kind == SettingKind::Number ? "a number" : "text");
}

// The rules between values that guard data, beyond what one value's own row says.
void CheckBetweenValues(const CheckedSettings& checked, std::vector<StoredValueProblem>& out) {
    const SettingsDocument& doc = checked.document;
    const std::string mirror = SettingsSectionKey(kSectionMirror);
    const SettingValue* copies = doc.Find(mirror, "名前");
    const SettingValue* shadows = doc.Find(mirror, "名前2");
    // A missing value, or one stored as a number, counts as its default, so "名前" = "影身" with no
    // "名前2" is reported, while neither stored is not.
    const auto textOr = [](const SettingValue* v, std::string_view def) {
        return v && v->kind == SettingKind::Text ? v->text : std::string(def);
    };
    if ((copies || shadows) && textOr(copies, "移身") == textOr(shadows, "影身")) {
        // The problem is placed on the line of "名前2" when it is stored, else on "名前".
        const SettingValue* named = shadows ? shadows : copies;
        out.push_back({checked.LineOf(mirror, named->name),
                       "mirror: \"名前\" and \"名前2\" name one folder for the mirror copies and "
                       "the shadow copies; they must differ"});
    }
}

} // namespace

std::vector<StoredValueProblem> CheckStoredValues(const CheckedSettings& checked,
                                                  const std::filesystem::path& home) {
    std::vector<StoredValueProblem> out;
    const SettingsDocument& doc = checked.document;
    for (std::string_view section : SettingSections()) {
        const std::string path = SettingsSectionKey(section);
        const SettingsKey* key = doc.FindKey(path);
        if (!key)
            continue;
        for (const SettingValue& value : key->values) {
            const auto ref = FindSetting(section, value.name);
            if (!ref)
                continue; // not a value of ours
            const std::size_t line = checked.LineOf(path, value.name);
            // A value of the wrong kind gets only this message; its content is not checked.
            if (value.kind != ref->spec->kind) {
                out.push_back({line, WrongType(*ref, value)});
                continue;
            }
            // What a save of the defaults writes is never damage (an empty history folder).
            if (value.kind == SettingKind::Text &&
                value.text == DefaultSettingText(*ref->spec, home))
                continue;
            // With `doc` as `current`, two stored pairs of one name are each reported, and the
            // retention period is judged by the unit stored in the same file.
            const SettingInputCheck check =
                CheckSettingInput(*ref, FormatSettingValue(value), doc, home);
            if (check.error.empty())
                continue;
            std::string what = KeyOf(*ref) + ": " + check.error;
            if (value.kind == SettingKind::Number)
                what += " (stored: " + std::to_string(value.number) + ")";
            out.push_back({line, std::move(what)});
        }
    }
    CheckBetweenValues(checked, out);
    // Stable, so problems on one line keep the order they were found in: section order, with the
    // mirror-name rule last.
    std::stable_sort(
        out.begin(), out.end(),
        [](const StoredValueProblem& a, const StoredValueProblem& b) { return a.line < b.line; });
    return out;
}

} // namespace orv
