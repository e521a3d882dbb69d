#include "twins/TwinEngine.h"

#include "filesvc/PathList.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "mirror/CopyEngine.h"
#include "mirror/RunSupport.h"
#include "twins/ListFile.h"
#include "twins/TwinPairs.h"

namespace orv {

namespace {

void CloseTwinProgress(AppState& state) {
    if (state.progress && state.progress->Mode() == ProgressMode::Twin)
        state.progress->RequestClose();
}

void FollowWork(TwinSettings& twin) {
    twin.tickCounter = twin.periodTicks - 1;
}

TwinPair CurrentPair(const TwinSettings& twin) {
    TwinPair pair;
    pair.name = twin.pairName;
    pair.elder = twin.elderFolder;
    pair.younger = twin.youngerFolder;
    pair.history = twin.historyPath;
    pair.listFile = twin.listFilePath;
    if (twin.elderInode != 0 && twin.youngerInode != 0)
        pair.folderIds = TwinFolderIds{{twin.elderDevice, twin.elderInode},
                                       {twin.youngerDevice, twin.youngerInode}};
    return pair;
}

void BeginRun(AppState& state) {
    TwinSettings& twin = state.twin;
    FollowWork(twin);
    state.animationWord |= kBusyTwin;
    // One offset for the whole run: the list file and the deletion check compare texts.
    const std::int64_t now = WholeSeconds(state.platform.NowNs());
    twin.runUtcOffset = state.platform.UtcOffsetAt(now);
    twin.runStamp = FormatLocalTime("%m%d-%H%M", now, twin.runUtcOffset);
    twin.pendingElder = twin.elderList;
    twin.pendingYounger = twin.youngerList;
    state.busyWord |= kBusyTwin;
    twin.remaining = twin.pairCount;
    twin.runState = kRunNext;
}

// 0 when the two pair lists disagree, else 1.
int NextPair(AppState& state) {
    TwinSettings& twin = state.twin;
    FollowWork(twin);
    if (twin.remaining == 0) {
        twin.runState = kRunTwinFinishing;
        return 1;
    }
    --twin.remaining;
    std::string elderRecord = TakeListItem(twin.pendingElder);
    const std::string name = TakeField(elderRecord);
    TwinSide elder;
    elder.folderText = TakeField(elderRecord);
    elder.volumeName = elderRecord;

    std::string youngerRecord = TakeListItem(twin.pendingYounger);
    if (TakeField(youngerRecord) != name) {
        state.events.PostAppMessage(kMsgTwinListsInvalid);
        return 0;
    }
    TwinSide younger;
    younger.folderText = TakeField(youngerRecord);
    younger.volumeName = youngerRecord;

    auto pair = PrepareTwinPair(state, name, elder, younger);
    if (!pair)
        return 1; // skipped: the next pair follows on the next step
    twin.pairName = pair->name;
    twin.elderFolder = pair->elder;
    twin.youngerFolder = pair->younger;
    twin.historyPath = pair->history;
    twin.listFilePath = pair->listFile;
    const TwinFolderIds ids = pair->folderIds.value_or(TwinFolderIds{});
    twin.elderDevice = ids.elder.device;
    twin.elderInode = ids.elder.inode;
    twin.youngerDevice = ids.younger.device;
    twin.youngerInode = ids.younger.inode;
    StartTwinSyncJob(state, *pair);
    twin.runState = kRunSync;
    return 1;
}

void StartCopyRun(AppState& state) {
    TwinSettings& twin = state.twin;
    twin.runState = kRunCopy;
    // The sync run called the pair off (a folder went away under it): its list stays as it is.
    if ((GetJobState(state.twinJob) & kJobCancel) != 0)
        return;
    TwinPair pair = CurrentPair(twin);
    pair.listFile =
        WriteListHeader(state.platform, pair.name, pair.elder, pair.younger, twin.runUtcOffset);
    if (pair.listFile.empty()) {
        // The old list must not outlive this copy run: the next sync run would take its
        // records for this run's. When it cannot be removed the copy run waits, so that the old
        // list still tells the truth about the last copy run there was.
        const Path old = GetListFilePath(state.platform, pair.name);
        if (!old.empty()) {
            ErrorCode error = state.platform.RemoveFile(old);
            if (error != 0 && !IsNotFound(error)) {
                state.events.Report("Twin folders " + pair.name +
                                    ": its list file can be neither renewed nor removed; the "
                                    "copy run is skipped");
                return;
            }
        }
    }
    StartTwinCopyJob(state, pair);
}

void WaitForJob(AppState& state, std::uint32_t nextState) {
    TwinSettings& twin = state.twin;
    FollowWork(twin);
    if (PollTwinJob(state) != 0)
        return;
    PassOnReports(state, state.twinReports);
    twin.runState = nextState;
}

void FinishRun(AppState& state) {
    TwinSettings& twin = state.twin;
    if (twin.historyOn != 0)
        if (auto folder = NormalizePath(twin.folder))
            PruneGenerations(state.platform, *folder, twin.keepCount, twin.historyPrefix);
    PassOnReports(state, state.twinReports);
    // Only the Twin bits: a Mirror run that still works keeps its icon and its busy mark.
    state.animationWord &= ~kBusyTwin;
    twin.runState = twin.periodTicks == 1 ? kRunByHandOnly : kRunIdle;
    twin.tickCounter = 0;
    CloseTwinProgress(state);
    state.busyWord &= ~kBusyTwin;
}

} // namespace

int TwinTimerStep(AppState& state) {
    TwinSettings& twin = state.twin;
    if (twin.enabled == 0)
        return 1;
    const std::uint32_t taken = twin.tickCounter++;
    if (taken < twin.periodTicks)
        return 1;
    if ((twin.runState & kRunByHandOnly) != 0)
        return 1;
    switch (twin.runState) {
    case kRunNext:
        return NextPair(state);
    case kRunSync:
        WaitForJob(state, kRunCopyStart);
        break;
    case kRunCopyStart:
        StartCopyRun(state);
        break;
    case kRunCopy:
        WaitForJob(state, twin.remaining != 0 ? kRunNext : kRunTwinFinishing);
        break;
    case kRunTwinFinishing:
        FinishRun(state);
        break;
    default: // idle: the start of a run
        BeginRun(state);
        break;
    }
    return 1;
}

} // namespace orv
