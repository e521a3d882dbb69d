#include "filesvc/PathUtil.h"
#include "mirror/MirrorEngine.h"
#include "platform/TemporaryNames.h"
#include "sync/HoldStore.h"
#include "sync/MatchedPlaces.h"
#include "sync/RunLedger.h"
#include "sync/RunSupport.h"
#include "sync/WalkSupport.h"

#include <optional>

namespace orv {

namespace {

bool HasEntries(Platform& platform, const Path& folder) {
    auto reader = platform.OpenFolderNames(folder);
    EntryInfo entry;
    return reader && (*reader)->Next(entry);
}

// The removal pass under the mass-removal guard: the user's decision on an earlier hold is
// used up, a new hold is stored, a hold whose cause is gone dropped. Returns the places whose
// entry of another kind made way for the source's.
std::vector<std::string> PruneGuarded(CopyContext& context, const MirrorWorkerSetup& setup,
                                      const Path& source, const Path& destination,
                                      const Path& history) {
    if (setup.holdKey.empty())
        return PruneTree(context, source, destination, history);
    Platform& platform = context.platform;
    const std::string& key = setup.holdKey;
    RemovalGuard guard;
    guard.percent = setup.guardPercent;
    const std::optional<Hold> earlier =
        FindHold(platform, ReportFeature::Mirror, key, source.native(), destination.native());
    const RecordedAnswer recorded =
        ReadHoldAnswer(platform, ReportFeature::Mirror, key, earlier ? &*earlier : nullptr);
    const bool confirmed = recorded.answer.decision == HoldDecision::Confirm;
    // An answer to a removal pass that is gone or changed reaches nothing.
    walk::DropVoidAnswer(context, ReportFeature::Mirror, key, recorded, destination);
    if (confirmed)
        for (const HeldEntry& entry : earlier->entries)
            guard.confirmed.push_back(entry.relative);
    std::vector<std::string> replaced = PruneTree(context, source, destination, history, &guard);
    if (context.cancelled)
        return replaced;
    // A plan tells what the run would hold, and leaves the holds and decisions as they are.
    const bool planning = context.acts.planning();
    if (confirmed && !planning)
        RemoveHoldDecision(platform, ReportFeature::Mirror, key);
    if (!guard.held) {
        if (earlier) {
            if (!planning)
                StoreHold(platform, ReportFeature::Mirror, key, std::nullopt);
            if (context.report)
                context.report(Report{.code = ReportCode::HoldCleared,
                                      .path = destination.native(),
                                      .detail = HeldEntriesText(*earlier)});
        }
        return replaced;
    }
    Hold hold{.feature = ReportFeature::Mirror,
              .key = key,
              .first = source.native(),
              .second = destination.native(),
              .sinceNs = earlier ? earlier->sinceNs : platform.NowNs(),
              .entries = {},
              .movedFrom = {}};
    for (std::string& relative : guard.heldEntries)
        hold.entries.push_back(HeldEntry{HeldSide::MirrorCopy, std::move(relative)});
    if (!planning)
        StoreHold(platform, ReportFeature::Mirror, key, hold);
    if (context.report)
        context.report(Report{.code = ReportCode::SourceRemovalsHeld,
                              .path = destination.native(),
                              .detail = std::to_string(hold.entries.size())});
    return replaced;
}

// Copies the source's entries into the places an entry of another kind left, so that a folder
// that became a file (or the reverse) is mirrored in the same run.
void CopyReplacedKinds(CopyContext& context, const Path& source, const Path& destination,
                       const Path& history, const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        if (context.cancelled)
            return;
        const Path from = Path(source.native() + place);
        const Path to = Path(destination.native() + place);
        const Path keep = history.empty() ? Path() : Path(history.native() + place);
        auto info = context.platform.Status(from);
        if (info && info->IsFolder())
            CopyTree(context, from, to, keep);
        else if (info && (info->IsFile() || info->IsSymlink()))
            CopyFileEntry(context, from, to, keep, false);
    }
}

} // namespace

bool StartMirrorJob(const MirrorStep& state, const std::string& title, const Path& source,
                    const Path& destination, const Path& history, bool additionsOnly,
                    const std::string& holdKey) {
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
    setup.fences = state.Guards().fences;
    setup.additionsOnly = additionsOnly;
    setup.holdKey = holdKey;
    setup.guardPercent = state.deletionGuardPercent;
    setup.runId = state.mirror.runId;
    setup.sweep = !state.mirror.runSwept;
    state.mirror.runSwept = true;
    if (auto mirrorFolder = ResolveConfiguredFolder(state.platform, state.mirror.folder))
        setup.mirrorFolder = *mirrorFolder;
    setup.report = MakeWorkerReporter(state.mirrorReports, ReportFeature::Mirror,
                                      title.empty() ? from->native() : title);
    setup.acts = ActTap{state.acts, ReportFeature::Mirror, title.empty() ? from->native() : title};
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

int PollMirrorJob(WorkerJob& job) {
    const std::uint32_t flags = GetJobState(job);
    if (!IsJobBusy(flags))
        return 0;
    return (flags & kJobRemoval) != 0 ? 2 : 1;
}

std::string GetMirrorJobTitle(WorkerJob& job) {
    AddJobFlags(job, kJobWatched);
    return GetJobTitle(job);
}

std::string GetMirrorJobCurrentItem(WorkerJob& job) {
    AddJobFlags(job, kJobWatched);
    return GetJobCurrentItem(job);
}

void ResetMirrorJob(WorkerJob& job) {
    ResetJob(job);
}

void MirrorWorker(WorkerJob& job, const MirrorWorkerSetup& setup) {
    RunWorker(job, kJobBegan | kJobOneWay, [&setup](WorkerJob& self) {
        Platform& platform = *setup.platform;
        // The texts do not change while the job is busy.
        const Path source = self.sourcePath;
        const Path destination = self.destinationPath;
        const Path history = self.historyPath;

        const ScopedRunId runId(setup.runId);
        CopyContext context(platform, self);
        context.runIds = RunIdsToSkip(platform);
        context.utcOffset = setup.utcOffset;
        context.report = setup.report;
        context.createBelow = setup.mirrorFolder;
        context.additionsOnly = setup.additionsOnly;
        context.acts = setup.acts;
        for (const Path& fence : setup.fences)
            AddFence(context, fence);

        // What a killed run left goes first, so that no walk of this run meets it.
        if (setup.sweep)
            SweepUnfinishedRuns(context, ReportFeature::Mirror, setup.runId);

        // Where the copy walk finds the copy matching its source, the removal pass reads
        // nothing again.
        MatchedPlaces matched;
        context.matched = &matched;
        CopyTree(context, source, destination, history);

        AddJobFlags(self, kJobRemoval);
        SetJobCurrentItem(self, std::string());
        if (setup.additionsOnly) {
            // Nothing removed: what the copy holds beyond its source has nowhere to go.
        } else if (!IsFolderEmpty(platform, source)) {
            const std::vector<std::string> replaced =
                PruneGuarded(context, setup, source, destination, history);
            context.matched = nullptr; // the walks that follow change what was matched
            CopyReplacedKinds(context, source, destination, history, replaced);
        } else if (HasEntries(platform, destination)) {
            walk::ReportEntry(context, ReportCode::SourceEmptyCopyKept, source);
        }

        // What is reported finished must be on disk: a copy whose data never reached it would
        // carry the right time and never be copied again.
        if (context.wrote && !context.acts.planning())
            SyncWrittenFilesystems(context, {destination, history});
    });
}

} // namespace orv
