#include "twins/TwinEngine.h"

#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "sync/CopyEngine.h"
#include "sync/RunLedger.h"
#include "sync/RunSupport.h"
#include "twins/ListFile.h"
#include "twins/TwinPairs.h"

namespace orv {

namespace {

void CloseTwinProgress(const TwinStep& state) {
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
    pair.recordedElder = twin.recordedElder;
    pair.recordedYounger = twin.recordedYounger;
    pair.history = twin.historyPath;
    pair.additionsOnly = twin.additionsOnly;
    pair.listFile = twin.listFilePath;
    pair.folderIds = twin.folderIds;
    pair.notes = twin.copyRunNotes;
    return pair;
}

// Where the run may write: the folders of every pair, and the run's history generation.
std::vector<Path> RunRoots(const TwinStep& state) {
    const TwinSettings& twin = state.twin;
    std::vector<Path> roots;
    for (const TwinPairRecord& pair : twin.runPairs)
        for (const TwinSide* side : {&pair.elder, &pair.younger})
            if (auto folder = ResolveConfiguredFolder(state.platform, side->folderText))
                roots.push_back(*folder);
    if (twin.historyOn)
        if (auto folder = ResolveConfiguredFolder(state.platform, twin.folder))
            roots.push_back(*folder / (twin.historyPrefix + twin.runStamp));
    return roots;
}

void BeginRun(const TwinStep& state) {
    TwinSettings& twin = state.twin;
    FollowWork(twin);
    state.animationWord |= kBusyTwin;
    // One offset for the whole run: the list file and the deletion check compare texts.
    const std::int64_t now = WholeSeconds(state.platform.NowNs());
    twin.runUtcOffset = state.platform.UtcOffsetAt(now);
    twin.runStamp = FormatLocalTime("%m%d-%H%M", now, twin.runUtcOffset);
    twin.runPairs = twin.pairs;
    twin.nextPair = 0;
    // A run called off midway leaves its record for this run's sweep.
    if (!twin.runId.empty())
        EndRunRecord(state.platform, twin.runId, false);
    twin.runId.clear();
    twin.runSwept = false;
    state.busyWord |= kBusyTwin;
    twin.runState = TwinRunState::NextPair;
}

// 0 when the two pair lists disagree, else 1.
int NextPair(const TwinStep& state) {
    TwinSettings& twin = state.twin;
    FollowWork(twin);
    if (twin.nextPair >= twin.runPairs.size()) {
        twin.runState = TwinRunState::Finishing;
        return 1;
    }
    const TwinPairRecord record = twin.runPairs[twin.nextPair++];
    if (record.youngerName != record.name) {
        state.events.PostAppMessage(kMsgTwinListsInvalid);
        return 0;
    }
    auto pair = PrepareTwinPair(state, record.name, record.elder, record.younger);
    if (!pair)
        return 1; // skipped: the next pair follows on the next step
    twin.pairName = pair->name;
    twin.elderFolder = pair->elder;
    twin.youngerFolder = pair->younger;
    twin.recordedElder = pair->recordedElder;
    twin.recordedYounger = pair->recordedYounger;
    twin.historyPath = pair->history;
    twin.additionsOnly = pair->additionsOnly;
    twin.listFilePath = pair->listFile;
    twin.folderIds = pair->folderIds;
    twin.copyRunNotes = std::make_shared<CopyRunNotes>();
    pair->notes = twin.copyRunNotes;
    // The run's record is on disk before its first job writes anything; a run that writes
    // nowhere leaves none.
    if (twin.runId.empty())
        twin.runId =
            StartRunRecord(state.platform, state.events, ReportFeature::Twin, RunRoots(state));
    StartTwinSyncJob(state, *pair);
    twin.runState = TwinRunState::Sync;
    return 1;
}

void StartCopyRun(const TwinStep& state) {
    TwinSettings& twin = state.twin;
    twin.runState = TwinRunState::Copy;
    // The sync run called the pair off (a folder went away under it): its list stays as it is.
    const std::uint32_t flags = GetJobState(state.twinJob);
    if ((flags & kJobCancel) != 0)
        return;
    TwinPair pair = CurrentPair(twin);
    // Deletions held for the user: the list stays as it is, so that they are neither copied
    // back nor forgotten; what one side gained or changed goes across.
    if ((flags & kJobHeld) != 0)
        pair.deletionsHeld = true;
    // Additions only: the old list stays, so that the deletions it tells of are carried over
    // once the history folder is back, and the copy run reads it to leave them alone.
    // A plan writes no list: the copy run records nothing.
    if (pair.additionsOnly || pair.deletionsHeld || state.Planning()) {
        if (!pair.additionsOnly && !pair.deletionsHeld)
            pair.listFile.clear();
        StartTwinCopyJob(state, pair);
        return;
    }
    pair.listFile = WriteListHeader(state.platform, pair.name, pair.recordedElder,
                                    pair.recordedYounger, twin.runUtcOffset);
    if (pair.listFile.empty()) {
        // The old list must not outlive this copy run: the next sync run would take its
        // records for this run's. When it cannot be removed the copy run waits, so that the old
        // list still tells the truth about the last copy run there was.
        const Path old = GetListFilePath(state.platform, pair.name);
        if (!old.empty()) {
            ErrorCode error = state.platform.RemoveFile(old);
            if (error != 0 && !IsNotFound(error)) {
                state.events.Report(Report{.code = ReportCode::PairListNotRenewed,
                                           .feature = ReportFeature::Twin,
                                           .subject = pair.name,
                                           .path = old.native(),
                                           .error = error});
                return;
            }
        }
        // Without a list the next run carries no deletion over.
        state.events.Report(Report{.code = ReportCode::PairListNotSaved,
                                   .feature = ReportFeature::Twin,
                                   .subject = pair.name,
                                   .path = old.native()});
    }
    StartTwinCopyJob(state, pair);
}

void WaitForJob(const TwinStep& state, TwinRunState nextState) {
    TwinSettings& twin = state.twin;
    FollowWork(twin);
    if (PollTwinJob(state.twinJob) != 0)
        return;
    PassOnReports(state.events, state.twinReports);
    twin.runState = nextState;
}

void FinishRun(const TwinStep& state) {
    TwinSettings& twin = state.twin;
    if (twin.historyOn && !state.Planning())
        if (auto folder = ResolveConfiguredFolder(state.platform, twin.folder))
            PruneGenerations(state.platform, *folder, twin.keepCount, twin.historyPrefix);
    if (!twin.runId.empty())
        EndRunRecord(state.platform, twin.runId);
    twin.runId.clear();
    PassOnReports(state.events, state.twinReports);
    state.events.FeatureRunEnded(ReportFeature::Twin);
    twin.runPairs.clear();
    // Only the Twin bits: a Mirror run that still works keeps its icon and its busy mark.
    state.animationWord &= ~kBusyTwin;
    twin.runState = twin.periodTicks == 1 ? TwinRunState::ByHandOnly : TwinRunState::Idle;
    twin.tickCounter = 0;
    CloseTwinProgress(state);
    state.busyWord &= ~kBusyTwin;
}

} // namespace

int TwinTimerStep(const TwinStep& state) {
    TwinSettings& twin = state.twin;
    if (!twin.enabled)
        return 1;
    const std::uint32_t taken = twin.tickCounter++;
    if (taken < twin.periodTicks)
        return 1;
    switch (twin.runState) {
    case TwinRunState::ByHandOnly:
        return 1;
    case TwinRunState::NextPair:
        return NextPair(state);
    case TwinRunState::Sync:
        WaitForJob(state, TwinRunState::CopyStart);
        break;
    case TwinRunState::CopyStart:
        StartCopyRun(state);
        break;
    case TwinRunState::Copy:
        WaitForJob(state, twin.nextPair < twin.runPairs.size() ? TwinRunState::NextPair
                                                               : TwinRunState::Finishing);
        break;
    case TwinRunState::Finishing:
        FinishRun(state);
        break;
    case TwinRunState::Idle:
        BeginRun(state);
        break;
    }
    return 1;
}

} // namespace orv
