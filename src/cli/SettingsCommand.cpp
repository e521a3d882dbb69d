/*
 * Implements the settings list, describe, get, set and unset commands. Each command resolves the
 * user's key through Resolve and reads the store's document. Set and unset change it inside
 * store.Edit, where FollowUp adjusts dependent values in the same write: the list count, the
 * retention period and the saved marker. FollowUp returns notes that are printed on stderr only
 * after the write succeeds. A stored value that is missing, or has the wrong type, is shown and
 * read as the default.
 */
#include "cli/SettingsCommand.h"

#include "cli/ListCommands.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsValidation.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace orv::cli {

namespace {

// The key and the stored name together, so a refusal names both.
std::string KeyAndName(const SettingRef& ref) {
    return SettingKeyOf(ref) + " (" + ref.Name() + ")";
}

// A setting named by its English key, or by a section (English or stored) and a name (stored,
// or the key's last part: "Mirror shadows").
std::optional<SettingRef> Resolve(CliContext& context, const std::optional<std::string>& section,
                                  const std::string& name) {
    // Without a section, the name must be a full key, such as "mirror.shadows".
    if (!section) {
        auto ref = FindSettingByKey(name);
        if (!ref)
            context.err << "orvanta-cli: no setting \"" << name
                        << "\"; \"orvanta-cli settings describe\" lists the keys\n";
        return ref;
    }
    const auto stored = SectionOfWord(*section);
    if (!stored) {
        context.err << "orvanta-cli: no section \"" << *section
                    << "\" (the sections are forgets, mirror, twins and general, stored as "
                       "Forgets, Mirror, Sync and Setting)\n";
        return std::nullopt;
    }
    // The name is tried first as a stored name, then as the key's last part. So section "mirror"
    // with "shadows" finds "mirror.shadows".
    auto ref = FindSetting(*stored, name);
    if (!ref)
        ref = FindSettingByKey(std::string(SectionKeyword(*stored)) + "." + name);
    if (!ref)
        context.err << "orvanta-cli: section " << *stored << " has no value \"" << name
                    << "\"; \"orvanta-cli settings list " << SectionKeyword(*stored)
                    << "\" shows the names\n";
    return ref;
}

// A write that failed gives kExitDeclined with the system's message.
int WriteFailed(CliContext& context, const SettingsStore& store, ErrorCode error) {
    context.err << "orvanta-cli: could not save " << store.file().string() << ": "
                << std::strerror(error) << "\n";
    return kExitDeclined;
}

// Gives the fallback when the value is missing or is not a number.
std::uint32_t NumberIn(const SettingsDocument& doc, std::string_view section, std::string_view name,
                       std::uint32_t fallback) {
    const SettingValue* v = doc.Find(SettingsSectionKey(section), name);
    return v && v->kind == SettingKind::Number ? v->number : fallback;
}

// Keeps "保持期間" inside the range of its unit after either of them changed: a changed unit
// carries the period over (a month counts 30 days), a changed period is brought into range.
void KeepPeriodInRange(SettingsDocument& doc, bool unitChanged, std::vector<std::string>& notes) {
    const std::string key = SettingsSectionKey(kSectionForgets);
    // A unit of 0 means months, as PeriodUnit reads it. Missing values default to a unit of 1 and
    // a period of 14.
    const std::uint32_t unit = NumberIn(doc, kSectionForgets, kValuePeriodInDays, 1);
    const std::uint32_t period = NumberIn(doc, kSectionForgets, kValueRetentionPeriod, 14);
    const auto [min, max] = RetentionPeriodRange(unit);
    if (period >= min && period <= max)
        return;
    // 64 bits, so that period * 30 cannot overflow before the clamp.
    std::uint64_t fixed = period;
    // Carries the period across a unit change. Months to days multiplies by 30. Days to months
    // divides by 30 with rounding, so 45 days gives (45+15)/30 = 2 months. A changed period alone
    // is only clamped.
    if (unitChanged)
        fixed = unit != 0 ? std::uint64_t{period} * 30 : (std::uint64_t{period} + 15) / 30;
    fixed = std::clamp<std::uint64_t>(fixed, min, max);
    doc.Set(key, SettingValue::Number(std::string(kValueRetentionPeriod),
                                      static_cast<std::uint32_t>(fixed)));
    notes.push_back("forgets.expire-after (保持期間) is now " + std::to_string(fixed) +
                    (unit == 0 ? " months" : " days") + ", to fit its unit");
}

// Changes that keep the stored settings coherent with the one just set or unset, as the
// dialogs do. `value` is nothing after an unset.
std::vector<std::string> FollowUp(SettingsDocument& doc, const SettingRef& ref,
                                  const std::optional<SettingValue>& value) {
    std::vector<std::string> notes;
    const std::string_view section = ref.spec->section;
    const std::string key = SettingsSectionKey(section);
    // Setting numbered value N at or beyond the count raises the count to N+1. For example, a
    // count of 2 with index 4 set gives a count of 5. The stored count is read capped at
    // kMaxListCount, and an unset never lowers it.
    if (ref.index >= 0 && value) {
        const std::uint32_t count =
            std::min(NumberIn(doc, section, kValueListCount, 0), kMaxListCount);
        const auto index = static_cast<std::uint32_t>(ref.index);
        if (index >= count) {
            doc.Set(key, SettingValue::Number(std::string(kValueListCount), index + 1));
            notes.push_back("リスト数 is now " + std::to_string(index + 1));
        }
    }
    if (section == kSectionForgets &&
        (ref.spec->name == kValuePeriodInDays || ref.spec->name == kValueRetentionPeriod))
        KeepPeriodInRange(doc, ref.spec->name == kValuePeriodInDays, notes);
    // Setting any general value other than the marker itself marks the settings as saved, if the
    // marker is missing or 0.
    if (section == kSectionSetting && ref.spec->name != kValueRegistry && value &&
        NumberIn(doc, section, kValueRegistry, 0) == 0) {
        doc.Set(key, SettingValue::Number(std::string(kValueRegistry), kRegistrySaved));
        notes.push_back("the settings are now marked saved (Registry 100)");
    }
    return notes;
}

std::string DefaultShown(const SettingSpec& spec, const Path& home) {
    return spec.kind == SettingKind::Number ? DescribeSettingNumber(spec, spec.defaultNumber)
                                            : DefaultSettingText(spec, home);
}

// A value as the list shows it: words for codes, with the unit.
std::string Shown(const SettingSpec& spec, const SettingValue& v) {
    if (v.kind != SettingKind::Number)
        return v.text;
    std::string text = DescribeSettingNumber(spec, v.number);
    const SettingKeyInfo* info = KeyInfoOf(spec);
    if (info && !info->unit.empty() && info->words.empty() && spec.check != SettingCheck::Flag &&
        spec.name != kValueRetentionPeriod)
        text += " " + std::string(info->unit);
    return text;
}

std::string PeriodUnit(const SettingsDocument& doc) {
    return NumberIn(doc, kSectionForgets, kValuePeriodInDays, 1) == 0 ? " months" : " days";
}

// Prints three groups in order: unnumbered specs with their stored or default value, then the
// stored numbered values in order, then the stored names no spec knows.
void ListSection(CliContext& context, const SettingsDocument& doc, std::string_view section,
                 const Path& home) {
    context.out << "[" << SectionKeyword(section) << "]  (stored as section " << section << ")\n";
    const SettingsKey* key = doc.FindKey(SettingsSectionKey(section));
    auto stored = [&](std::string_view name) -> const SettingValue* {
        if (!key)
            return nullptr;
        for (const SettingValue& v : key->values)
            if (v.name == name)
                return &v;
        return nullptr;
    };
    for (const SettingSpec& spec : SettingSpecs()) {
        if (spec.section != section || spec.numbering != SettingNumbering::None)
            continue;
        const SettingRef ref{&spec, -1};
        const SettingKeyInfo* info = KeyInfoOf(spec);
        const SettingValue* v = stored(spec.name);
        std::string shown;
        std::string note;
        // A stored value of the wrong type is shown as the default, with a note saying so.
        if (v && v->kind == spec.kind) {
            shown = Shown(spec, *v);
        } else {
            shown = DefaultShown(spec, home);
            if (spec.kind == SettingKind::Number && spec.check != SettingCheck::Flag && info &&
                !info->unit.empty() && info->words.empty() && spec.name != kValueRetentionPeriod)
                shown += " " + std::string(info->unit);
            note = v ? ", default: the stored value has the wrong type" : ", default";
        }
        if (spec.name == kValueRetentionPeriod && section == kSectionForgets)
            shown += PeriodUnit(doc);
        context.out << SettingKeyOf(ref) << " = " << shown << "  (" << spec.name << note << ")\n";
        if (info)
            context.out << "    " << info->meaning << "\n";
    }
    // With nothing stored in the section, there are no numbered or unknown values to list.
    if (!key)
        return;
    // Numbered values by their number, each elder pair side before its younger side.
    std::vector<std::tuple<int, int, const SettingValue*, SettingRef>> numbered;
    std::vector<const SettingValue*> unknown;
    for (const SettingValue& v : key->values) {
        auto ref = FindSetting(section, v.name);
        if (!ref)
            unknown.push_back(&v);
        else if (ref->index >= 0)
            numbered.emplace_back(ref->index, static_cast<int>(ref->spec->numbering), &v, *ref);
    }
    // Sorted by index, then by numbering kind as an int, so both sides of a pair stay together
    // under one number.
    std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    // Numbered values are shown raw. Any that are not text are marked as not read.
    for (const auto& [index, kind, v, ref] : numbered)
        context.out << SettingKeyOf(ref) << " = " << FormatSettingValue(*v) << "  (" << v->name
                    << (v->kind == SettingKind::Text ? "" : ", wrong type: not read") << ")\n";
    for (const SettingValue* v : unknown)
        context.out << v->name << " = " << FormatSettingValue(*v) << "  (not used by Orvanta)\n";
}

// The input with words turned into the number they stand for.
std::string ValueInput(const SettingSpec& spec, const std::string& value) {
    // Turns a word into its number before the check. A word that is not known passes through
    // unchanged, so the check can refuse it.
    if (spec.kind != SettingKind::Number)
        return value;
    if (auto number = SettingWordValue(spec, value))
        return std::to_string(*number);
    return value;
}

// What a coded value takes, in words.
std::string WordsTaken(const SettingSpec& spec) {
    const SettingKeyInfo* info = KeyInfoOf(spec);
    // A flag without words of its own takes the usual on/off forms.
    if ((!info || info->words.empty()) && spec.check == SettingCheck::Flag)
        return "on or off (also yes/no, true/false, 1/0)";
    // A single word (the question's "off") names one value among numbers: the check's own
    // message says more.
    if (!info || info->words.size() < 2)
        return {};
    std::string text;
    // Joins the words as "a, b or c", each with its meaning and number.
    for (std::size_t i = 0; i < info->words.size(); ++i) {
        const SettingWord& w = info->words[i];
        if (i > 0)
            text += i + 1 == info->words.size() ? " or " : ", ";
        text += std::string(w.word) + " (" + std::string(w.meaning) + ", " +
                std::to_string(w.number) + ")";
    }
    return text;
}

void Describe(CliContext& context, const SettingRef& ref, const SettingsDocument& doc,
              const Path& home) {
    const SettingSpec& spec = *ref.spec;
    const SettingKeyInfo* info = KeyInfoOf(spec);
    context.out << SettingKeyOf(ref) << "  (section " << spec.section << ", stored as "
                << ref.Name() << ")\n";
    if (info)
        context.out << "  " << info->meaning << "\n";
    if (spec.kind == SettingKind::Text) {
        context.out << "  a text";
        if (spec.check == SettingCheck::FolderPath || spec.check == SettingCheck::FilePath)
            context.out << ": an absolute path without \";\", \"|\" or line breaks";
        context.out << "\n";
        // Numbered text values have no default to show.
        if (ref.index < 0)
            context.out << "  default: \"" << DefaultSettingText(spec, home) << "\"\n";
    } else {
        if (const std::string words = WordsTaken(spec); !words.empty())
            context.out << "  takes " << words << "\n";
        if (info && !info->unit.empty())
            context.out << "  unit: " << info->unit << "\n";
        if (spec.check == SettingCheck::Range)
            context.out << "  range: " << spec.minimum << " to " << spec.maximum << "\n";
        if (spec.check == SettingCheck::RetentionPeriod)
            context.out << "  range: 3 to 35 days, or 1 to 12 months (forgets.expire-unit)\n";
        context.out << "  default: " << DescribeSettingNumber(spec, spec.defaultNumber) << "\n";
    }
    // As in the list, a stored value of the wrong type reads as "the default".
    const SettingValue* v = doc.Find(SettingsSectionKey(spec.section), ref.Name());
    if (v && v->kind == spec.kind)
        context.out << "  now: " << Shown(spec, *v) << "\n";
    else
        context.out << "  now: the default\n";
}

} // namespace

int ListSettings(CliContext& context, const std::optional<std::string>& section) {
    std::optional<std::string_view> only;
    // An unknown section is a usage error before anything is read.
    if (section) {
        only = SectionOfWord(*section);
        if (!only) {
            context.err << "orvanta-cli: no section \"" << *section
                        << "\" (forgets, mirror, twins or general)\n";
            return kExitUsage;
        }
    }
    SettingsStore store(context.platform);
    const SettingsDocument doc = store.Read();
    const Path home = context.platform.GetSpecialFolder(SpecialFolder::Home);
    bool first = true;
    for (std::string_view s : SettingSections()) {
        if (only && *only != s)
            continue;
        // Puts a blank line between sections but not before the first.
        if (!first)
            context.out << "\n";
        first = false;
        ListSection(context, doc, s, home);
    }
    return kExitOk;
}

int DescribeSettings(CliContext& context, const std::string& key) {
    SettingsStore store(context.platform);
    const SettingsDocument doc = store.Read();
    const Path home = context.platform.GetSpecialFolder(SpecialFolder::Home);
    // With no key, every key is listed instead, and numbered ones get ".N".
    if (!key.empty()) {
        auto ref = Resolve(context, std::nullopt, key);
        if (!ref)
            return kExitUsage;
        Describe(context, *ref, doc, home);
        return kExitOk;
    }
    for (const SettingKeyInfo& info : SettingKeys())
        context.out << info.key << (info.numbered ? ".N" : "") << "  (" << info.section << " "
                    << info.name << ")\n    " << info.meaning << "\n";
    return kExitOk;
}

int GetSetting(CliContext& context, const std::optional<std::string>& section,
               const std::string& name) {
    auto ref = Resolve(context, section, name);
    if (!ref)
        return kExitUsage;
    SettingsStore store(context.platform);
    const SettingsDocument doc = store.Read();
    const SettingValue* v = doc.Find(SettingsSectionKey(ref->spec->section), ref->Name());
    // Prints the stored value, or else the default. A numbered text value has the empty string as
    // its default.
    if (v && v->kind == ref->spec->kind) {
        context.out << FormatSettingValue(*v) << "\n";
    } else if (ref->spec->kind == SettingKind::Number) {
        context.out << ref->spec->defaultNumber << "\n";
    } else {
        const Path home = context.platform.GetSpecialFolder(SpecialFolder::Home);
        context.out << (ref->index >= 0 ? std::string() : DefaultSettingText(*ref->spec, home))
                    << "\n";
    }
    return kExitOk;
}

int SetSetting(CliContext& context, const std::optional<std::string>& section,
               const std::string& name, const std::string& value) {
    auto ref = Resolve(context, section, name);
    if (!ref)
        return kExitUsage;
    SettingsStore store(context.platform);
    const Path home = context.platform.GetSpecialFolder(SpecialFolder::Home);
    // The input is checked against the current document, so that checks that depend on other
    // stored values see them.
    const SettingInputCheck check =
        CheckSettingInput(*ref, ValueInput(*ref->spec, value), store.Read(), home);
    // Refuses in words when the setting has them, otherwise with the check's own message.
    if (!check.value) {
        const std::string words = WordsTaken(*ref->spec);
        if (!words.empty())
            context.err << "orvanta-cli: refused: " << KeyAndName(*ref) << " takes " << words
                        << ", not \"" << value << "\"\n";
        else
            context.err << "orvanta-cli: refused: " << KeyAndName(*ref) << ": " << check.error
                        << "\n";
        return kExitUsage;
    }
    const std::string_view stored = ref->spec->section;
    std::vector<std::string> notes;
    // The value and its follow-ups go in one edit, so the file never holds one without the other.
    const ErrorCode error = store.Edit([&](SettingsDocument& doc) {
        doc.Set(SettingsSectionKey(stored), *check.value);
        notes = FollowUp(doc, *ref, *check.value);
    });
    if (error != 0)
        return WriteFailed(context, store, error);
    for (const std::string& note : notes)
        context.err << "orvanta-cli: " << note << "\n";
    // Turning a feature on from here sets it up, as confirming its dialogs would.
    const bool featureOn = ref->spec->name == kValueUse && stored != kSectionSetting &&
                           check.value->kind == SettingKind::Number && check.value->number != 0;
    MarkSetUpWhenFeatureOn(context, featureOn);
    return kExitOk;
}

int UnsetSetting(CliContext& context, const std::optional<std::string>& section,
                 const std::string& name) {
    auto ref = Resolve(context, section, name);
    if (!ref)
        return kExitUsage;
    const std::string key = SettingsSectionKey(ref->spec->section);
    SettingsStore store(context.platform);
    // Unsetting a value that was never stored changes nothing and still succeeds.
    if (!store.Read().Find(key, ref->Name())) {
        context.err << "orvanta-cli: " << KeyAndName(*ref) << " was not stored\n";
        return kExitOk;
    }
    std::vector<std::string> notes;
    const ErrorCode error = store.Edit([&](SettingsDocument& doc) {
        // FollowUp runs only if something was actually removed.
        if (doc.Remove(key, ref->Name()))
            notes = FollowUp(doc, *ref, std::nullopt);
    });
    if (error != 0)
        return WriteFailed(context, store, error);
    for (const std::string& note : notes)
        context.err << "orvanta-cli: " << note << "\n";
    return kExitOk;
}

} // namespace orv::cli
