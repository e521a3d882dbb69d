#include "mirror/MirrorEngine.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathList.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "mirror/MirrorSources.h"
#include "mirror/RunSupport.h"

namespace orv {

namespace {

// The Mirror folder as a usable folder, or nothing.
std::optional<Path> ExistingMirrorFolder(AppState& state) {
    auto folder = NormalizePath(state.mirror.folder);
    if (!folder)
        return std::nullopt;
    auto info = state.platform.Status(*folder);
    if (!info || !info->IsFolder())
        return std::nullopt;
    return folder;
}

void CloseMirrorProgress(AppState& state) {
    if (state.progress && state.progress->Mode() == ProgressMode::Mirror)
        state.progress->RequestClose();
}

int BeginRun(AppState& state) {
    MirrorSettings& mirror = state.mirror;
    if (!ExistingMirrorFolder(state)) {
        state.events.PostAppMessage(kMsgMirrorFolderMissing);
        CloseMirrorProgress(state);
        return 0;
    }
    // One offset for the whole run, so that every time text of the run orders as the instants.
    const std::int64_t now = WholeSeconds(state.platform.NowNs());
    mirror.runUtcOffset = state.platform.UtcOffsetAt(now);
    mirror.runStamp = FormatLocalTime("%m%d-%H%M", now, mirror.runUtcOffset);
    mirror.pendingSources = mirror.sources;
    mirror.remaining = mirror.sourceCount;
    if (!MirrorLayoutUsable(mirror)) {
        state.events.Report("Mirror folder: the names of its copy and shadow folders are not "
                            "usable; nothing is copied");
        mirror.remaining = 0;
    }
    state.animationWord |= kBusyMirror;
    state.busyWord |= kBusyMirror;
    mirror.runState = kRunNext;
    mirror.tickCounter = mirror.intervalTicks - 1;
    return 1;
}

void NextSource(AppState& state) {
    MirrorSettings& mirror = state.mirror;
    mirror.tickCounter = mirror.intervalTicks - 1;
    if (mirror.remaining == 0) {
        mirror.runState = kRunFinishing;
        return;
    }
    --mirror.remaining;
    const std::size_t index = mirror.sourceCount - mirror.remaining - 1;
    const std::string entry = TakeListItem(mirror.pendingSources);
    mirror.runState = kRunWaitJob;
    auto folder = ExistingMirrorFolder(state);
    if (!folder)
        return; // gone during the run: the next run reports it
    if (auto plan = PlanMirrorSource(state, *folder, entry, index))
        StartMirrorJob(state, plan->title, plan->source, plan->copyFolder, plan->shadowFolder);
}

void WaitForJob(AppState& state) {
    MirrorSettings& mirror = state.mirror;
    mirror.tickCounter = mirror.intervalTicks - 1;
    if (PollMirrorJob(state) != 0)
        return;
    PassOnReports(state, state.mirrorReports);
    mirror.runState = mirror.remaining != 0 ? kRunNext : kRunFinishing;
}

void FinishRun(AppState& state) {
    MirrorSettings& mirror = state.mirror;
    auto folder = NormalizePath(mirror.folder);
    if (mirror.shadowOn != 0 && folder && IsSingleFolderName(mirror.shadowName))
        PruneGenerations(state.platform, *folder / mirror.shadowName, mirror.keepCount,
                         mirror.shadowPrefix);
    PassOnReports(state, state.mirrorReports);
    mirror.runState = kRunIdle;
    mirror.tickCounter = 0;
    // Only the Mirror bits: a Twin run that still works keeps its icon and its busy mark.
    state.animationWord &= ~kBusyMirror;
    state.busyWord &= ~kBusyMirror;
    CloseMirrorProgress(state);
}

} // namespace

int MirrorTimerStep(AppState& state) {
    MirrorSettings& mirror = state.mirror;
    if (mirror.enabled == 0)
        return 1;
    const std::uint32_t taken = mirror.tickCounter++;
    if (taken < mirror.intervalTicks)
        return 1;
    auto folder = NormalizePath(mirror.folder);
    mirror.volumeDeclined = state.general.volumeCheck != 0 && folder &&
                            !CheckVolumeName(state.platform, mirror.volumeName, *folder);
    if (mirror.volumeDeclined) {
        mirror.tickCounter = 0;
        return 1;
    }
    switch (mirror.runState) {
    case kRunNext:
        NextSource(state);
        break;
    case kRunWaitJob:
        WaitForJob(state);
        break;
    case kRunFinishing:
        FinishRun(state);
        break;
    default: // idle; any value the steps never set counts as idle
        return BeginRun(state);
    }
    return 1;
}

} // namespace orv
