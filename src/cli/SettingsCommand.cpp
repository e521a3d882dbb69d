#include "cli/SettingsCommand.h"

#include "app/SettingsSchema.h"
#include "app/SettingsStore.h"
#include "app/SettingsValidation.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace orv::cli {

namespace {

std::optional<SettingRef> Resolve(CliContext& context, const std::string& section,
                                  const std::string& name) {
    if (!IsSettingSection(section)) {
        context.err << "orvanta-cli: no section \"" << section
                    << "\" (the sections are Forgets, Mirror, Sync and Setting)\n";
        return std::nullopt;
    }
    auto ref = FindSetting(section, name);
    if (!ref)
        context.err << "orvanta-cli: section " << section << " has no value \"" << name
                    << "\"; \"orvanta-cli settings list " << section << "\" shows the names\n";
    return ref;
}

int WriteFailed(CliContext& context, const SettingsStore& store, ErrorCode error) {
    context.err << "orvanta-cli: could not save " << store.file().string() << ": "
                << std::strerror(error) << "\n";
    return kExitDeclined;
}

std::uint32_t NumberIn(const SettingsDocument& doc, std::string_view section, std::string_view name,
                       std::uint32_t fallback) {
    const SettingValue* v = doc.Find(SettingsSectionKey(section), name);
    return v && v->kind == SettingKind::Number ? v->number : fallback;
}

// Changes that keep the stored settings coherent with the one just set, as the dialogs do.
std::vector<std::string> FollowUp(SettingsDocument& doc, const SettingRef& ref,
                                  const SettingValue& value) {
    std::vector<std::string> notes;
    const std::string_view section = ref.spec->section;
    const std::string key = SettingsSectionKey(section);
    if (ref.index >= 0) {
        const std::uint32_t count =
            std::min(NumberIn(doc, section, kValueListCount, 0), kMaxListCount);
        const auto index = static_cast<std::uint32_t>(ref.index);
        if (index >= count) {
            doc.Set(key, SettingValue::Number(std::string(kValueListCount), index + 1));
            notes.push_back("リスト数 is now " + std::to_string(index + 1));
        }
    }
    if (section == kSectionForgets && ref.spec->name == kValuePeriodInDays) {
        const std::uint32_t period = NumberIn(doc, section, kValueRetentionPeriod, 14);
        const auto [min, max] = RetentionPeriodRange(value.number);
        if (period < min || period > max) {
            const std::uint32_t reset = value.number == 0 ? 1 : 30;
            doc.Set(key, SettingValue::Number(std::string(kValueRetentionPeriod), reset));
            notes.push_back("保持期間 is now " + std::to_string(reset) +
                            (value.number == 0 ? " (months)" : " (days)"));
        }
    }
    if (section == kSectionSetting && ref.spec->name != kValueRegistry &&
        NumberIn(doc, section, kValueRegistry, 0) == 0) {
        doc.Set(key, SettingValue::Number(std::string(kValueRegistry), kRegistrySaved));
        notes.push_back("the settings are now marked saved (Registry 100)");
    }
    return notes;
}

void ListSection(CliContext& context, const SettingsDocument& doc, std::string_view section,
                 const Path& home) {
    context.out << "[" << section << "]\n";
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
        const SettingValue* v = stored(spec.name);
        if (v && v->kind == spec.kind) {
            context.out << spec.name << "=" << FormatSettingValue(*v) << "\n";
            continue;
        }
        const std::string shown = spec.kind == SettingKind::Number
                                      ? std::to_string(spec.defaultNumber)
                                      : DefaultSettingText(spec, home);
        context.out << spec.name << "=" << shown
                    << (v ? "  (default: the stored value has the wrong type)" : "  (default)")
                    << "\n";
    }
    if (!key)
        return;
    // Numbered values by their number, each elder pair side before its younger side.
    std::vector<std::tuple<int, int, const SettingValue*>> numbered;
    std::vector<const SettingValue*> unknown;
    for (const SettingValue& v : key->values) {
        auto ref = FindSetting(section, v.name);
        if (!ref)
            unknown.push_back(&v);
        else if (ref->index >= 0)
            numbered.emplace_back(ref->index, static_cast<int>(ref->spec->numbering), &v);
    }
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [index, kind, v] : numbered)
        context.out << v->name << "=" << FormatSettingValue(*v)
                    << (v->kind == SettingKind::Text ? "" : "  (wrong type: not read)") << "\n";
    for (const SettingValue* v : unknown)
        context.out << v->name << "=" << FormatSettingValue(*v) << "  (not used by Orvanta)\n";
}

} // namespace

int ListSettings(CliContext& context, const std::optional<std::string>& section) {
    if (section && !IsSettingSection(*section)) {
        context.err << "orvanta-cli: no section \"" << *section
                    << "\" (the sections are Forgets, Mirror, Sync and Setting)\n";
        return kExitUsage;
    }
    SettingsStore store(context.platform);
    const SettingsDocument doc = store.Read();
    const Path home = context.platform.GetSpecialFolder(SpecialFolder::Home);
    bool first = true;
    for (std::string_view s : SettingSections()) {
        if (section && *section != s)
            continue;
        if (!first)
            context.out << "\n";
        first = false;
        ListSection(context, doc, s, home);
    }
    return kExitOk;
}

int GetSetting(CliContext& context, const std::string& section, const std::string& name) {
    auto ref = Resolve(context, section, name);
    if (!ref)
        return kExitUsage;
    SettingsStore store(context.platform);
    const SettingsDocument doc = store.Read();
    const SettingValue* v = doc.Find(SettingsSectionKey(section), name);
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

int SetSetting(CliContext& context, const std::string& section, const std::string& name,
               const std::string& value) {
    auto ref = Resolve(context, section, name);
    if (!ref)
        return kExitUsage;
    SettingsStore store(context.platform);
    const Path home = context.platform.GetSpecialFolder(SpecialFolder::Home);
    const SettingInputCheck check = CheckSettingInput(*ref, value, store.Read(), home);
    if (!check.value) {
        context.err << "orvanta-cli: refused: " << check.error << "\n";
        return kExitUsage;
    }
    std::vector<std::string> notes;
    const ErrorCode error = store.Edit([&](SettingsDocument& doc) {
        doc.Set(SettingsSectionKey(section), *check.value);
        notes = FollowUp(doc, *ref, *check.value);
    });
    if (error != 0)
        return WriteFailed(context, store, error);
    for (const std::string& note : notes)
        context.err << "orvanta-cli: " << note << "\n";
    return kExitOk;
}

int UnsetSetting(CliContext& context, const std::string& section, const std::string& name) {
    auto ref = Resolve(context, section, name);
    if (!ref)
        return kExitUsage;
    SettingsStore store(context.platform);
    if (!store.Read().Find(SettingsSectionKey(section), name)) {
        context.err << "orvanta-cli: " << section << " " << name << " was not stored\n";
        return kExitOk;
    }
    bool removed = false;
    const ErrorCode error = store.Edit(
        [&](SettingsDocument& doc) { removed = doc.Remove(SettingsSectionKey(section), name); });
    if (error != 0)
        return WriteFailed(context, store, error);
    if (!removed)
        context.err << "orvanta-cli: " << section << " " << name << " was not stored\n";
    return kExitOk;
}

} // namespace orv::cli
