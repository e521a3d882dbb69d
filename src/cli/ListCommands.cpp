/*
 * Carries out the mirror and twins list commands on the stored settings. Each command loads all
 * four sections through one SettingsStore. An add runs the dialogs' RegistrationCheck against
 * everything registered, prints its refusals and warnings, puts the checked entry first and saves
 * through SaveSources or SavePairs, which clear the old list's values before writing the new one.
 * Refusals and names not found exit with kExitUsage, and save failures with kExitDeclined. After
 * an add into a feature that is on, MarkSetUpWhenFeatureOn saves the general settings.
 */
#include "cli/ListCommands.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "settings/RegistrationRules.h"
#include "settings/SettingsStore.h"
#include "sync/RunSupport.h"

#include <cstring>

namespace orv::cli {

namespace {

// The three feature sections as the dialogs would load them, whatever the first-run marker.
struct Loaded {
    ForgetsSettings forgets;
    MirrorSettings mirror;
    TwinSettings twin;
    GeneralSettings general;
};

// The results of the load calls are not looked at, so a failed read goes on with whatever the
// section holds.
Loaded Load(SettingsStore& store) {
    Loaded l;
    store.LoadGeneralSettings(l.general);
    store.LoadForgetsSettings(l.forgets);
    store.LoadMirrorSettings(l.mirror);
    store.LoadTwinSettings(l.twin);
    return l;
}

// Prints the refusals and warnings; true when the entry may be stored.
bool Report(CliContext& context, const RegistrationCheck& check) {
    // All refusals are printed; warnings are printed only for an entry that will be stored.
    for (const RegistrationIssue& issue : check.refusals)
        context.err << "orvanta-cli: refused: " << RegistrationMessage(issue) << "\n";
    if (!check.Accepted())
        return false;
    for (const RegistrationIssue& issue : check.warnings)
        context.err << "orvanta-cli: warning: " << RegistrationMessage(issue) << "\n";
    return true;
}

// A failed save names the settings file and the errno text, and exits with kExitDeclined.
int WriteFailed(CliContext& context, const SettingsStore& store, ErrorCode error) {
    context.err << "orvanta-cli: could not save " << store.file().string() << ": "
                << std::strerror(error) << "\n";
    return kExitDeclined;
}

std::string Missing(Platform& platform, const std::string& folder) {
    // Any failure of Status, not only a missing path, shows as missing. An existing path that is
    // not a folder gets its own mark, and a folder gets no mark.
    auto status = platform.Status(Path(folder));
    if (!status)
        return "  (missing)";
    return status->IsFolder() ? "" : "  (not a folder)";
}

std::string NameShown(const std::string& name) {
    return name.empty() ? std::string("No Name") : name;
}

// Stores a new source list the way the Mirror settings dialog does on OK: the values of the old
// count go first, then the section is written with the new list.
ErrorCode SaveSources(SettingsStore& store, const MirrorSettings& old, MirrorSettings& now) {
    if (ErrorCode e = store.ClearMirrorSourceValues(old); e != 0)
        return e;
    return store.SaveMirrorSettings(now);
}

ErrorCode SavePairs(SettingsStore& store, const TwinSettings& old, TwinSettings& now) {
    if (ErrorCode e = store.ClearTwinPairValues(old); e != 0)
        return e;
    return store.SaveTwinSettings(now);
}

std::string VolumeOf(Platform& platform, const std::string& folder) {
    std::string volume;
    // A zero result from GetDriveTypeAndVolumeName clears whatever it left in volume, so the
    // stored volume name is then empty.
    if (GetDriveTypeAndVolumeName(platform, Path(folder), volume) == 0)
        volume.clear();
    return volume;
}

} // namespace

void MarkSetUpWhenFeatureOn(CliContext& context, bool featureOn) {
    if (!featureOn)
        return;
    SettingsStore store(context.platform);
    GeneralSettings general;
    // When the general settings cannot be read, nothing is saved and no message is printed.
    if (store.LoadGeneralSettings(general) != 0)
        return;
    if (store.SaveGeneralSettings(general) == 0)
        context.err << "orvanta-cli: the settings now count as set up (\"Registry\" 100), so "
                       "the tray program and the daemon run the features that are on\n";
}

int AddMirrorSource(CliContext& context, const std::string& path,
                    const std::optional<std::string>& name) {
    SettingsStore store(context.platform);
    Loaded l = Load(store);
    MirrorSource candidate;
    candidate.path = path;
    // A given name is kept as typed. Without one, the name is the last folder of the normalized
    // path with RemoveNameChars applied; a path that does not normalize leaves the name empty, and
    // it is shown as "No Name".
    if (name) {
        candidate.name = *name;
    } else if (auto normal = NormalizePath(path)) {
        // The name the dialog gives a folder chosen in its picker: its last folder name.
        candidate.name = RemoveNameChars(GetPathLeaf(normal->native()));
    }
    const RegistrationCheck check = CheckMirrorSource(
        context.platform, candidate, RegisteredSettings{l.forgets, l.mirror, l.twin});
    // A refused entry leaves the settings untouched and exits with kExitUsage.
    if (!Report(context, check))
        return kExitUsage;
    // The old list is copied before the insert so that SaveSources knows the previous count;
    // check.source, not candidate, is what gets stored.
    const MirrorSettings old = l.mirror;
    l.mirror.sources.insert(l.mirror.sources.begin(), check.source);
    if (ErrorCode e = SaveSources(store, old, l.mirror); e != 0)
        return WriteFailed(context, store, e);
    context.out << "added source " << NameShown(check.source.name) << ": " << check.source.path
                << "\n";
    // A source added while Mirror is off is still stored; the user is only told how to turn the
    // feature on.
    if (!l.mirror.enabled)
        context.err << "orvanta-cli: the Mirror folder is off; \"orvanta-cli settings set "
                       "mirror.enabled on\" turns it on\n";
    MarkSetUpWhenFeatureOn(context, l.mirror.enabled);
    return kExitOk;
}

int RemoveMirrorSource(CliContext& context, const std::string& nameOrPath) {
    SettingsStore store(context.platform);
    Loaded l = Load(store);
    std::vector<std::size_t> byName;
    std::vector<std::size_t> byPath;
    // nameOrPath is tried both as a name and, when it normalizes, as a folder compared in
    // normalized form.
    const auto wanted = NormalizePath(nameOrPath);
    for (std::size_t i = 0; i < l.mirror.sources.size(); ++i) {
        const MirrorSource& s = l.mirror.sources[i];
        if (s.name == nameOrPath)
            byName.push_back(i);
        const auto normal = NormalizePath(s.path);
        if (wanted && normal && *wanted == *normal)
            byPath.push_back(i);
    }
    // Name matches win over folder matches: with one source named "/data" and another whose folder
    // is /data, "/data" picks the named one.
    const std::vector<std::size_t>& found = byName.empty() ? byPath : byName;
    if (found.empty()) {
        context.err << "orvanta-cli: no source is named or has the folder \"" << nameOrPath
                    << "\"; \"orvanta-cli mirror list\" shows them\n";
        return kExitUsage;
    }
    // Several matches are refused rather than guessing which one to remove.
    if (found.size() > 1) {
        context.err << "orvanta-cli: " << found.size() << " sources are named \"" << nameOrPath
                    << "\"; remove one by its folder instead\n";
        return kExitUsage;
    }
    const MirrorSettings old = l.mirror;
    const MirrorSource gone = l.mirror.sources[found.front()];
    l.mirror.sources.erase(l.mirror.sources.begin() + static_cast<std::ptrdiff_t>(found.front()));
    if (ErrorCode e = SaveSources(store, old, l.mirror); e != 0)
        return WriteFailed(context, store, e);
    context.out << "removed source " << NameShown(gone.name) << ": " << gone.path << "\n";
    return kExitOk;
}

int ListMirrorSources(CliContext& context) {
    SettingsStore store(context.platform);
    const Loaded l = Load(store);
    for (const MirrorSource& s : l.mirror.sources)
        context.out << NameShown(s.name) << ": " << s.path << Missing(context.platform, s.path)
                    << "\n";
    return kExitOk;
}

int AddTwinPair(CliContext& context, const std::string& name, const std::string& elder,
                const std::string& younger) {
    SettingsStore store(context.platform);
    Loaded l = Load(store);
    const RegistrationCheck check = CheckTwinPair(context.platform, name, elder, younger,
                                                  RegisteredSettings{l.forgets, l.mirror, l.twin});
    if (!Report(context, check))
        return kExitUsage;
    TwinPairRecord pair;
    // Both pair name fields get the checked name, and each side stores its folder together with
    // the volume name it has now.
    pair.name = pair.youngerName = check.pairName;
    pair.elder = {check.elder, VolumeOf(context.platform, check.elder)};
    pair.younger = {check.younger, VolumeOf(context.platform, check.younger)};
    const TwinSettings old = l.twin;
    // The new pair goes first, as in AddMirrorSource.
    l.twin.pairs.insert(l.twin.pairs.begin(), pair);
    if (ErrorCode e = SavePairs(store, old, l.twin); e != 0)
        return WriteFailed(context, store, e);
    context.out << "added pair " << NameShown(pair.name) << ": " << pair.elder.folderText << " <-> "
                << pair.younger.folderText << "\n";
    if (!l.twin.enabled)
        context.err << "orvanta-cli: the Twin folders are off; \"orvanta-cli settings set "
                       "twins.enabled on\" turns them on\n";
    MarkSetUpWhenFeatureOn(context, l.twin.enabled);
    return kExitOk;
}

int RemoveTwinPair(CliContext& context, const std::string& name) {
    SettingsStore store(context.platform);
    Loaded l = Load(store);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < l.twin.pairs.size(); ++i)
        if (l.twin.pairs[i].name == name)
            found.push_back(i);
    if (found.empty()) {
        context.err << "orvanta-cli: no pair is named \"" << name
                    << "\"; \"orvanta-cli twins list\" shows them\n";
        return kExitUsage;
    }
    // old is taken before erasing so that SavePairs can clear the values of the full previous
    // list. The indices are erased back to front so that those still to come stay valid.
    const TwinSettings old = l.twin;
    // Pairs of one name share a list file; removing one removes them all.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        l.twin.pairs.erase(l.twin.pairs.begin() + static_cast<std::ptrdiff_t>(*it));
    if (ErrorCode e = SavePairs(store, old, l.twin); e != 0)
        return WriteFailed(context, store, e);
    // The record count is added only when more than one pair had the name.
    context.out << "removed pair " << NameShown(name)
                << (found.size() > 1 ? " (" + std::to_string(found.size()) + " records)" : "")
                << "\n";
    return kExitOk;
}

int ListTwinPairs(CliContext& context) {
    SettingsStore store(context.platform);
    const Loaded l = Load(store);
    for (const TwinPairRecord& p : l.twin.pairs) {
        // Each folder is checked for existence on its own, so either side can show as missing.
        context.out << NameShown(p.name) << ": " << p.elder.folderText
                    << Missing(context.platform, p.elder.folderText) << " <-> "
                    << p.younger.folderText << Missing(context.platform, p.younger.folderText);
        // A pair whose name and younger name differ is flagged as a place where the lists
        // disagree.
        if (p.youngerName != p.name)
            context.out << "  [the pair lists disagree here]";
        context.out << "\n";
    }
    return kExitOk;
}

} // namespace orv::cli
