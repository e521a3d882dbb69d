#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "platform/TemporaryNames.h"
#include "sync/CopyEngine.h"
#include "sync/RunLedger.h"
#include "sync/RunSupport.h"
#include "sync/SettledPlaces.h"
#include "sync/WalkSupport.h"
#include "twins/ListFile.h"
#include "twins/PropagateDeletions.h"
#include "twins/TwinEngine.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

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

TwinWorkerSetup MakeSetup(const TwinStep& state, const TwinPair& pair) {
    TwinWorkerSetup setup;
    setup.platform = &state.platform;
    setup.utcOffset = state.twin.runUtcOffset;
    FolderGuards guards = state.Guards();
    setup.fences = std::move(guards.fences);
    // The folders other features take entries from are left out of a pair's walks: what the
    // Forgets folder sends to the trash must not be carried over as a deletion of the other
    // side's copy.
    for (OwnedFolder& remover : guards.removers)
        setup.fences.push_back(std::move(remover.folder));
    setup.report = MakeWorkerReporter(state.twinReports, ReportFeature::Twin, pair.name);
    setup.additionsOnly = pair.additionsOnly;
    setup.deletionsHeld = pair.deletionsHeld;
    setup.pairName = pair.name;
    setup.guardPercent = state.deletionGuardPercent;
    setup.listRoots = ListRoots{pair.recordedElder, pair.recordedYounger, pair.elder, pair.younger};
    setup.notes = pair.notes;
    setup.runId = state.twin.runId;
    setup.acts = ActTap{state.acts, ReportFeature::Twin, pair.name};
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

// A list that is there but cannot be read whole: the pair is called off for this run.
void ReportListUnreadable(const TwinWorkerSetup& setup, const Path& listFile, ErrorCode error,
                          std::size_t damagedLine) {
    if (!setup.report)
        return;
    const bool damaged = error == kListDamaged;
    setup.report(
        Report{.code = ReportCode::PairListUnreadable,
               .path = listFile.native(),
               .detail = damaged && damagedLine != 0 ? std::to_string(damagedLine) : std::string(),
               .error = damaged ? 0 : error});
}

// Every path the pair's list records, on either side, under the walked roots; empty for no
// list or a list of other folders. Nothing, reported, for a list that cannot be read whole:
// a run that only adds would take what it lacks for new and copy the user's deletions back.
std::optional<std::unordered_set<std::string>>
ListedPaths(Platform& platform, const TwinWorkerSetup& setup, const Path& listFile) {
    const ListRoots& roots = setup.listRoots;
    std::unordered_set<std::string> listed;
    if (listFile.empty())
        return listed;
    auto opened = ListReader::OpenIfThere(platform, listFile, roots);
    if (!opened) {
        ReportListUnreadable(setup, listFile, opened.error(), 0);
        return std::nullopt;
    }
    const std::unique_ptr<ListReader>& reader = *opened;
    if (!reader || reader->elderRoot() != roots.elder.native() ||
        reader->youngerRoot() != roots.younger.native())
        return listed;
    ListRecord record;
    while (reader->Next(record)) {
        listed.insert(record.elderPath);
        listed.insert(record.youngerPath);
    }
    if (reader->error() != 0) {
        ReportListUnreadable(setup, listFile, reader->error(), reader->damagedLine());
        return std::nullopt;
    }
    return listed;
}

CopyContext MakeContext(WorkerJob& job, const TwinWorkerSetup& setup) {
    CopyContext context(*setup.platform, job);
    context.runIds = RunIdsToSkip(*setup.platform);
    context.utcOffset = setup.utcOffset;
    context.report = setup.report;
    context.acts = setup.acts;
    for (const Path& fence : setup.fences)
        AddFence(context, fence);
    // The pair's own folders too: met again inside the pair through another path (a bind
    // mount), a walk would copy a folder into itself without end.
    AddFence(context, job.sourcePath);
    AddFence(context, job.destinationPath);
    return context;
}

// Stores what the pass held, or drops a hold whose cause is gone; the decision the pass acted
// on is used up.
void KeepHold(CopyContext& context, const std::string& pairName, const Path& elder,
              const Path& younger, const std::optional<Hold>& earlier, const DeletionGuard& guard) {
    Platform& platform = context.platform;
    // A plan tells what the run would hold, and leaves the holds and decisions as they are.
    const bool planning = context.acts.planning();
    if (guard.decision != HoldDecision::None && !planning)
        RemoveHoldDecision(platform, ReportFeature::Twin, pairName);
    if (!guard.held) {
        if (earlier) {
            if (!planning)
                StoreHold(platform, ReportFeature::Twin, pairName, std::nullopt);
            // Named by the side that had lost them, with the entries that were held.
            const auto lostByElder =
                std::count_if(earlier->entries.begin(), earlier->entries.end(),
                              [](const HeldEntry& e) { return e.side == HeldSide::Elder; });
            const bool elderLost =
                earlier->entries.empty() ||
                2 * static_cast<std::size_t>(lostByElder) >= earlier->entries.size();
            if (context.report)
                context.report(Report{.code = ReportCode::HoldCleared,
                                      .path = (elderLost ? elder : younger).native(),
                                      .detail = HeldEntriesText(*earlier)});
        }
        return;
    }
    Hold hold{.feature = ReportFeature::Twin,
              .key = pairName,
              .first = elder.native(),
              .second = younger.native(),
              .sinceNs = earlier ? earlier->sinceNs : platform.NowNs(),
              .entries = guard.heldEntries,
              .movedFrom = {}};
    if (!planning)
        StoreHold(platform, ReportFeature::Twin, pairName, hold);
    // Named by the side that lost the most.
    const auto lostByElder =
        std::count_if(hold.entries.begin(), hold.entries.end(),
                      [](const HeldEntry& e) { return e.side == HeldSide::Elder; });
    const bool elderLost = 2 * static_cast<std::size_t>(lostByElder) >= hold.entries.size();
    if (context.report)
        context.report(Report{.code = ReportCode::PairDeletionsHeld,
                              .path = (elderLost ? elder : younger).native(),
                              .detail = std::to_string(hold.entries.size())});
}

// The folders from `path`'s parent up to, not including, `root`.
void AddFoldersBetween(std::unordered_set<std::string>& into, const Path& path, const Path& root) {
    for (Path level = path.parent_path();
         level != root && level.has_relative_path() && RelativeBelow(level.native(), root.native());
         level = level.parent_path())
        into.insert(level.native());
}

// True when `folder` holds `path` somewhere below it.
bool Holds(const std::string& folder, const std::string& path) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Finds the old list records of the survivors whose carry-over failed, and of the recorded
// folders holding them that the other side lost, so that the copy run keeps them all. False,
// reported, when the list can no longer be read whole: the new list would lack them, and the
// next run would copy the survivors back.
bool NoteFailedCarryOvers(Platform& platform, const TwinWorkerSetup& setup, const Path& listFile,
                          const Path& elder, const Path& younger,
                          const std::vector<Path>& survivors) {
    CopyRunNotes& failed = *setup.notes;
    std::unordered_set<std::string> paths;
    for (const Path& survivor : survivors) {
        paths.insert(survivor.native());
        failed.keepAway.insert(survivor.native());
        AddFoldersBetween(failed.keepAway, survivor,
                          RelativeBelow(survivor.native(), elder.native()) ? elder : younger);
    }
    auto opened = ListReader::OpenIfThere(platform, listFile, setup.listRoots);
    if (!opened || !*opened) {
        ReportListUnreadable(setup, listFile, opened ? ENOENT : opened.error(), 0);
        return false;
    }
    ListReader& reader = **opened;
    ListRecord record;
    while (reader.Next(record)) {
        if (record.timeStamp != kFolderMark) {
            if (paths.contains(record.elderPath) || paths.contains(record.youngerPath))
                failed.records.push_back(record);
            continue;
        }
        const bool holdsOne = std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
            return Holds(record.elderPath, p) || Holds(record.youngerPath, p);
        });
        if (!holdsOne)
            continue;
        // Only a folder one side lost: one both sides hold is recorded by the copy run itself.
        const bool elderThere = bool(platform.Status(Path(record.elderPath)));
        const bool youngerThere = bool(platform.Status(Path(record.youngerPath)));
        if (elderThere != youngerThere)
            failed.records.push_back(record);
    }
    if (reader.error() != 0) {
        ReportListUnreadable(setup, listFile, reader.error(), reader.damagedLine());
        return false;
    }
    return true;
}

// Removes the last list of a pair with its change times; the first error other than "not
// there", or 0.
ErrorCode DropLastList(Platform& platform, const Path& listFile) {
    ErrorCode first = 0;
    for (const Path& file : {listFile, ChangeTimesFileOf(listFile), ListNamesFileOf(listFile)})
        if (ErrorCode error = platform.RemoveFile(file); error != 0 && !IsNotFound(error))
            first = first != 0 ? first : error;
    return first;
}

// The same, and this run's draft with it: the pair is left with no list at all.
ErrorCode DropList(Platform& platform, const Path& listFile) {
    const ErrorCode error = DropLastList(platform, listFile);
    platform.RemoveFile(ListDraftOf(listFile));
    return error;
}

// The name a displaced version takes beside the kept one where no history keeps it:
// "a-conflict.txt", "Dir-conflict" (numbered by the move when taken).
std::string ConflictName(const std::string& name, bool folder) {
    const std::size_t dot = folder ? std::string::npos : name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name + "-conflict";
    return name.substr(0, dot) + "-conflict" + name.substr(dot);
}

// Carries out the user's choices between two versions no run decides (one dated far ahead, or
// entries of different kinds): the other side's version goes into history, or with history off
// beside it under a "-conflict" name; the copy pass then puts the kept one on both sides. A
// choice whose move failed stays for the next run.
void ApplyKeepChoices(CopyContext& context, const std::string& pairName, const Path& elder,
                      const Path& younger, const Path& history, const Path& listFile) {
    Platform& platform = context.platform;
    // The last list still records the kept version on both sides: should this run stop between
    // the move and the copy back, the next one would read the emptied place as the user's
    // deletion and carry it over to the kept version. So that list goes before the first move.
    bool listDropped = listFile.empty();
    for (const KeepChoice& choice : ReadKeepChoices(platform, pairName)) {
        const bool keepElder = choice.side == HeldSide::Elder;
        const Path& keptRoot = keepElder ? elder : younger;
        const Path kept(keptRoot.native() + choice.relative);
        const Path other((keepElder ? younger : elder).native() + choice.relative);
        if (RelativeBelow(kept.native(), keptRoot.native()) != choice.relative) {
            RemoveKeepChoice(platform, pairName, choice); // no place of the pair
            continue;
        }
        const Result<EntryInfo> keptInfo = platform.Status(kept);
        const Result<EntryInfo> otherInfo = platform.Status(other);
        if (walk::PresenceOf(keptInfo) == walk::Presence::Unknown ||
            walk::PresenceOf(otherInfo) == walk::Presence::Unknown)
            continue; // decided when both can be seen
        if (!keptInfo) {
            walk::ReportEntry(context, ReportCode::ConflictChoiceGone, kept);
            RemoveKeepChoice(platform, pairName, choice);
            continue;
        }
        if (!otherInfo) {
            RemoveKeepChoice(platform, pairName, choice); // the copy pass puts it across
            continue;
        }
        const Path target = !history.empty()
                                ? Path(history.native() + choice.relative)
                                : other.parent_path() / ConflictName(other.filename().native(),
                                                                     otherInfo->IsFolder());
        if (!listDropped) {
            if (ErrorCode error = DropLastList(platform, listFile); error != 0) {
                walk::ReportEntry(context, ReportCode::PairListNotWritten, listFile, error);
                return; // the choices wait for a run that can drop it
            }
            listDropped = true;
        }
        auto moved = MoveEntryNoReplace(platform, other, target);
        if (!moved) {
            walk::ReportFailure(context, ReportCode::EntryNotMoved, other, moved.error(), target);
            continue;
        }
        context.wrote = true;
        if (context.report)
            context.report(Report{.code = ReportCode::ConflictResolved,
                                  .path = kept.native(),
                                  .detail = moved->native()});
        RemoveKeepChoice(platform, pairName, choice);
    }
}

} // namespace

bool StartTwinSyncJob(const TwinStep& state, const TwinPair& pair) {
    TwinWorkerSetup setup = MakeSetup(state, pair);
    setup.expectedFolders = pair.folderIds;
    setup.sweep = !state.twin.runSwept;
    state.twin.runSwept = true;
    return StartJob(state.platform, state.twinJob, AssignPair(pair),
                    [setup = std::move(setup)](WorkerJob& job) { TwinSyncWorker(job, setup); });
}

bool StartTwinCopyJob(const TwinStep& state, const TwinPair& pair) {
    // In a plan, a new pair's folder that the run would have made is there.
    auto there = [&state](const Path& folder) {
        return IsFolderAt(state.platform, folder) ||
               (state.Planning() && state.acts->WouldBeMade(folder));
    };
    if (!there(pair.elder) || !there(pair.younger))
        return false;
    TwinWorkerSetup setup = MakeSetup(state, pair);
    setup.expectedFolders = pair.folderIds;
    return StartJob(state.platform, state.twinJob, AssignPair(pair),
                    [setup = std::move(setup)](WorkerJob& job) { TwinCopyWorker(job, setup); });
}

int PollTwinJob(WorkerJob& job) {
    const std::uint32_t flags = GetJobState(job);
    if (!IsJobBusy(flags))
        return 0;
    return (flags & kJobTwinCopy) != 0 ? 2 : 1;
}

std::string GetTwinJobTitle(WorkerJob& job) {
    AddJobFlags(job, kJobWatched);
    return GetJobTitle(job);
}

std::string GetTwinJobCurrentItem(WorkerJob& job) {
    AddJobFlags(job, kJobWatched);
    return GetJobCurrentItem(job);
}

void ResetTwinJob(WorkerJob& job) {
    ResetJob(job);
}

void TwinSyncWorker(WorkerJob& job, const TwinWorkerSetup& setup) {
    RunWorker(job, kJobBegan | kJobTwinSync, [&setup](WorkerJob& self) {
        const Path elder = self.sourcePath;
        const Path younger = self.destinationPath;
        const Path history = self.historyPath;
        const ScopedRunId runId(setup.runId);
        CopyContext context = MakeContext(self, setup);
        // What a killed run left goes first, so that no walk of this run meets it.
        if (setup.sweep)
            SweepUnfinishedRuns(context, ReportFeature::Twin, setup.runId);
        // Without a history folder to keep them, no deletion is carried over.
        if (setup.additionsOnly)
            return;
        std::vector<Path> failedSurvivors;
        context.failedDisplacements = &failedSurvivors;
        Platform& platform = *setup.platform;
        DeletionGuard guard;
        guard.percent = setup.guardPercent;
        const std::optional<Hold> earlier = FindHold(platform, ReportFeature::Twin, setup.pairName,
                                                     elder.native(), younger.native());
        const RecordedAnswer recorded = ReadHoldAnswer(
            platform, ReportFeature::Twin, setup.pairName, earlier ? &*earlier : nullptr);
        guard.decision = recorded.answer.decision;
        if (guard.decision != HoldDecision::None)
            guard.decided = earlier->entries;
        // An answer to a hold that is gone or changed reaches nothing: the entries held now
        // were never seen by whoever answered.
        walk::DropVoidAnswer(context, ReportFeature::Twin, setup.pairName, recorded, elder);
        // A pass that lost a folder of the pair calls the pair off: its copy run would fill
        // whatever now stands in that folder's place and record it as the pair.
        if (!PropagateDeletions(context, elder, younger, self.listFilePath, history, guard,
                                setup.expectedFolders, setup.listRoots)) {
            AddJobFlags(self, kJobCancel);
        } else if (!context.cancelled) {
            KeepHold(context, setup.pairName, elder, younger, earlier, guard);
            if (guard.held)
                AddJobFlags(self, kJobHeld);
            if (!failedSurvivors.empty() && setup.notes &&
                !NoteFailedCarryOvers(platform, setup, self.listFilePath, elder, younger,
                                      failedSurvivors))
                AddJobFlags(self, kJobCancel);
            // A new hold makes the copy run one that only adds, which leaves alone what the list
            // tells of: the entries the user had brought back are named to it.
            if (guard.decision == HoldDecision::Restore && guard.held && setup.notes)
                for (const HeldEntry& entry : guard.decided)
                    setup.notes->restored.push_back(
                        (entry.side == HeldSide::Elder ? elder : younger).native() +
                        entry.relative);
            // The entries the user had brought back are in the last list as recorded: should
            // the copy run stop before its list is saved, that one would read them as deleted
            // again. Without a list, the next run brings them back instead.
            if (guard.decision == HoldDecision::Restore && !guard.held && !context.acts.planning())
                if (ErrorCode error = DropLastList(platform, self.listFilePath); error != 0)
                    walk::ReportEntry(context, ReportCode::PairListNotWritten, self.listFilePath,
                                      error);
        }
        if (context.wrote && !context.acts.planning())
            SyncWrittenFilesystems(context, {elder, younger, history});
    });
}

void TwinCopyWorker(WorkerJob& job, const TwinWorkerSetup& setup) {
    RunWorker(job, kJobBegan | kJobTwinCopy, [&setup](WorkerJob& self) {
        Platform& platform = *setup.platform;
        const Path elder = self.sourcePath;
        const Path younger = self.destinationPath;
        const Path history = self.historyPath;
        const ScopedRunId runId(setup.runId);
        // Additions only, or deletions held: the list is read, never written or removed.
        const bool keepsList = setup.additionsOnly || setup.deletionsHeld;
        const Path listFile = keepsList ? Path() : GetJobListFilePath(self);
        CopyContext context = MakeContext(self, setup);
        if (setup.notes && !setup.additionsOnly)
            context.keepAway = &setup.notes->keepAway;
        std::unordered_set<std::string> listed;
        if (keepsList) {
            context.additionsOnly = setup.additionsOnly;
            auto read = ListedPaths(platform, setup, GetJobListFilePath(self));
            if (!read)
                return;
            listed = std::move(*read);
            if (setup.notes)
                for (const std::string& path : setup.notes->restored) {
                    std::unordered_set<std::string> folders;
                    AddFoldersBetween(folders, path,
                                      RelativeBelow(path, elder.native()) ? elder : younger);
                    folders.insert(path);
                    for (const std::string& back : folders)
                        listed.erase(back);
                }
            context.listed = &listed;
        }
        const auto elderId = FolderAt(platform, elder);
        const auto youngerId = FolderAt(platform, younger);
        // A folder that changed since the pair's checks (a drive unplugged between the sync run
        // and this one) is not the pair's: copying into what stands in its place and recording
        // it would make the next run take the real folder's new files as deleted.
        if (setup.expectedFolders && (elderId != setup.expectedFolders->elder ||
                                      youngerId != setup.expectedFolders->younger)) {
            ReportPairFolders(context, ReportCode::PairFolderChangedBeforeCopy, elder, younger);
            if (!listFile.empty())
                DropList(platform, listFile);
            return;
        }
        // Nothing may be displaced in a run that only adds, nor recorded while deletions are
        // held: the choices wait.
        if (!keepsList)
            ApplyKeepChoices(context, setup.pairName, elder, younger, history, listFile);

        std::unique_ptr<ListWriter> list;
        if (!listFile.empty())
            list = ListWriter::Open(platform, listFile, setup.utcOffset, setup.listRoots);
        // What the first pass finds settled it records itself, and the second pass reads none
        // of it again. A run that only adds, and a plan, record nothing: they walk it all twice.
        SettledPlaces settled(list.get());
        if (!keepsList && !context.acts.planning())
            context.settled = &settled;
        CopyTree(context, elder, younger, history);
        settled.BeginSecondPass();

        AddJobFlags(self, kJobListRecording);
        context.list = list.get();
        // After the first pass the younger folder holds the union, so this pass walks all of
        // the pair and the list describes it whole.
        CopyTree(context, younger, elder, history);
        context.list = nullptr;
        context.settled = nullptr;

        // The copies reach the disk before the list that vouches for them.
        if (context.wrote && !context.acts.planning())
            SyncWrittenFilesystems(context, {elder, younger, history});
        // A folder that went away during the run (an unplugged drive, another one mounted in
        // its place) left the list describing whatever stood in for it: with the drive back,
        // every file copied after it went would read as deleted there.
        const bool foldersKept =
            FolderAt(platform, elder) == elderId && FolderAt(platform, younger) == youngerId;
        if (!foldersKept)
            ReportPairFolders(context, ReportCode::PairFolderGoneDuringCopy, elder, younger);
        // A stopped run's draft lacks what the walk did not reach: the last whole list stays.
        if (context.cancelled) {
            list.reset();
            return;
        }
        // The deletions that could not be carried over stay in the list as they were, so that
        // the next run carries them over.
        if (list && context.keepAway)
            for (const ListRecord& record : setup.notes->records)
                list->AppendRecorded(record);
        // A list that could not be opened holds the header alone: it would carry nothing over.
        bool listFailed = !listFile.empty() && (!list || !list->Finish());
        if (!listFailed && !listFile.empty() && foldersKept) {
            listFailed = !list->Commit();
            for (const std::string& name : list->NamesNotRecorded())
                walk::ReportEntry(context, ReportCode::EntryNotRecorded, Path(name),
                                  list->namesError());
        }
        list.reset();
        if (!listFile.empty() && (listFailed || !foldersKept)) {
            // A list that did not reach the disk whole, or describes another folder, is no
            // list: the next sync run must not read it. Without one it carries nothing over,
            // which loses nothing, but brings back what the user deletes meanwhile: the user
            // hears of it.
            if (ErrorCode error = DropList(platform, listFile); error != 0)
                walk::ReportEntry(context, ReportCode::PairListNotWritten, listFile, error);
            else if (listFailed)
                walk::ReportEntry(context, ReportCode::PairListNotSaved, listFile);
        }
    });
}

} // namespace orv
