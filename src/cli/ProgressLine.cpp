#include "cli/ProgressLine.h"

#include "res/Strings.h"

namespace orv::cli {

bool StderrIsTerminal(Platform& platform) {
    auto target = platform.ReadSymlink("/proc/self/fd/2");
    if (!target)
        return false;
    const std::string& t = *target;
    return t.starts_with("/dev/pts/") || t.starts_with("/dev/tty") || t == "/dev/console";
}

std::string ProgressText(AppState& state, RunFeature feature) {
    if (feature == RunFeature::Forgets)
        return {};
    WorkerJob& job = feature == RunFeature::Mirror ? state.mirrorJob : state.twinJob;
    const std::uint32_t flags = GetJobState(job);
    if (!IsJobBusy(flags))
        return {};
    if ((flags & kJobWatched) == 0)
        AddJobFlags(job, kJobWatched);
    int phase = 122;
    if (feature == RunFeature::Mirror)
        phase = (flags & kJobRemoval) != 0 ? 123 : 122;
    else
        phase = (flags & kJobTwinSync) != 0 ? 138 : 139;
    return std::string(LoadString(phase)) + " | " + GetJobTitle(job) + " | " +
           GetJobCurrentItem(job);
}

std::string FitToWidth(const std::string& text, std::size_t width) {
    if (text.size() <= width)
        return text;
    std::size_t cut = width;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace orv::cli
