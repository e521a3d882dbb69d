/*
 * Steps a Mirror run as a state machine. Idle begins a run by fixing its stamp, time offset and
 * source list. NextSource plans and starts one job per source, and WaitJob polls that job until it
 * is no longer busy. Finishing prunes shadow generations, closes the run record and clears the
 * Mirror busy bits. Within a run the states are stepped two ticks apart; after Finishing the
 * counter restarts from 0, so the next run waits a full interval.
 */
#include "mirror/MirrorEngine.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "mirror/MirrorSources.h"
#include "sync/RunLedger.h"
#include "sync/RunSupport.h"

namespace orv {

namespace {

// The Mirror folder as a usable folder, or nothing.
std::optional<Path> ExistingMirrorFolder(const MirrorStep& state) {
    auto folder = ResolveConfiguredFolder(state.platform, state.mirror.folder);
    if (!folder)
        return std::nullopt;
    auto info = state.platform.Status(*folder);
    if (!info || !info->IsFolder())
        return std::nullopt;
    return folder;
}

void CloseMirrorProgress(const MirrorStep& state) {
    if (state.progress && state.progress->Mode() == ProgressMode::Mirror)
        state.progress->RequestClose();
}

// Where the run may write: every mirror copy, and the run's shadow generation.
std::vector<Path> RunRoots(const MirrorStep& state) {
    // Empty when the folder cannot be resolved or the layout is unusable; the shadow root names
    // only this run's generation, so runStamp must already be set.
    const MirrorSettings& mirror = state.mirror;
    auto folder = ResolveConfiguredFolder(state.platform, mirror.folder);
    if (!folder || !MirrorLayoutUsable(mirror))
        return {};
    std::vector<Path> roots{*folder / mirror.copyName};
    if (mirror.shadowOn)
        roots.push_back(*folder / mirror.shadowName / (mirror.shadowPrefix + mirror.runStamp));
    return roots;
}

int BeginRun(const MirrorStep& state) {
    MirrorSettings& mirror = state.mirror;
    // Checked before any run state changes, so a missing folder leaves runState Idle.
    if (!ExistingMirrorFolder(state)) {
        state.events.PostAppMessage(kMsgMirrorFolderMissing);
        CloseMirrorProgress(state);
        return 0;
    }
    // One offset for the whole run, so that every time text of the run orders as the instants.
    const std::int64_t now = WholeSeconds(state.platform.NowNs());
    mirror.runUtcOffset = state.platform.UtcOffsetAt(now);
    mirror.runStamp = FormatLocalTime("%m%d-%H%M", now, mirror.runUtcOffset);
    mirror.runSources = mirror.sources;
    mirror.nextSource = 0;
    if (!MirrorLayoutUsable(mirror)) {
        state.events.Report(Report{.code = ReportCode::MirrorLayoutUnusable,
                                   .feature = ReportFeature::Mirror,
                                   .path = mirror.folder});
        // The run still goes on with an empty list: NextSource finds nextSource 0 not below size 0
        // and moves straight to Finishing.
        mirror.runSources.clear();
    }
    // A run called off midway leaves its record for this run's sweep.
    if (!mirror.runId.empty())
        EndRunRecord(state.platform, mirror.runId, false);
    mirror.runId.clear();
    mirror.runSwept = false;
    state.animationWord |= kBusyMirror;
    state.busyWord |= kBusyMirror;
    mirror.runState = MirrorRunState::NextSource;
    // Example: with intervalTicks 10 the counter becomes 9; the next tick takes 9 and only
    // increments, and the one after takes 10 and steps the machine, so states follow two ticks
    // apart.
    mirror.tickCounter = mirror.intervalTicks - 1;
    return 1;
}

void NextSource(const MirrorStep& state) {
    MirrorSettings& mirror = state.mirror;
    mirror.tickCounter = mirror.intervalTicks - 1;
    // nextSource advances before planning, so a source whose plan fails or whose folder vanished
    // is skipped, not retried; WaitJob then polls no busy job and moves on.
    if (mirror.nextSource >= mirror.runSources.size()) {
        mirror.runState = MirrorRunState::Finishing;
        return;
    }
    const std::size_t index = mirror.nextSource++;
    mirror.runState = MirrorRunState::WaitJob;
    auto folder = ExistingMirrorFolder(state);
    if (!folder)
        return; // gone during the run: the next run reports it
    auto plan = PlanMirrorSource(state, *folder, index);
    if (!plan || !SourceInPlace(state, *plan))
        return;
    // The run's record is on disk before its first job writes anything; a run that writes
    // nowhere leaves none.
    if (mirror.runId.empty())
        mirror.runId =
            StartRunRecord(state.platform, state.events, ReportFeature::Mirror, RunRoots(state));
    StartMirrorJob(state, plan->title, plan->source, plan->copyFolder, plan->shadowFolder,
                   plan->additionsOnly, plan->key);
}

void WaitForJob(const MirrorStep& state) {
    MirrorSettings& mirror = state.mirror;
    mirror.tickCounter = mirror.intervalTicks - 1;
    // Nonzero means the job is still busy; the state stays WaitJob for the next poll.
    if (PollMirrorJob(state.mirrorJob) != 0)
        return;
    PassOnReports(state.events, state.mirrorReports);
    mirror.runState = mirror.nextSource < mirror.runSources.size() ? MirrorRunState::NextSource
                                                                   : MirrorRunState::Finishing;
}

void FinishRun(const MirrorStep& state) {
    MirrorSettings& mirror = state.mirror;
    auto folder = ResolveConfiguredFolder(state.platform, mirror.folder);
    // No pruning in plan mode or when IsSingleName rejects the shadow name.
    if (mirror.shadowOn && folder && IsSingleName(mirror.shadowName) && !state.Planning())
        PruneGenerations(state.platform, *folder / mirror.shadowName, mirror.keepCount,
                         mirror.shadowPrefix);
    if (!mirror.runId.empty())
        EndRunRecord(state.platform, mirror.runId);
    mirror.runId.clear();
    PassOnReports(state.events, state.mirrorReports);
    state.events.FeatureRunEnded(ReportFeature::Mirror);
    mirror.runState = MirrorRunState::Idle;
    mirror.runSources.clear();
    mirror.tickCounter = 0;
    // Only the Mirror bits: a Twin run that still works keeps its icon and its busy mark.
    state.animationWord &= ~kBusyMirror;
    state.busyWord &= ~kBusyMirror;
    CloseMirrorProgress(state);
}

} // namespace

int MirrorTimerStep(const MirrorStep& state) {
    MirrorSettings& mirror = state.mirror;
    if (!mirror.enabled)
        return 1;
    const std::uint32_t taken = mirror.tickCounter++;
    if (taken < mirror.intervalTicks)
        return 1;
    auto folder = ResolveConfiguredFolder(state.platform, mirror.folder);
    // Recomputed on every due tick, and false when volumeCheck is off or the folder does not
    // resolve; a mismatch restarts the counter from 0 and leaves runState as it is.
    mirror.volumeDeclined =
        state.volumeCheck && folder && !CheckVolumeName(state.platform, mirror.volumeName, *folder);
    if (mirror.volumeDeclined) {
        mirror.tickCounter = 0;
        return 1;
    }
    switch (mirror.runState) {
    case MirrorRunState::NextSource:
        NextSource(state);
        break;
    case MirrorRunState::WaitJob:
        WaitForJob(state);
        break;
    case MirrorRunState::Finishing:
        FinishRun(state);
        break;
    case MirrorRunState::Idle:
        // BeginRun's result is returned as is, so a missing Mirror folder is the only case in
        // which this step returns 0.
        return BeginRun(state);
    }
    return 1;
}

} // namespace orv
