#include "cli/StatusCommand.h"

#include "app/AdditionsOnlyRecord.h"
#include "app/InstanceLock.h"
#include "app/ReportLog.h"
#include "app/SettingsStore.h"
#include "cli/CliEvents.h"
#include "cli/HoldCommands.h"
#include "filesvc/DriveInfo.h"
#include "filesvc/PathList.h"
#include "filesvc/PathUtil.h"
#include "forgets/ForgetsEngine.h"

#include <cstdio>
#include <vector>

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

// The capacity rule as it stands on the folder's drive now: the threshold the Forgets step
// would compare the folder's size with, or why it has none.
std::string CapacityLine(Platform& platform, const ForgetsSettings& f) {
    const std::string rests = "capacity rule rests: ";
    if (f.folder.empty())
        return rests + "the folder is not set";
    const auto info = platform.Status(Path(f.folder));
    if (!info || !info->IsFolder())
        return rests + "the folder is missing";
    std::uint64_t total = 0;
    if (!GetDiskSpace(platform, Path(f.folder), &total, nullptr, nullptr))
        return rests + "the drive size cannot be read";
    return "drive size " + std::to_string(total) + " bytes, threshold " +
           std::to_string(ForgetsCapacityThreshold(f.capacityPercent, total)) + " bytes (" +
           std::to_string(f.capacityPercent) + " %)";
}

void ShowForgets(CliContext& c, const ForgetsSettings& f) {
    c.out << "Forgets folder: " << OnOff(f.enabled) << "\n";
    c.out << "  folder: " << FolderLine(c.platform, f.folder) << "\n";
    c.out << "  volume name: " << Shown(f.volumeName) << "\n";
    c.out << "  keeps up to " << f.capacityPercent << " % of the drive, checked every "
          << IntervalText(f.intervalChoice) << "\n";
    c.out << "  " << CapacityLine(c.platform, f) << "\n";
    c.out << "  retention: ";
    if (f.retentionOn)
        c.out << f.retentionPeriod << (f.periodInDays ? " days" : " months") << "\n";
    else
        c.out << "off\n";
    c.out << "  deletes " << (f.deleteDirect ? "directly" : "to the trash") << "\n";
}

void ShowMirror(CliContext& c, const MirrorSettings& m) {
    c.out << "Mirror folder: " << OnOff(m.enabled) << "\n";
    c.out << "  folder: " << FolderLine(c.platform, m.folder) << "\n";
    c.out << "  volume name: " << Shown(m.volumeName) << "\n";
    c.out << "  every " << m.intervalHours << " hours; shadow copies "
          << (m.shadowOn ? "on, " + std::to_string(m.keepCount) + " kept" : "off") << "\n";
    c.out << "  sources: " << m.sources.size() << "\n";
    for (const MirrorSource& source : m.sources)
        c.out << "    " << (source.name.empty() ? "No Name" : source.name) << ": " << source.path
              << "\n";
}

void ShowTwins(CliContext& c, const TwinSettings& t) {
    c.out << "Twin folders: " << OnOff(t.enabled) << "\n";
    c.out << "  "
          << (t.intervalHours == 0 ? std::string("by hand only")
                                   : "every " + std::to_string(t.intervalHours) + " hours")
          << "; history "
          << (t.historyOn ? "on in " + FolderLine(c.platform, t.folder) + ", " +
                                std::to_string(t.keepCount) + " kept"
                          : std::string("off"))
          << "\n";
    if (t.historyOn)
        c.out << "  history volume name: " << Shown(t.volumeName) << "\n";
    c.out << "  pairs: " << t.pairs.size() << "\n";
    for (const TwinPairRecord& pair : t.pairs) {
        c.out << "    " << (pair.name.empty() ? "No Name" : pair.name) << ": "
              << pair.elder.folderText << " (volume " << Shown(pair.elder.volumeName) << ") <-> "
              << pair.younger.folderText << " (volume " << Shown(pair.younger.volumeName) << ")";
        if (pair.youngerName != pair.name)
            c.out << "  [the pair lists disagree here]";
        c.out << "\n";
    }
}

Path LogFolder(CliContext& c) {
    return ReportLogFolder(c.stateHome, c.platform.GetSpecialFolder(SpecialFolder::Home));
}

// The last `count` lines of the report log; none when there is no log.
std::vector<std::string> LastLogLines(CliContext& c, std::size_t count) {
    const Path folder = LogFolder(c);
    if (folder.empty())
        return {};
    const auto text = c.platform.ReadWholeFile(folder / std::string(kReportLogName));
    if (!text)
        return {};
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

void ShowRecentReports(CliContext& c) {
    const std::vector<std::string> lines = LastLogLines(c, 5);
    if (lines.empty())
        return;
    c.out << "\nRecent reports (" << (LogFolder(c) / std::string(kReportLogName)).string()
          << "):\n";
    for (const std::string& line : lines)
        c.out << "  " << line << "\n";
}

// Sources and pairs whose last run copied only new entries: nothing was replaced, removed or
// carried over there, and it goes on that way until the shadow or history folder is usable.
void ShowAdditionsOnly(CliContext& c) {
    const std::vector<AdditionsOnlyEntry> entries = LoadAdditionsOnly(c.platform);
    if (entries.empty())
        return;
    c.out << "\nRunning additions only (nothing replaced, removed or carried over):\n";
    for (const AdditionsOnlyEntry& e : entries) {
        const std::int64_t seconds = e.sinceNs / 1'000'000'000;
        c.out << "  since "
              << FormatLocalTime("%Y-%m-%d %H:%M", seconds, c.platform.UtcOffsetAt(seconds)) << ": "
              << RenderReportEnglish(Report{
                     .code = e.reason, .feature = e.feature, .subject = e.subject, .path = e.path})
              << "\n";
    }
}

} // namespace

int ShowLog(CliContext& context) {
    const Path folder = LogFolder(context);
    if (folder.empty())
        return kExitOk;
    // The rotated files hold the older lines, orvanta.log.1 the newest of them.
    const std::string name(kReportLogName);
    std::vector<Path> files;
    for (int n = 1;; ++n) {
        Path rotated = folder / (name + "." + std::to_string(n));
        if (!context.platform.Status(rotated))
            break;
        files.insert(files.begin(), std::move(rotated));
    }
    files.push_back(folder / name);
    for (const Path& file : files) {
        if (const auto text = context.platform.ReadWholeFile(file))
            context.out << *text;
    }
    return kExitOk;
}

namespace {

std::string Json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

bool IsFolder(Platform& platform, const std::string& folder) {
    if (folder.empty())
        return false;
    auto info = platform.Status(Path(folder));
    return info && info->IsFolder();
}

constexpr std::string_view kSetUpCommand = "orvanta-cli settings set mirror.enabled on";

void ShowJson(CliContext& c, const AppState& state, SettingsStore& store, bool saved) {
    std::ostream& o = c.out;
    const bool running = IsAnotherInstanceRunning(c.platform);
    o << "{\"settingsFile\": " << Json(store.file().string()) << ", \"setUp\": " << Bool(saved)
      << ", \"setUpCommand\": " << (saved ? std::string("null") : Json(kSetUpCommand))
      << ", \"runningInstance\": "
      << (running ? Json(DescribeInstanceHolder(ReadInstanceHolder(c.platform))) : "null")
      << ", \"volumeCheck\": " << Bool(state.general.volumeCheck) << ",\n";
    const ForgetsSettings& f = state.forgets;
    o << " \"forgets\": {\"enabled\": " << Bool(f.enabled) << ", \"folder\": " << Json(f.folder)
      << ", \"folderExists\": " << Bool(IsFolder(c.platform, f.folder))
      << ", \"capacityPercent\": " << f.capacityPercent
      << ", \"checkInterval\": " << Json(IntervalText(f.intervalChoice))
      << ", \"expire\": " << Bool(f.retentionOn) << ", \"expireAfter\": " << f.retentionPeriod
      << ", \"expireUnit\": " << Json(f.periodInDays ? "days" : "months")
      << ", \"deleteDirectly\": " << Bool(f.deleteDirect) << "},\n";
    const MirrorSettings& m = state.mirror;
    o << " \"mirror\": {\"enabled\": " << Bool(m.enabled) << ", \"folder\": " << Json(m.folder)
      << ", \"folderExists\": " << Bool(IsFolder(c.platform, m.folder))
      << ", \"intervalHours\": " << m.intervalHours << ", \"shadows\": " << Bool(m.shadowOn)
      << ", \"shadowCount\": " << m.keepCount << ", \"sources\": [";
    for (std::size_t i = 0; i < m.sources.size(); ++i)
        o << (i ? ", " : "") << "{\"name\": " << Json(m.sources[i].name)
          << ", \"path\": " << Json(m.sources[i].path)
          << ", \"exists\": " << Bool(IsFolder(c.platform, m.sources[i].path)) << "}";
    o << "]},\n";
    const TwinSettings& t = state.twin;
    o << " \"twins\": {\"enabled\": " << Bool(t.enabled)
      << ", \"intervalHours\": " << t.intervalHours << ", \"history\": " << Bool(t.historyOn)
      << ", \"historyFolder\": " << Json(t.folder) << ", \"historyCount\": " << t.keepCount
      << ", \"pairs\": [";
    for (std::size_t i = 0; i < t.pairs.size(); ++i) {
        const TwinPairRecord& p = t.pairs[i];
        o << (i ? ", " : "") << "{\"name\": " << Json(p.name)
          << ", \"elder\": " << Json(p.elder.folderText)
          << ", \"elderExists\": " << Bool(IsFolder(c.platform, p.elder.folderText))
          << ", \"younger\": " << Json(p.younger.folderText)
          << ", \"youngerExists\": " << Bool(IsFolder(c.platform, p.younger.folderText))
          << ", \"listsAgree\": " << Bool(p.youngerName == p.name) << "}";
    }
    o << "]},\n \"recentReports\": [";
    const std::vector<std::string> lines = LastLogLines(c, 5);
    for (std::size_t i = 0; i < lines.size(); ++i)
        o << (i ? ", " : "") << Json(lines[i]);
    o << "]}\n";
}

} // namespace

int ShowStatus(CliContext& context, bool json) {
    CliEvents events(context.err);
    AppState state(context.platform, events);
    SettingsStore store(context.platform);
    const bool saved = store.LoadGeneralSettings(state.general) != 0;
    // Shown whether or not they are in effect.
    store.LoadForgetsSettings(state.forgets);
    store.LoadMirrorSettings(state.mirror);
    store.LoadTwinSettings(state.twin);

    if (json) {
        ShowJson(context, state, store, saved);
        return kExitOk;
    }
    context.out << "Settings file: " << store.file().string() << "\n";
    context.out << "Settings saved: "
                << (saved ? std::string("yes")
                          : "no: set-up was never done, so nothing runs; \"" +
                                std::string(kSetUpCommand) +
                                "\" (or forgets.enabled, twins.enabled) sets it up")
                << "\n";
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
    ShowAdditionsOnly(context);
    ShowHolds(context);
    ShowRecentReports(context);
    return kExitOk;
}

} // namespace orv::cli
