#include "cli/StatusCommand.h"

#include "app/InstanceLock.h"
#include "app/SettingsStore.h"
#include "cli/CliEvents.h"
#include "filesvc/PathList.h"
#include "filesvc/PathUtil.h"

namespace orv::cli {

namespace {

const char* OnOff(std::uint32_t value) {
    return value != 0 ? "on" : "off";
}

std::string Shown(std::string_view text) {
    return text.empty() ? std::string("(none)") : std::string(text);
}

std::string FolderLine(Platform& platform, const std::string& folder) {
    if (folder.empty())
        return "(not set)";
    auto info = platform.Status(Path(folder));
    const char* state = !info ? "missing" : info->IsFolder() ? "exists" : "not a folder";
    return folder + " (" + state + ")";
}

const char* IntervalText(std::uint32_t choice) {
    switch (choice) {
    case 0:
        return "10 seconds";
    case 2:
        return "10 minutes";
    case 3:
        return "1 hour";
    default:
        return "1 minute";
    }
}

void ShowForgets(CliContext& c, const ForgetsSettings& f) {
    c.out << "Forgets folder: " << OnOff(f.enabled) << "\n";
    c.out << "  folder: " << FolderLine(c.platform, f.folder) << "\n";
    c.out << "  volume name: " << Shown(f.volumeName) << "\n";
    c.out << "  keeps up to " << f.capacityPercent << " % of the drive, checked every "
          << IntervalText(f.intervalChoice) << "\n";
    c.out << "  retention: ";
    if (f.retentionOn != 0)
        c.out << f.retentionPeriod << (f.periodInDays != 0 ? " days" : " months") << "\n";
    else
        c.out << "off\n";
    c.out << "  deletes " << (f.deleteDirect != 0 ? "directly" : "to the trash") << "\n";
}

void ShowMirror(CliContext& c, const MirrorSettings& m) {
    c.out << "Mirror folder: " << OnOff(m.enabled) << "\n";
    c.out << "  folder: " << FolderLine(c.platform, m.folder) << "\n";
    c.out << "  volume name: " << Shown(m.volumeName) << "\n";
    c.out << "  every " << m.intervalHours << " hours; shadow copies "
          << (m.shadowOn != 0 ? "on, " + std::to_string(m.keepCount) + " kept" : "off") << "\n";
    c.out << "  sources: " << m.sourceCount << "\n";
    std::string list = m.sources;
    for (std::uint32_t i = 0; i < m.sourceCount; ++i) {
        std::string entry = TakeListItem(list);
        std::string name = TakeField(entry);
        c.out << "    " << (name.empty() ? "No Name" : name) << ": " << entry << "\n";
    }
}

void ShowTwins(CliContext& c, const TwinSettings& t) {
    c.out << "Twin folders: " << OnOff(t.enabled) << "\n";
    c.out << "  "
          << (t.intervalHours == 0 ? std::string("by hand only")
                                   : "every " + std::to_string(t.intervalHours) + " hours")
          << "; history "
          << (t.historyOn != 0 ? "on in " + FolderLine(c.platform, t.folder) + ", " +
                                     std::to_string(t.keepCount) + " kept"
                               : std::string("off"))
          << "\n";
    if (t.historyOn != 0)
        c.out << "  history volume name: " << Shown(t.volumeName) << "\n";
    c.out << "  pairs: " << t.pairCount << "\n";
    std::string elder = t.elderList;
    std::string younger = t.youngerList;
    for (std::uint32_t i = 0; i < t.pairCount; ++i) {
        std::string e = TakeListItem(elder);
        std::string y = TakeListItem(younger);
        const std::string name = TakeField(e);
        const std::string elderFolder = TakeField(e);
        const std::string youngerName = TakeField(y);
        const std::string youngerFolder = TakeField(y);
        c.out << "    " << (name.empty() ? "No Name" : name) << ": " << elderFolder << " (volume "
              << Shown(e) << ") <-> " << youngerFolder << " (volume " << Shown(y) << ")";
        if (youngerName != name)
            c.out << "  [the pair lists disagree here]";
        c.out << "\n";
    }
}

} // namespace

int ShowStatus(CliContext& context) {
    CliEvents events(context.err);
    AppState state(context.platform, events);
    SettingsStore store(context.platform);
    const bool saved = store.LoadGeneralSettings(state.general) != 0;
    // Shown whether or not they are in effect.
    store.LoadForgetsSettings(state.forgets);
    store.LoadMirrorSettings(state.mirror);
    store.LoadTwinSettings(state.twin);

    context.out << "Settings file: " << store.file().string() << "\n";
    context.out << "Settings saved: "
                << (saved ? "yes" : "no (\"Registry\" is 0: every feature stays off)") << "\n";
    const Path lock = InstanceLockPath(context.platform);
    context.out << "Running instance: "
                << (IsAnotherInstanceRunning(context.platform)
                        ? "yes, " + DescribeInstanceHolder(ReadInstanceHolder(context.platform))
                        : std::string("none"))
                << " [lock " << Shown(lock.string()) << "]\n";
    context.out << "Volume-name check: " << OnOff(state.general.volumeCheck) << "\n\n";
    ShowForgets(context, state.forgets);
    context.out << "\n";
    ShowMirror(context, state.mirror);
    context.out << "\n";
    ShowTwins(context, state.twin);
    return kExitOk;
}

} // namespace orv::cli
