#include "filesvc/PathUtil.h"
#include "mirror/MirrorEngine.h"
#include "mirror/RunSupport.h"

#include <optional>

namespace orv {

namespace {

bool HasEntries(Platform& platform, const Path& folder) {
    auto reader = platform.OpenFolder(folder);
    EntryInfo entry;
    return reader && (*reader)->Next(entry);
}

} // namespace

bool StartMirrorJob(AppState& state, const std::string& title, const Path& source,
                    const Path& destination, const Path& history) {
    auto from = NormalizePath(source.native());
    auto to = NormalizePath(destination.native());
    std::optional<Path> keep =
        history.empty() ? std::optional<Path>(Path()) : NormalizePath(history.native());
    if (!from || !to || !keep)
        return false;
    auto info = state.platform.Status(*from);
    if (!info || !info->IsFolder())
        return false;

    MirrorWorkerSetup setup;
    setup.platform = &state.platform;
    setup.utcOffset = state.mirror.runUtcOffset;
    setup.fences = RunFencePaths(state);
    if (auto mirrorFolder = NormalizePath(state.mirror.folder))
        setup.mirrorFolder = *mirrorFolder;
    setup.report = MakeWorkerReporter(state.mirrorReports,
                                      "Mirror source " + (title.empty() ? from->native() : title));
    return StartJob(
        state.platform, state.mirrorJob,
        [&](WorkerJob& job) {
            job.title = title;
            job.sourcePath = *from;
            job.destinationPath = *to;
            job.historyPath = *keep;
        },
        [setup = std::move(setup)](WorkerJob& job) { MirrorWorker(job, setup); });
}

int PollMirrorJob(AppState& state) {
    const std::uint32_t flags = GetJobState(state.mirrorJob);
    if (!IsJobBusy(flags))
        return 0;
    return (flags & kJobRemoval) != 0 ? 2 : 1;
}

std::string GetMirrorJobTitle(AppState& state) {
    AddJobFlags(state.mirrorJob, kJobWatched);
    return GetJobTitle(state.mirrorJob);
}

std::string GetMirrorJobCurrentItem(AppState& state) {
    AddJobFlags(state.mirrorJob, kJobWatched);
    return GetJobCurrentItem(state.mirrorJob);
}

void ResetMirrorJob(AppState& state) {
    ResetJob(state.mirrorJob);
}

void MirrorWorker(WorkerJob& job, const MirrorWorkerSetup& setup) {
    RunWorker(job, kJobBegan | kJobOneWay, [&setup](WorkerJob& self) {
        Platform& platform = *setup.platform;
        // The texts do not change while the job is busy.
        const Path source = self.sourcePath;
        const Path destination = self.destinationPath;
        const Path history = self.historyPath;

        CopyContext context(platform, self);
        context.utcOffset = setup.utcOffset;
        context.report = setup.report;
        context.createBelow = setup.mirrorFolder;
        for (const Path& fence : setup.fences)
            AddFence(context, fence);

        CopyTree(context, source, destination, history);

        AddJobFlags(self, kJobRemoval);
        SetJobCurrentItem(self, std::string());
        if (!IsFolderEmpty(platform, source)) {
            PruneTree(context, source, destination, history);
        } else if (HasEntries(platform, destination) && context.report) {
            context.report("the source folder holds nothing; its mirror copy is kept as it is");
        }

        // What is reported finished must be on disk: a copy whose data never reached it would
        // carry the right time and never be copied again.
        if (context.wrote)
            SyncWrittenFilesystems(platform, {destination, history});
    });
}

} // namespace orv
