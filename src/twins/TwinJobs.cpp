#include "filesvc/PathUtil.h"
#include "mirror/CopyEngine.h"
#include "mirror/RunSupport.h"
#include "twins/ListFile.h"
#include "twins/PropagateDeletions.h"
#include "twins/TwinEngine.h"

#include <optional>

namespace orv {

namespace {

bool IsFolderAt(Platform& platform, const Path& path) {
    if (path.empty() || !path.is_absolute())
        return false;
    auto info = platform.Status(path);
    return info && info->IsFolder();
}

// The folder at `path` by identity; nothing when it is not a folder now.
std::optional<FolderId> FolderAt(Platform& platform, const Path& path) {
    auto info = platform.Status(path);
    if (!info || !info->IsFolder())
        return std::nullopt;
    return FolderId{info->device, info->inode};
}

TwinWorkerSetup MakeSetup(AppState& state, const TwinPair& pair) {
    TwinWorkerSetup setup;
    setup.platform = &state.platform;
    setup.utcOffset = state.twin.runUtcOffset;
    setup.fences = RunFencePaths(state);
    // The Forgets folder inside a pair is left out of its walks: what the Forgets folder sends
    // to the trash must not be carried over as a deletion of the other side's copy.
    if (state.forgets.enabled != 0)
        if (auto forgets = NormalizePath(state.forgets.folder); forgets && *forgets != "/")
            setup.fences.push_back(*forgets);
    setup.report = MakeWorkerReporter(state.twinReports, "Twin folders " + pair.name);
    return setup;
}

std::function<void(WorkerJob&)> AssignPair(const TwinPair& pair) {
    return [&pair](WorkerJob& job) {
        job.title = pair.name;
        job.sourcePath = pair.elder;
        job.destinationPath = pair.younger;
        job.historyPath = pair.history;
        job.listFilePath = pair.listFile;
    };
}

CopyContext MakeContext(WorkerJob& job, const TwinWorkerSetup& setup) {
    CopyContext context(*setup.platform, job);
    context.utcOffset = setup.utcOffset;
    context.report = setup.report;
    for (const Path& fence : setup.fences)
        AddFence(context, fence);
    // The pair's own folders too: met again inside the pair through another path (a bind
    // mount), a walk would copy a folder into itself without end.
    AddFence(context, job.sourcePath);
    AddFence(context, job.destinationPath);
    return context;
}

} // namespace

bool StartTwinSyncJob(AppState& state, const TwinPair& pair) {
    TwinWorkerSetup setup = MakeSetup(state, pair);
    setup.expectedFolders = pair.folderIds;
    return StartJob(state.platform, state.twinJob, AssignPair(pair),
                    [setup = std::move(setup)](WorkerJob& job) { TwinSyncWorker(job, setup); });
}

bool StartTwinCopyJob(AppState& state, const TwinPair& pair) {
    if (!IsFolderAt(state.platform, pair.elder) || !IsFolderAt(state.platform, pair.younger))
        return false;
    TwinWorkerSetup setup = MakeSetup(state, pair);
    setup.expectedFolders = pair.folderIds;
    return StartJob(state.platform, state.twinJob, AssignPair(pair),
                    [setup = std::move(setup)](WorkerJob& job) { TwinCopyWorker(job, setup); });
}

int PollTwinJob(AppState& state) {
    const std::uint32_t flags = GetJobState(state.twinJob);
    if (!IsJobBusy(flags))
        return 0;
    return (flags & kJobTwinCopy) != 0 ? 2 : 1;
}

std::string GetTwinJobTitle(AppState& state) {
    AddJobFlags(state.twinJob, kJobWatched);
    return GetJobTitle(state.twinJob);
}

std::string GetTwinJobCurrentItem(AppState& state) {
    AddJobFlags(state.twinJob, kJobWatched);
    return GetJobCurrentItem(state.twinJob);
}

void ResetTwinJob(AppState& state) {
    ResetJob(state.twinJob);
}

void TwinSyncWorker(WorkerJob& job, const TwinWorkerSetup& setup) {
    RunWorker(job, kJobBegan | kJobTwinSync, [&setup](WorkerJob& self) {
        const Path elder = self.sourcePath;
        const Path younger = self.destinationPath;
        const Path history = self.historyPath;
        CopyContext context = MakeContext(self, setup);
        // A pass that lost a folder of the pair calls the pair off: its copy run would fill
        // whatever now stands in that folder's place and record it as the pair.
        if (!PropagateDeletions(context, elder, younger, self.listFilePath, history,
                                setup.expectedFolders))
            AddJobFlags(self, kJobCancel);
        if (context.wrote)
            SyncWrittenFilesystems(context.platform, {elder, younger, history});
    });
}

void TwinCopyWorker(WorkerJob& job, const TwinWorkerSetup& setup) {
    RunWorker(job, kJobBegan | kJobTwinCopy, [&setup](WorkerJob& self) {
        Platform& platform = *setup.platform;
        const Path elder = self.sourcePath;
        const Path younger = self.destinationPath;
        const Path history = self.historyPath;
        const Path listFile = GetJobListFilePath(self);
        CopyContext context = MakeContext(self, setup);
        const auto elderId = FolderAt(platform, elder);
        const auto youngerId = FolderAt(platform, younger);
        // A folder that changed since the pair's checks (a drive unplugged between the sync run
        // and this one) is not the pair's: copying into what stands in its place and recording
        // it would make the next run take the real folder's new files as deleted.
        if (setup.expectedFolders && (elderId != setup.expectedFolders->elder ||
                                      youngerId != setup.expectedFolders->younger)) {
            if (context.report)
                context.report("a folder of the pair is not the one its checks saw; the copy run "
                               "is skipped and its list file dropped");
            if (!listFile.empty())
                platform.RemoveFile(listFile);
            return;
        }

        CopyTree(context, elder, younger, history);

        AddJobFlags(self, kJobListRecording);
        std::unique_ptr<ListWriter> list;
        if (!listFile.empty())
            list = ListWriter::Open(platform, listFile, setup.utcOffset);
        context.list = list.get();
        // After the first pass the younger folder holds the union, so this pass walks all of
        // the pair and the list describes it whole.
        CopyTree(context, younger, elder, history);
        context.list = nullptr;

        // The copies reach the disk before the list that vouches for them.
        if (context.wrote)
            SyncWrittenFilesystems(platform, {elder, younger, history});
        // A folder that went away during the run (an unplugged drive, another one mounted in
        // its place) left the list describing whatever stood in for it: with the drive back,
        // every file copied after it went would read as deleted there.
        const bool foldersKept =
            FolderAt(platform, elder) == elderId && FolderAt(platform, younger) == youngerId;
        if (!foldersKept && context.report)
            context.report("a folder of the pair went away during the copy run; its list file "
                           "is dropped");
        const bool listFailed = list && !list->Finish();
        if (!listFile.empty() && (listFailed || !foldersKept)) {
            // A list that did not reach the disk whole, or describes another folder, is no
            // list: the next sync run must not read it. Without one it carries nothing over,
            // which loses nothing.
            if (ErrorCode error = platform.RemoveFile(listFile); error != 0 && !IsNotFound(error))
                if (context.report)
                    context.report("its list file could not be written or removed");
        }
    });
}

} // namespace orv
