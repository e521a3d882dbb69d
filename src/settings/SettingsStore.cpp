/*
 * Loads and saves the settings groups through a SettingsDocument on disk, driven by the schema
 * rows. SectionReader and SectionWriter address one section's key, ForEachField picks the rows
 * whose field belongs to the given group, and LoadFields and SaveFields move values between those
 * fields and the document. Read parses and checks the file and keeps in problem_ why it could not
 * be used. Every Save and Clear method here goes through Edit, which takes the lock, sets damaged
 * or out-of-range files aside, applies the change and writes the result atomically; the Mirror and
 * Twin methods handle their numbered lists by hand after the plain fields.
 */
#include "settings/SettingsStore.h"

#include "filesvc/PathUtil.h"
#include "settings/SettingsSchema.h"
#include "settings/StoredValueCheck.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <variant>

namespace orv {

namespace {

// On a miss the returned row is value-initialised, so its default number is 0.
const SettingSpec& SpecOf(std::string_view section, std::string_view name) {
    // The names below are the schema's own; a miss is a programming error caught by the tests.
    static const SettingSpec kNone{};
    auto ref = FindSetting(section, name);
    return ref ? *ref->spec : kNone;
}

// Values of one section as loaded: the stored value when it is there with the right type,
// else the default.
class SectionReader {
public:
    // Holds references to `doc` and `home`, so both must outlive the reader; the key path is built
    // once here rather than on every lookup.
    SectionReader(const SettingsDocument& doc, std::string_view section, const Path& home)
        : doc_(doc), section_(section), key_(SettingsSectionKey(section)), home_(home) {}

    // A value stored with the wrong type reads as the row's default, the same as a missing one.
    std::uint32_t Number(std::string_view name) const {
        const SettingValue* v = doc_.Find(key_, name);
        if (v && v->kind == SettingKind::Number)
            return v->number;
        return SpecOf(section_, name).defaultNumber;
    }

    std::string Text(std::string_view name) const {
        const SettingValue* v = doc_.Find(key_, name);
        if (v && v->kind == SettingKind::Text)
            return v->text;
        // Text defaults may depend on the home folder, so this goes through FindSetting and
        // DefaultSettingText rather than SpecOf; an unknown name gives an empty text.
        auto ref = FindSetting(section_, name);
        return ref ? DefaultSettingText(*ref->spec, home_) : std::string();
    }

private:
    const SettingsDocument& doc_;
    std::string_view section_;
    std::string key_;
    const Path& home_;
};

class SectionWriter {
public:
    SectionWriter(SettingsDocument& doc, std::string_view section)
        : doc_(doc), key_(SettingsSectionKey(section)) {}

    // Set creates the section's key on first use and replaces a value of the same name where it
    // stands.
    void Number(std::string_view name, std::uint32_t value) {
        doc_.Set(key_, SettingValue::Number(std::string(name), value));
    }
    void Text(std::string_view name, std::string value) {
        doc_.Set(key_, SettingValue::Text(std::string(name), std::move(value)));
    }
    void Remove(std::string_view name) { doc_.Remove(key_, name); }

private:
    SettingsDocument& doc_;
    std::string key_;
};

// A stored count of 250 loads at most 100 records.
std::uint32_t CappedCount(std::uint32_t count) {
    return count > kMaxListCount ? kMaxListCount : count;
}

// True only for a pointer to a member of `Settings` itself, so visiting a row's field skips the
// empty alternative and the members of other groups.
template <typename Member, typename Settings> struct IsFieldOf : std::false_type {};
template <typename T, typename Settings>
struct IsFieldOf<T Settings::*, Settings> : std::true_type {};

// Calls `action(spec, field)` for each value of `section` that fills a field of `settings`.
template <typename Settings, typename Action>
void ForEachField(std::string_view section, Settings& settings, Action&& action) {
    for (const SettingSpec& spec : SettingSpecs()) {
        if (spec.section != section)
            continue;
        std::visit(
            [&](auto member) {
                // remove_const lets SaveFields pass a const group and still match the member
                // pointer types.
                if constexpr (IsFieldOf<decltype(member), std::remove_const_t<Settings>>::value)
                    action(spec, settings.*member);
            },
            spec.field);
    }
}

template <typename Settings>
void LoadFields(const SectionReader& in, std::string_view section, Settings& settings) {
    ForEachField(section, settings, [&](const SettingSpec& spec, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        // Any nonzero number loads as true, so a stored 2 reads as on.
        if constexpr (std::is_same_v<Field, bool>)
            field = in.Number(spec.name) != 0;
        else if constexpr (std::is_same_v<Field, std::uint32_t>)
            field = in.Number(spec.name);
        else
            field = in.Text(spec.name);
    });
}

// Writes every field of `settings` except the names in `skip`.
template <typename Settings>
void SaveFields(SectionWriter& out, std::string_view section, const Settings& settings,
                std::initializer_list<std::string_view> skip = {}) {
    ForEachField(section, settings, [&](const SettingSpec& spec, const auto& field) {
        // A skipped name is left as it is in the document, neither written nor removed.
        for (std::string_view name : skip)
            if (spec.name == name)
                return;
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            out.Number(spec.name, field ? 1 : 0);
        else if constexpr (std::is_same_v<Field, std::uint32_t>)
            out.Number(spec.name, field);
        else
            out.Text(spec.name, field);
    });
}

} // namespace

// Joins the company and application names with single backslashes under
// HKEY_CURRENT_USER\Software; every section key hangs below this root.
std::string SettingsRootKey() {
    return "HKEY_CURRENT_USER\\Software\\" + std::string(kCompanyName) + "\\" +
           std::string(kApplicationName);
}

std::string SettingsSectionKey(std::string_view section) {
    return SettingsRootKey() + "\\" + std::string(section);
}

SettingsStore::SettingsStore(Platform& platform)
    : SettingsStore(platform, DefaultFilePath(platform)) {}

SettingsStore::SettingsStore(Platform& platform, Path file)
    : platform_(platform), file_(std::move(file)),
      home_(platform.GetSpecialFolder(SpecialFolder::Home)) {}

// Empty when the config folder is unknown; Read and Edit then do nothing, since they refuse an
// empty path.
Path SettingsStore::DefaultFilePath(Platform& platform) {
    const Path config = platform.GetSpecialFolder(SpecialFolder::ConfigHome);
    if (config.empty())
        return {};
    return config / std::string(kCompanyName) / (std::string(kApplicationName) + ".reg");
}

// Appends to the whole file name, so "x.reg" is locked through "x.reg.lock".
Path SettingsStore::LockFilePath(const Path& file) {
    Path lock = file;
    lock += ".lock";
    return lock;
}

// With several value problems, each goes on its own indented line after the file name, prefixed
// with "line N: " when N is not 0. With one problem or none, the form is "file, line N: what", and
// the line part is left out when it is 0.
std::string SettingsReadProblem::Describe() const {
    std::string out = file.string();
    if (values.size() > 1) {
        for (const SettingsValueProblem& value : values)
            out += (value.line != 0 ? "\n  line " + std::to_string(value.line) + ": " : "\n  ") +
                   value.what;
        return out;
    }
    if (line != 0)
        out += ", line " + std::to_string(line);
    return out + ": " + what;
}

SettingsDocument SettingsStore::Read() {
    // Cleared first, so after any Read problem_ speaks only of that read.
    problem_.reset();
    if (file_.empty() || !file_.is_absolute())
        return {};
    auto bytes = platform_.ReadWholeFile(file_);
    if (!bytes) {
        // A missing file is not a problem: every value then loads as its default.
        if (!IsNotFound(bytes.error()))
            problem_ = SettingsReadProblem{
                .file = file_, .what = std::strerror(bytes.error()), .error = bytes.error()};
        return {};
    }
    CheckedSettings checked = SettingsDocument::ParseChecked(*bytes);
    if (checked.damage) {
        // What could be salvaged is not used: a value missing from it would read as its
        // default, and a feature could run on half its settings.
        problem_ = SettingsReadProblem{
            .file = file_, .line = checked.damage->line, .what = checked.damage->what};
        return {};
    }
    // Unlike damage, values outside their rows are reported but the document is still returned;
    // Edit copies such a file aside before writing over it.
    const std::vector<StoredValueProblem> wrong = CheckStoredValues(checked, home_);
    if (!wrong.empty()) {
        problem_ = SettingsReadProblem{
            .file = file_, .line = wrong.front().line, .what = wrong.front().what};
        for (const StoredValueProblem& value : wrong)
            problem_->values.push_back({value.line, value.what});
    }
    return std::move(checked.document);
}

std::optional<SettingsReadProblem> SettingsStore::Check() {
    Read();
    return problem_;
}

std::vector<Path> SettingsStore::SetAsideFiles() {
    std::vector<Path> found;
    if (file_.empty() || !file_.is_absolute())
        return found;
    // Set-aside files sit beside the link's target, which is where Edit puts them.
    const Path target = FollowFileLinks(platform_, file_);
    const std::string prefix = target.filename().string() + std::string(kSetAsideMark);
    auto reader = platform_.OpenFolder(target.parent_path());
    if (!reader)
        return found;
    EntryInfo entry;
    while ((*reader)->Next(entry))
        if (entry.name.starts_with(prefix))
            found.push_back(target.parent_path() / entry.name);
    // The time stamps order as the instants do.
    std::sort(found.begin(), found.end());
    return found;
}

Path SettingsStore::AsideName(const Path& target, int n) {
    // Uses whole seconds in local time; two set-asides within the same second are told apart by
    // the "-n" suffix, so n = 2 gives "...-2".
    const std::int64_t seconds = platform_.NowNs() / 1'000'000'000;
    const std::string stem =
        target.string() + std::string(kSetAsideMark) +
        FormatLocalTime("%Y%m%dT%H%M%S", seconds, platform_.UtcOffsetAt(seconds));
    return Path(n == 1 ? stem : stem + "-" + std::to_string(n));
}

Result<Path> SettingsStore::CopyAside(const Path& target, const std::string& bytes) {
    // Tries up to 100 names: an existing name moves on to the next, any other status error stops
    // the copy, and the original file stays in place. Returns EEXIST when all 100 names are taken.
    for (int n = 1; n <= 100; ++n) {
        const Path aside = AsideName(target, n);
        const auto there = platform_.Status(aside);
        if (there)
            continue;
        if (!IsNotFound(there.error()))
            return Result<Path>::Error(there.error());
        if (ErrorCode error = platform_.WriteFileAtomic(aside, bytes); error != 0)
            return Result<Path>::Error(error);
        return aside;
    }
    return Result<Path>::Error(EEXIST);
}

Result<Path> SettingsStore::SetAsideDamaged(const Path& target) {
    for (int n = 1; n <= 100; ++n) {
        const Path aside = AsideName(target, n);
        // Renames rather than copies, so the damaged file leaves its place and the write that
        // follows creates a new one; an EEXIST from Rename moves on to the next name.
        const ErrorCode error = platform_.Rename(target, aside, false);
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return Result<Path>::Error(error);
    }
    return Result<Path>::Error(EEXIST);
}

ErrorCode SettingsStore::Edit(const std::function<void(SettingsDocument&)>& change) {
    // Each failing step returns before anything is written: EINVAL for a missing or relative path,
    // ENOENT when the folder cannot be made, or the lock's own error.
    if (file_.empty() || !file_.is_absolute())
        return EINVAL;
    if (!CreateDirectoryChain(platform_, file_.parent_path()))
        return ENOENT;
    // Taken before the file is read, so the read, the change and the write all come after it.
    auto lock = platform_.LockFile(LockFilePath(file_), true);
    if (!lock)
        return lock.error();
    // A settings file the user made a link of stays one: the target takes the new text.
    const Path target = FollowFileLinks(platform_, file_);
    SettingsDocument doc;
    // Read through `file_`, which reaches the same bytes as `target` when `file_` is a link.
    auto bytes = platform_.ReadWholeFile(file_);
    if (bytes) {
        CheckedSettings checked = SettingsDocument::ParseChecked(*bytes);
        if (checked.damage) {
            // Kept as it is, under a name of its own, for the user to look at or mend; the
            // new settings start from nothing rather than from a part of it.
            auto aside = SetAsideDamaged(target);
            if (!aside)
                return aside.error();
            // setAside_ keeps the name the file was set aside under.
            setAside_ = *aside;
        } else {
            // Values that are not what their rows allow are kept as they were, byte for byte,
            // before anything is saved over them; the change then mends what it sets.
            if (!CheckStoredValues(checked, home_).empty()) {
                auto aside = CopyAside(target, *bytes);
                if (!aside)
                    return aside.error();
                setAside_ = *aside;
            }
            doc = std::move(checked.document);
        }
    } else if (!IsNotFound(bytes.error())) {
        // A file that is there but cannot be read is never replaced: that would lose it.
        return bytes.error();
    }
    // For a damaged file `doc` is still empty here, so the change starts from nothing and only
    // what it sets is written.
    change(doc);
    return platform_.WriteFileAtomic(target, doc.Serialize());
}

std::uint32_t SettingsStore::LoadGeneralSettings(GeneralSettings& general) {
    const SettingsDocument doc = Read();
    LoadFields(SectionReader(doc, kSectionSetting, home_), kSectionSetting, general);
    return general.registry;
}

ErrorCode SettingsStore::SaveGeneralSettings(GeneralSettings& general) {
    // Set in the caller's group as well, so the caller sees the marker; the lambda captures the
    // copy taken after it.
    general.registry = kRegistrySaved;
    const GeneralSettings copy = general;
    return Edit([&](SettingsDocument& doc) {
        SectionWriter out(doc, kSectionSetting);
        // The program's path is recorded by itself, only by the tray program.
        SaveFields(out, kSectionSetting, copy, {kValueExecuteFile});
    });
}

void SettingsStore::LoadForgetsSettings(ForgetsSettings& forgets) {
    const SettingsDocument doc = Read();
    LoadFields(SectionReader(doc, kSectionForgets, home_), kSectionForgets, forgets);
}

ErrorCode SettingsStore::SaveForgetsSettings(const ForgetsSettings& forgets) {
    return Edit([&](SettingsDocument& doc) {
        SectionWriter out(doc, kSectionForgets);
        SaveFields(out, kSectionForgets, forgets);
    });
}

void SettingsStore::LoadMirrorSettings(MirrorSettings& mirror) {
    const SettingsDocument doc = Read();
    const SectionReader in(doc, kSectionMirror, home_);
    LoadFields(in, kSectionMirror, mirror);

    // A count of 0, whether stored or missing, leaves `mirror.sources` as the caller passed it;
    // any other count rebuilds the list.
    const std::uint32_t stored = in.Number(kValueListCount);
    if (stored == 0)
        return;
    const std::uint32_t count = CappedCount(stored);
    mirror.sources.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string entry = in.Text(SourceValueName(i));
        // Empty records are skipped, so the loaded list can be shorter than the count and later
        // sources shift down.
        if (entry.empty())
            continue;
        MirrorSource source;
        source.name = TakeField(entry); // without ";" the whole entry is the path
        source.path = std::move(entry);
        mirror.sources.push_back(std::move(source));
    }
}

ErrorCode SettingsStore::SaveMirrorSettings(const MirrorSettings& mirror) {
    return Edit([&](SettingsDocument& doc) {
        SectionWriter out(doc, kSectionMirror);
        SaveFields(out, kSectionMirror, mirror);
        // Records numbered at or past the new count stay in the file; loading never reads past the
        // count, and ClearMirrorSourceValues removes the old numbers.
        const auto count = static_cast<std::uint32_t>(mirror.sources.size());
        out.Number(kValueListCount, count);
        for (std::uint32_t i = 0; i < count; ++i)
            out.Text(SourceValueName(i),
                     JoinFields(mirror.sources[i].name, mirror.sources[i].path));
    });
}

ErrorCode SettingsStore::ClearMirrorSourceValues(const MirrorSettings& mirror) {
    return Edit([&](SettingsDocument& doc) {
        SectionWriter out(doc, kSectionMirror);
        // Removes only the names 0 to size-1 of the given list; the count value is left as it is.
        for (std::uint32_t i = 0; i < mirror.sources.size(); ++i)
            out.Remove(SourceValueName(i));
    });
}

void SettingsStore::LoadTwinSettings(TwinSettings& twin) {
    const SettingsDocument doc = Read();
    const SectionReader in(doc, kSectionSync, home_);
    LoadFields(in, kSectionSync, twin);

    const std::uint32_t stored = in.Number(kValueListCount);
    if (stored == 0)
        return;
    const std::uint32_t count = CappedCount(stored);
    twin.pairs.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string elder = in.Text(ElderPairValueName(i));
        // The elder record decides whether a pair exists; an empty elder skips the pair even when
        // its younger record is there.
        if (elder.empty())
            continue;
        TwinPairRecord pair;
        ParsePairRecord(std::move(elder), pair.name, pair.elder);
        // A missing younger side leaves the names out of step; the Twin run reports that.
        ParsePairRecord(in.Text(YoungerPairValueName(i)), pair.youngerName, pair.younger);
        twin.pairs.push_back(std::move(pair));
    }
}

ErrorCode SettingsStore::SaveTwinSettings(const TwinSettings& twin) {
    return Edit([&](SettingsDocument& doc) {
        SectionWriter out(doc, kSectionSync);
        SaveFields(out, kSectionSync, twin);
        const auto count = static_cast<std::uint32_t>(twin.pairs.size());
        out.Number(kValueListCount, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const TwinPairRecord& pair = twin.pairs[i];
            // Both records of a pair are written under the same number, which is how the loader
            // matches them.
            out.Text(ElderPairValueName(i), FormatPairRecord(pair.name, pair.elder));
            out.Text(YoungerPairValueName(i), FormatPairRecord(pair.youngerName, pair.younger));
        }
    });
}

ErrorCode SettingsStore::ClearTwinPairValues(const TwinSettings& twin) {
    return Edit([&](SettingsDocument& doc) {
        SectionWriter out(doc, kSectionSync);
        // Both records of each old pair are removed; the count stays.
        for (std::uint32_t i = 0; i < twin.pairs.size(); ++i) {
            out.Remove(ElderPairValueName(i));
            out.Remove(YoungerPairValueName(i));
        }
    });
}

ErrorCode SettingsStore::RecordExecutablePath(GeneralSettings& general, const Path& programPath) {
    const std::string path = programPath.string();
    // The caller's group takes the path even when nothing is written.
    general.executeFile = path;
    const SettingsDocument doc = Read();
    // A file that cannot be read stays where it is until the user saves settings: recording
    // the path alone must not set it aside.
    if (problem_)
        return 0;
    // Skips the write when the stored path is already the same, so a start with an unchanged path
    // leaves the file untouched.
    if (SectionReader(doc, kSectionSetting, home_).Text(kValueExecuteFile) == path)
        return 0;
    return Edit([&](SettingsDocument& d) {
        SectionWriter(d, kSectionSetting).Text(kValueExecuteFile, path);
    });
}

} // namespace orv
