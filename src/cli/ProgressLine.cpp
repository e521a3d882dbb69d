/*
 * Builds the English progress line of a run from the Mirror or Twin worker job in AppState, and
 * cuts it to the terminal width. BusyJob reads the job's flags, and the bytes when asked, and
 * hands back the job only while it is busy. Forgets has no job here, so its title and line are
 * always empty.
 */
#include "cli/ProgressLine.h"

#include "filesvc/DriveInfo.h"

namespace orv::cli {

bool StderrIsTerminal(Platform& platform) {
    // Reads where file descriptor 2 points; a link that cannot be read counts as no terminal.
    auto target = platform.ReadSymlink("/proc/self/fd/2");
    if (!target)
        return false;
    const std::string& t = *target;
    return t.starts_with("/dev/pts/") || t.starts_with("/dev/tty") || t == "/dev/console";
}

namespace {

WorkerJob* BusyJob(AppState& state, RunFeature feature, std::uint32_t& flags,
                   std::uint64_t* bytes) {
    if (feature == RunFeature::Forgets)
        return nullptr;
    WorkerJob& job = feature == RunFeature::Mirror ? state.mirrorJob : state.twinJob;
    flags = GetJobState(job, bytes);
    return IsJobBusy(flags) ? &job : nullptr;
}

// The phase in English: the tray shows the string table's Japanese names of the same phases.
const char* PhaseOf(RunFeature feature, std::uint32_t flags) {
    if (feature == RunFeature::Mirror)
        return (flags & kJobRemoval) != 0 ? "removing" : "copying";
    return (flags & kJobTwinSync) != 0 ? "carrying deletions over" : "copying both ways";
}

} // namespace

std::string ProgressTitle(AppState& state, RunFeature feature) {
    std::uint32_t flags = 0;
    WorkerJob* job = BusyJob(state, feature, flags, nullptr);
    return job ? GetJobTitle(*job) : std::string();
}

std::string ProgressText(AppState& state, RunFeature feature) {
    std::uint32_t flags = 0;
    std::uint64_t bytes = 0;
    WorkerJob* job = BusyJob(state, feature, flags, &bytes);
    if (!job)
        return {};
    // kJobWatched is added only while it is not yet set.
    if ((flags & kJobWatched) == 0)
        AddJobFlags(*job, kJobWatched);
    return std::string(PhaseOf(feature, flags)) + " | " + GetJobTitle(*job) + " | " +
           FormatSize(bytes) + " done | " + GetJobCurrentItem(*job);
}

std::string FitToWidth(const std::string& text, std::size_t width) {
    if (text.size() <= width)
        return text;
    std::size_t cut = width;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut lands on a character's
    // first byte; width 5 with a three-byte character at bytes 4 to 6 cuts at 4.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace orv::cli
