#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "sync/CaseFolding.h"
#include "sync/CopyEngine.h"
#include "sync/MatchedPlaces.h"
#include "sync/RunLedger.h"
#include "sync/SettledPlaces.h"
#include "sync/SourceFeed.h"
#include "sync/TimeGranularity.h"
#include "sync/WalkSupport.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace orv {

namespace {

using walk::Presence;

// The destination folder of one walk level. It is created only when something is put into
// it, so a source folder that holds nothing leaves no trace until its own turn ends.
struct TargetFolder {
    Path path;
    bool exists = false;
    // Made by this walk: it holds only what the walk put into it, so nothing need be looked up
    // there (a name taken meanwhile still refuses the copy, or the folder).
    bool made = false;
    std::uint64_t device = 0;
    // Could not be made: reported once, and nothing more is tried in it this run.
    bool failed = false;
    // A plan's folder that would be made: it exists for the walk, but not on disk.
    bool planned = false;
    // Exact names present, kept where the filesystem folds case: a lookup that succeeds for a
    // name missing here found the entry under another spelling.
    bool checkNames = false;
    std::unordered_set<std::string> names;
    // The same names in ASCII lower case: a new name whose folded form is taken would meet
    // the other entry on a filesystem that folds (or on NTFS, once it is read elsewhere).
    std::unordered_set<std::string> folded;

    void AddName(const std::string& name) {
        names.insert(name);
        folded.insert(FoldAscii(name));
    }
    void ClearNames() {
        names.clear();
        folded.clear();
    }
    // Held for status reads and new copies from the first of them on.
    std::unique_ptr<HeldFolder> held;
    // The level above; none for the destination root.
    TargetFolder* parent = nullptr;
};

struct Walk {
    CopyContext& context;
    CaseRule caseRule = CaseRule::Unknown; // of the destination's filesystem
    SourceFeed* feed = nullptr;            // the source read ahead
    TimeGrain sourceGrain{};
    TimeGrain destinationGrain{};
    // The destination's filesystem was never probed: its first new copy is.
    bool probeDestination = false;
    // The destination's filesystem may keep no file modes: the first copies are looked at.
    bool checkModes = false;
    Path sourceRoot; // where the walk began, which places are named below
};

std::string PlaceOf(const Walk& walk, const Path& folder) {
    return SettledPlaces::PlaceOf(walk.sourceRoot, folder);
}

// The first pass of a two-way run, noting what it found settled.
bool Noting(const CopyContext& context) {
    return context.settled && context.settled->noting();
}

// The second pass, passing over what the first found settled.
bool PassingOver(const CopyContext& context) {
    return context.settled && !context.settled->noting();
}

// The copy walk of a one-way run, noting what it found matched for the removal pass.
bool Matching(const CopyContext& context) {
    return context.matched && !context.acts.planning() && !context.additionsOnly;
}

// Whether the entry may go into the list file after its turn: only entries the turn handled,
// never one it left alone because of a doubt.
enum class Turn : std::uint8_t { Handled, LeftAlone };

void LoadNames(Platform& platform, TargetFolder& target) {
    target.ClearNames();
    auto reader = platform.OpenFolderNames(target.path);
    if (!reader)
        return; // no name known: every lookup that succeeds counts as another spelling
    EntryInfo entry;
    while ((*reader)->Next(entry))
        target.AddName(entry.name);
}

HeldFolder& Held(CopyContext& context, TargetFolder& target);

// Whether names must be checked in the existing target: unless it is shown case-sensitive.
void DecideCase(Walk& walk, TargetFolder& target) {
    target.ClearNames();
    std::optional<bool> folds = FoldsByRule(walk.caseRule, Held(walk.context, target));
    if (folds && !*folds) {
        target.checkNames = false;
        return;
    }
    LoadNames(walk.context.platform, target);
    target.checkNames = folds || FoldsByNames(Held(walk.context, target), target.names);
    if (!target.checkNames)
        target.ClearNames();
}

// An entry of another kind than its source is left alone. A Mirror run's removal pass takes
// it away afterwards and copies the source's entry in its place, so only a walk that keeps it
// (two-way, or adding only) tells of it.
void ReportOtherKind(CopyContext& context, const Path& path) {
    if ((GetJobState(context.job) & kJobOneWay) == 0 || context.additionsOnly)
        walk::ReportEntry(context, ReportCode::EntryOtherKind, path);
}

// Fills in the target from its status; false (reported) when it must be left alone.
bool AdoptTarget(Walk& walk, TargetFolder& target, const Result<EntryInfo>& status) {
    switch (walk::PresenceOf(status)) {
    case Presence::Absent:
        return true;
    case Presence::Unknown:
        walk::ReportEntry(walk.context, ReportCode::EntryStatusUnknown, target.path,
                          status.error());
        return false;
    case Presence::Present:
        break;
    }
    if (!status->IsFolder()) {
        ReportOtherKind(walk.context, target.path);
        return false;
    }
    target.exists = true;
    target.device = status->device;
    DecideCase(walk, target);
    return true;
}

struct MadeLevel {
    std::uint64_t device = 0;
    bool created = false; // false: a folder stood there already
};

// Makes one folder level; a folder already standing there (made meanwhile) is taken as it is.
// A level that could not be made is reported.
std::optional<MadeLevel> MakeLevel(CopyContext& context, const Path& path) {
    Platform& platform = context.platform;
    const ErrorCode made = platform.CreateFolder(path);
    if (made != 0 && made != EEXIST) {
        walk::ReportFailure(context, ReportCode::FolderNotMade, path, made);
        return std::nullopt;
    }
    auto info = platform.Status(path);
    if (!info || !info->IsFolder())
        return std::nullopt;
    if (made == 0)
        context.acts(ActKind::MakeFolder, ActReason::New, path);
    return MadeLevel{info->device, made == 0};
}

// The existing folder below which the destination root may be made, when it may be made.
std::optional<EntryInfo> RootAnchor(CopyContext& context, const Path& root) {
    const Path& anchor = context.createBelow;
    const bool below = anchor == "/"
                           ? root != anchor
                           : root != anchor && GetRootLength(root.native(), anchor.native()) != 0;
    if (anchor.empty() || !below)
        return std::nullopt;
    auto anchorInfo = context.platform.Status(anchor);
    if (!anchorInfo || !anchorInfo->IsFolder())
        return std::nullopt;
    return *anchorInfo;
}

// The destination root, made level by level below the folder the run may create in.
std::optional<MadeLevel> MakeRoot(CopyContext& context, const Path& root) {
    auto anchorInfo = RootAnchor(context, root);
    if (!anchorInfo)
        return std::nullopt;
    const Path& anchor = context.createBelow;
    std::optional<MadeLevel> made = MadeLevel{anchorInfo->device, false};
    Path level = anchor;
    for (const Path& part : root.lexically_relative(anchor)) {
        level /= part;
        made = MakeLevel(context, level);
        if (!made)
            return std::nullopt;
    }
    return made;
}

// The plan's root: the levels MakeRoot would make are told; false where it would fail.
bool PlanRoot(CopyContext& context, const Path& root) {
    if (context.acts.run->WouldBeMade(root))
        return true; // told where the run decided to make it
    if (!RootAnchor(context, root))
        return false;
    Path level = context.createBelow;
    bool absent = false;
    for (const Path& part : root.lexically_relative(context.createBelow)) {
        level /= part;
        if (!absent) {
            auto info = context.platform.Status(level);
            if (info && info->IsFolder())
                continue;
            if (info || !IsNotFound(info.error()))
                return false;
            absent = true;
        }
        context.acts(ActKind::MakeFolder, ActReason::New, level);
    }
    return true;
}

bool EnsureTarget(CopyContext& context, TargetFolder& target);

// The plan's counterpart of making the target: told, not made. The walk then treats the folder
// as one it made itself, so the files planned into it are looked up nowhere.
bool PlanTarget(CopyContext& context, TargetFolder& target) {
    bool made = false;
    if (target.parent == nullptr)
        made = PlanRoot(context, target.path);
    else if (EnsureTarget(context, *target.parent)) {
        context.acts(ActKind::MakeFolder, ActReason::New, target.path);
        made = true;
    }
    if (!made) {
        target.failed = true;
        return false;
    }
    context.wrote = true;
    target.exists = true;
    target.made = true;
    target.planned = true;
    return true;
}

bool EnsureTarget(CopyContext& context, TargetFolder& target) {
    if (target.exists)
        return true;
    if (target.failed)
        return false;
    if (context.acts.planning())
        return PlanTarget(context, target);
    std::optional<MadeLevel> made;
    if (target.parent == nullptr)
        made = MakeRoot(context, target.path);
    else if (EnsureTarget(context, *target.parent))
        made = MakeLevel(context, target.path);
    if (!made) {
        target.failed = true;
        return false;
    }
    context.wrote = true;
    target.exists = true;
    target.made = made->created;
    target.device = made->device;
    return true;
}

HeldFolder& Held(CopyContext& context, TargetFolder& target) {
    if (!target.held)
        target.held = context.platform.HoldFolder(target.path);
    return *target.held;
}

// Whether the walk must ask what stands under a name of the target. Where case folds, a
// folder the walk made may already hold the name in the spelling of another source entry.
bool MayHoldEntries(const TargetFolder& target) {
    return target.exists && !target.planned && (!target.made || target.checkNames);
}

// A status as the plan sees it: an entry the run would have taken away is absent, one it would
// have replaced carries its new time and size.
Result<EntryInfo> PlanView(const CopyContext& context, const Path& path, Result<EntryInfo> status) {
    const RunActs* run = context.acts.run;
    if (!context.acts.planning() || !status)
        return status;
    if (run->IsGone(path))
        return Result<EntryInfo>::Error(ENOENT);
    if (auto now = run->Replaced(path)) {
        status->mtimeNs = now->mtimeNs;
        status->size = now->size;
    }
    return status;
}

Result<EntryInfo> StatusIn(CopyContext& context, TargetFolder& target, const std::string& name) {
    Result<EntryInfo> status = Held(context, target).Status(name);
    if (!context.acts.planning())
        return status;
    return PlanView(context, target.path / name, std::move(status));
}

bool PlaceNewCopy(CopyContext& context, TargetFolder& target, const Path& source, EntryKind kind,
                  const std::string& name);

// The first new copy onto a filesystem never probed: under its temporary name it shows how
// finely the filesystem keeps times, before it takes its name (never replacing anything).
bool PlaceProbedCopy(Walk& walk, TargetFolder& target, const Path& source, EntryKind kind,
                     const std::string& name) {
    CopyContext& context = walk.context;
    // A plan writes nothing, so it has no copy to probe with.
    if (context.acts.planning())
        return PlaceNewCopy(context, target, source, kind, name);
    Platform& platform = context.platform;
    walk.probeDestination = false;
    if (!EnsureTarget(context, target))
        return false;
    const Path destination = target.path / name;
    auto temporary = platform.CopyToTemporary(source, destination);
    ErrorCode error = temporary ? 0 : temporary.error();
    if (temporary && !ProbeGrain(platform, *temporary, walk.destinationGrain))
        error = EIO; // the copy's own time could not be put back
    if (error == 0)
        error = platform.Rename(*temporary, destination, false);
    if (error != 0) {
        if (temporary)
            platform.RemoveFile(*temporary);
        if (!walk::NoteChangedWhileCopied(context, source, destination, error) &&
            walk::IsCopyFailure(context, source, error))
            walk::ReportFailure(context, ReportCode::EntryNotCopied, destination, error, source);
        return false;
    }
    context.wrote = true;
    target.AddName(name);
    context.acts(ActKind::Copy, ActReason::New, destination, source);
    return true;
}

// Says once a run that the destination's filesystem keeps no modes, when a copy there shows
// another mode than its source.
void NoteModeKept(Walk& walk, const EntryInfo& sourceInfo, TargetFolder& target,
                  const std::string& name) {
    CopyContext& context = walk.context;
    if (!walk.checkModes || context.modesNotKeptReported || !sourceInfo.IsFile())
        return;
    const Result<EntryInfo> copy = Held(context, target).Status(name);
    if (!copy || !copy->IsFile() || (copy->mode & 07777) == (sourceInfo.mode & 07777))
        return;
    context.modesNotKeptReported = true;
    walk::ReportEntry(context, ReportCode::ModesNotKept, target.path / name);
}

// A new copy where the destination lacks the name; the copy never replaces what took the name
// meanwhile.
bool PlaceNewCopy(CopyContext& context, TargetFolder& target, const Path& source, EntryKind kind,
                  const std::string& name) {
    if (!EnsureTarget(context, target))
        return false; // reported with the folder
    if (context.acts.planning()) {
        context.acts(ActKind::Copy, ActReason::New, target.path / name, source);
        context.wrote = true;
        target.AddName(name);
        return true;
    }
    if (const ErrorCode error = Held(context, target).PlaceCopy(source, kind, name); error != 0) {
        if (!walk::NoteChangedWhileCopied(context, source, target.path / name, error) &&
            walk::IsCopyFailure(context, source, error))
            walk::ReportFailure(context, ReportCode::EntryNotCopied, target.path / name, error,
                                source);
        return false;
    }
    context.wrote = true;
    target.AddName(name);
    context.acts(ActKind::Copy, ActReason::New, target.path / name, source);
    return true;
}

// True when a name the destination lacks is taken there in another ASCII case (by an entry
// found, or copied this run, before it), where names fold: reported, and nothing is put there.
bool TakenInAnotherCase(Walk& walk, const TargetFolder& target, const std::string& name,
                        const Path& at) {
    if (!target.checkNames || !target.folded.contains(FoldAscii(name)))
        return false;
    walk::ReportEntry(walk.context, ReportCode::EntryOtherSpelling, at);
    return true;
}

// True when the name found at the destination is the source's own spelling.
bool SameSpelling(Walk& walk, TargetFolder& target, const std::string& name) {
    if (!target.checkNames || target.names.contains(name))
        return true;
    walk::ReportEntry(walk.context, ReportCode::EntryOtherSpelling, target.path / name);
    return false;
}

// An entry the destination lost since the list recorded it, in a run that carries no deletion
// over (only adds, or holds the deletions): bringing it back would undo the user's deletion.
bool HeldBackDeletion(const CopyContext& context, const Path& destination) {
    return context.listed && context.listed->contains(destination.native());
}

constexpr std::int64_t kAheadOfTheClock = 24 * 60 * 60; // seconds

// A survivor of a deletion that could not be carried over this run, or a folder holding one.
bool KeptAway(const CopyContext& context, const Path& source) {
    return context.keepAway && context.keepAway->contains(source.native());
}

// Whether the destination's status read ahead (`ahead`, may be null) shows the source's own
// version there: the one answer a status read ahead may give, since it asks for nothing to be
// done. Any other answer is read again.
bool SameVersionAhead(const Walk& walk, const EntryInfo& sourceInfo,
                      const Result<EntryInfo>* ahead) {
    return ahead && *ahead && !walk.context.acts.planning() && (*ahead)->kind == sourceInfo.kind &&
           CompareVersions(sourceInfo.mtimeNs, sourceInfo.size, walk.sourceGrain, (*ahead)->mtimeNs,
                           (*ahead)->size, walk.destinationGrain) == Newer::Neither;
}

// What a turn saw of the destination, for the notes of its level.
struct TurnSeen {
    // Both sides held the same version, and the turn left them as they were: the destination's
    // status (for a folder: its whole level settled).
    std::optional<EntryInfo> settledAs;
    // The destination held the name as the same kind of entry (for a folder: its whole level
    // matched, with this many files and links).
    bool sameKind = false;
    std::size_t matchedFiles = 0;
};

// `untouched` receives the destination's status when the turn found it and left it as it was.
// `seen`, where given, what the turn saw. `ahead`: the destination's status read ahead, if any.
Turn CopyFileTurn(Walk& walk, const Path& source, const EntryInfo& sourceInfo, TargetFolder& target,
                  const std::string& name, const Path& history, bool twoWay,
                  std::optional<EntryInfo>* untouched = nullptr, TurnSeen* seen = nullptr,
                  const Result<EntryInfo>* ahead = nullptr) {
    CopyContext& context = walk.context;
    const Result<EntryInfo> status = !MayHoldEntries(target) ? Result<EntryInfo>::Error(ENOENT)
                                     : SameVersionAhead(walk, sourceInfo, ahead)
                                         ? *ahead
                                         : StatusIn(context, target, name);
    switch (walk::PresenceOf(status)) {
    case Presence::Unknown:
        walk::ReportEntry(context, ReportCode::EntryStatusUnknown, target.path / name,
                          status.error());
        return Turn::LeftAlone;
    case Presence::Absent:
        if (const Path destination = target.path / name;
            HeldBackDeletion(context, destination) || KeptAway(context, source) ||
            TakenInAnotherCase(walk, target, name, destination))
            return Turn::LeftAlone;
        if (walk.probeDestination && sourceInfo.IsFile()
                ? PlaceProbedCopy(walk, target, source, sourceInfo.kind, name)
                : PlaceNewCopy(context, target, source, sourceInfo.kind, name))
            NoteModeKept(walk, sourceInfo, target, name);
        return Turn::Handled;
    case Presence::Present:
        break;
    }
    if (!SameSpelling(walk, target, name))
        return Turn::LeftAlone;
    if (status->kind != sourceInfo.kind) {
        ReportOtherKind(context, target.path / name);
        return Turn::LeftAlone;
    }
    if (seen)
        seen->sameKind = true;
    if (context.additionsOnly)
        return Turn::Handled;
    const Newer newer = CompareVersions(sourceInfo.mtimeNs, sourceInfo.size, walk.sourceGrain,
                                        status->mtimeNs, status->size, walk.destinationGrain);
    if (newer == Newer::Neither) {
        if (untouched)
            *untouched = *status;
        if (seen)
            seen->settledAs = *status;
        return Turn::Handled;
    }
    const Path destination = target.path / name;
    const std::int64_t sourceSecond = WholeSeconds(sourceInfo.mtimeNs);
    const std::int64_t destinationSecond = WholeSeconds(status->mtimeNs);
    // Two versions of which one is dated far ahead of the clock (a camera with a wrong clock):
    // its date proves nothing, so neither replaces the other. Left out of the list, so that a
    // deletion of either is not carried over but copied back.
    if (twoWay && std::max(sourceSecond, destinationSecond) >
                      WholeSeconds(context.platform.NowNs()) + kAheadOfTheClock) {
        if (untouched) // reported once a run, from the pass that records the list
            walk::ReportEntry(context, ReportCode::EntryDatedAhead, destination);
        return Turn::LeftAlone;
    }
    if (newer == Newer::First) {
        if (walk::ReplaceWithCopy(context, source, destination, history))
            NoteModeKept(walk, sourceInfo, target, name);
        return Turn::Handled;
    }
    // The source's status may have been read some entries ahead of this turn: the side about
    // to be overwritten is read again, and only a source still older takes the copy.
    if (twoWay && newer == Newer::Second) {
        const Result<EntryInfo> now = PlanView(context, source, context.platform.Status(source));
        if (now && now->kind == sourceInfo.kind &&
            CompareVersions(now->mtimeNs, now->size, walk.sourceGrain, status->mtimeNs,
                            status->size, walk.destinationGrain) == Newer::Second) {
            // The source changed: the statuses the walk holds are no longer its own.
            walk::ReplaceWithCopy(context, destination, source, history);
            return Turn::Handled;
        }
    }
    if (untouched)
        *untouched = *status;
    return Turn::Handled;
}

// What a level's notes found of it as a whole (SettledPlaces.h, MatchedPlaces.h).
struct LevelOutcome {
    bool settled = false;
    std::optional<std::size_t> matchedFiles;
};

LevelOutcome CopyLevel(Walk& walk, const Path& source, std::uint64_t sourceDevice,
                       TargetFolder& target, const Path& history);

// `seen`, where given, receives what the turn found of the folder as a whole, when the
// destination held it already. `ahead`: the destination's status read ahead, if any; only a
// folder found there is taken from it, entering it being no act.
Turn CopyFolderTurn(Walk& walk, const Path& source, const EntryInfo& sourceInfo,
                    std::uint64_t sourceDevice, TargetFolder& target, const std::string& name,
                    const Path& history, TurnSeen* seen = nullptr,
                    const Result<EntryInfo>* ahead = nullptr) {
    CopyContext& context = walk.context;
    // A mount point stays out of the walk, and so does every folder the run writes into.
    if (!StepsInto(context.fences, sourceInfo, sourceDevice))
        return Turn::LeftAlone;

    TargetFolder child;
    child.path = target.path / name;
    child.parent = &target;
    child.checkNames = target.checkNames; // a folder made here folds as its parent does
    std::optional<EntryInfo> found;
    if (MayHoldEntries(target)) {
        const Result<EntryInfo> status =
            ahead && *ahead && (*ahead)->IsFolder() && !context.acts.planning()
                ? *ahead
                : StatusIn(context, target, name);
        if (status) {
            found = *status;
            if (!SameSpelling(walk, target, name))
                return Turn::LeftAlone;
            if (status->IsFolder() && !StepsInto(context.fences, *status, target.device))
                return Turn::LeftAlone;
        }
        if (!AdoptTarget(walk, child, status))
            return Turn::LeftAlone;
    }
    if (!child.exists && (HeldBackDeletion(context, child.path) ||
                          TakenInAnotherCase(walk, target, name, child.path)))
        return Turn::LeftAlone;

    const bool existed = child.exists;
    const LevelOutcome level = CopyLevel(walk, source, sourceInfo.device, child, history);
    if (context.cancelled)
        return Turn::LeftAlone;
    if (seen && existed && found) {
        if (level.settled)
            seen->settledAs = *found;
        seen->sameKind = level.matchedFiles.has_value();
        seen->matchedFiles = level.matchedFiles.value_or(0);
    }
    if (!child.exists && KeptAway(context, source))
        return Turn::LeftAlone;
    // The folder follows its contents; a source folder with nothing in it is made here.
    if (!EnsureTarget(context, child)) {
        // Something else took the name meanwhile (the walk did not look, having made the
        // level above itself).
        if (auto taken = context.platform.Status(child.path); taken && !taken->IsFolder())
            walk::ReportEntry(context, ReportCode::EntryOtherKind, child.path);
        return Turn::Handled;
    }
    target.AddName(name);
    return Turn::Handled;
}

// A file or link whose copy was dropped because it changed while read: tried once more when
// its folder's other entries are done, so that a file written for a moment gets a whole copy.
struct Retry {
    Path path;
    std::string name;
    Path history;
};

// One file or link turn, and its list record when the job records one. `seen` and `ahead` as
// for CopyFileTurn.
void FileTurnAndRecord(Walk& walk, const Path& entryPath, const EntryInfo& entry,
                       TargetFolder& target, const Path& entryHistory, std::uint32_t flags,
                       TurnSeen* seen = nullptr, const Result<EntryInfo>* ahead = nullptr) {
    CopyContext& context = walk.context;
    const bool recording = (flags & kJobListRecording) != 0 && context.list;
    if ((flags & kJobWatched) != 0)
        SetJobCurrentItem(context.job, entry.name);
    std::optional<EntryInfo> untouched;
    const Turn turn =
        CopyFileTurn(walk, entryPath, entry, target, entry.name, entryHistory,
                     (flags & kJobOneWay) == 0, recording ? &untouched : nullptr, seen, ahead);
    // An entry that changed on its last try is left out of the list: it is not as recorded.
    if (turn != Turn::Handled || !recording || context.changedWhileCopied)
        return;
    // A destination the turn left as it was is recorded from the status the turn read.
    if (untouched)
        context.list->AppendKnown(target.path / entry.name, entryPath, *untouched, &entry);
    else
        context.list->Append(target.path / entry.name, entryPath);
}

// What a walk learns of one level for the pass after it: the first pass of a two-way run what
// it found settled (SettledPlaces.h), the copy walk of a one-way run what it found matched
// (MatchedPlaces.h).
struct LevelNotes {
    bool settling = false;
    bool matching = false;
    // The level can be settled or matched at all: its destination stood there when the level
    // began and its names could be listed.
    bool open = false;
    // The destination's names and kinds as the level began; each name the source lists is
    // taken out, so that what is left is the destination's own.
    std::unordered_map<std::string, EntryKind> destinationOnly;
    // The settled entries, in walk order: recorded by this pass when all the level's files
    // are settled.
    struct Settled {
        EntryInfo source;
        EntryInfo destination;
    };
    std::vector<Settled> entries;
    std::vector<std::string> wholeFolders; // the names of the settled folders among them
    bool filesSettled = true;
    bool foldersSettled = true;
    // The matched folders, with their files and links; the level's own files and links.
    std::vector<std::pair<std::string, std::size_t>> matchedFolders;
    std::size_t matchedFiles = 0;
    bool matched = true;

    bool any() const { return settling || matching; }
    void Unsettled() { filesSettled = foldersSettled = matched = false; }
};

// Lists the destination's names for the level's notes; a level whose destination is not there
// as it was, or cannot be listed whole, is noted as neither settled nor matched.
void BeginNotes(Walk& walk, TargetFolder& target, LevelNotes& notes) {
    if (!notes.any() || !target.exists || target.made || target.planned)
        return;
    auto reader = walk.context.platform.OpenFolderNames(target.path);
    if (!reader)
        return;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        if ((*reader)->statusError() != 0)
            return; // a name of unknown kind
        notes.destinationOnly.emplace(std::move(entry.name), entry.kind);
    }
    notes.open = (*reader)->error() == 0;
}

// Notes one file or link turn.
void NoteFileTurn(LevelNotes& notes, const EntryInfo& entry, const TurnSeen& seen) {
    if (seen.settledAs)
        notes.entries.push_back({entry, *seen.settledAs});
    else
        notes.filesSettled = false;
    if (seen.sameKind)
        ++notes.matchedFiles;
    else
        notes.matched = false;
}

// Notes one folder turn.
void NoteFolderTurn(LevelNotes& notes, const EntryInfo& entry, Turn turn, const TurnSeen& seen) {
    if (turn == Turn::Handled && seen.settledAs) {
        notes.entries.push_back({entry, *seen.settledAs});
        notes.wholeFolders.push_back(entry.name);
    } else {
        notes.foldersSettled = false;
    }
    if (turn == Turn::Handled && seen.sameKind)
        notes.matchedFolders.emplace_back(entry.name, seen.matchedFiles);
    else
        notes.matched = false;
}

// Ends the level's notes: records the settled entries where all its files are, and keeps what
// the pass after this one will ask about. What the level is as a whole.
LevelOutcome EndNotes(Walk& walk, const Path& source, const TargetFolder& target,
                      LevelNotes& notes) {
    CopyContext& context = walk.context;
    if (!notes.open || context.cancelled)
        return {};
    for (const auto& [name, kind] : notes.destinationOnly) {
        // What the passes after this one pass over anyway: sockets, FIFOs, devices and
        // temporaries.
        if (kind == EntryKind::Other ||
            (kind != EntryKind::Folder && IsRunTemporary(name, context.runIds)))
            continue;
        (kind == EntryKind::Folder ? notes.foldersSettled : notes.filesSettled) = false;
        notes.matched = false;
    }
    const std::string place = PlaceOf(walk, source);
    LevelOutcome outcome;
    if (notes.matching && notes.matched) {
        std::size_t files = notes.matchedFiles;
        for (const auto& [name, count] : notes.matchedFolders)
            files += count;
        outcome.matchedFiles = files;
    } else if (notes.matching) {
        for (const auto& [name, count] : notes.matchedFolders)
            context.matched->NoteMatched(place + "/" + name, count);
    }
    if (!notes.settling)
        return outcome;
    SettledPlaces& settled = *context.settled;
    if (notes.filesSettled && settled.list()) {
        const std::string sourceFolder = source == "/" ? std::string() : source.native();
        const std::string targetFolder = target.path == "/" ? std::string() : target.path.native();
        for (const LevelNotes::Settled& e : notes.entries)
            settled.list()->AppendKnownTexts(sourceFolder + "/" + e.source.name,
                                             targetFolder + "/" + e.source.name, e.source,
                                             &e.destination);
    }
    outcome.settled = notes.filesSettled && notes.foldersSettled;
    if (outcome.settled)
        return outcome;
    for (const std::string& name : notes.wholeFolders)
        settled.NoteWholeFolder(place + "/" + name);
    if (notes.filesSettled)
        settled.NoteFiles(place);
    return outcome;
}

LevelOutcome CopyLevel(Walk& walk, const Path& source, std::uint64_t sourceDevice,
                       TargetFolder& target, const Path& history) {
    CopyContext& context = walk.context;
    auto reader = walk.feed->Open(source);
    if (!reader)
        return {};
    LevelNotes notes;
    notes.settling = Noting(context);
    notes.matching = Matching(context);
    BeginNotes(walk, target, notes);
    // The second pass: what the first found settled here is neither read nor recorded again.
    const std::string place = PassingOver(context) ? PlaceOf(walk, source) : std::string();
    const bool filesPassedOver = PassingOver(context) && context.settled->Files(place);
    std::vector<Retry> retries;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        std::uint32_t flags = 0;
        if (!walk::BeginTurn(context, flags))
            return {};
        if (notes.any())
            notes.destinationOnly.erase(entry.name);
        const Path entryPath = source / entry.name;
        if (ErrorCode error = (*reader)->statusError(); error != 0) {
            if (!IsNotFound(error))
                walk::ReportEntry(context, ReportCode::EntryStatusUnknown, entryPath, error);
            notes.Unsettled();
            continue;
        }
        // A copy under way, or one a killed run left for the sweep; never a name alone.
        if (!entry.IsFolder() && IsRunTemporary(entry.name, context.runIds)) {
            notes.Unsettled();
            continue;
        }
        if (filesPassedOver && !entry.IsFolder())
            continue;
        if (PassingOver(context) && entry.IsFolder() &&
            context.settled->WholeFolder(place + "/" + entry.name)) {
            // Its contents were recorded by the first pass; the folder itself too, unless the
            // files beside it were not settled.
            if (!filesPassedOver && (flags & kJobListRecording) != 0 && context.list)
                context.list->Append(target.path / entry.name, entryPath);
            continue;
        }
        if (context.acts.planning()) {
            // As an earlier pass of the plan would have left it.
            auto seen = PlanView(context, entryPath, Result<EntryInfo>(entry));
            if (!seen)
                continue;
            entry = *seen;
        }
        const Path entryHistory = history.empty() ? Path() : history / entry.name;
        TurnSeen seen;
        if (entry.IsFile() || entry.IsSymlink()) {
            context.changedWhileCopied = false;
            FileTurnAndRecord(walk, entryPath, entry, target, entryHistory, flags,
                              notes.any() ? &seen : nullptr, (*reader)->destination());
            if (context.changedWhileCopied) {
                retries.push_back(Retry{entryPath, entry.name, entryHistory});
                notes.Unsettled();
            }
            context.changedWhileCopied = false;
            NoteFileTurn(notes, entry, seen);
            continue;
        }
        if (!entry.IsFolder()) {
            notes.Unsettled();
            continue; // sockets, FIFOs and devices are not copied
        }
        const Turn turn =
            CopyFolderTurn(walk, entryPath, entry, sourceDevice, target, entry.name, entryHistory,
                           notes.any() ? &seen : nullptr, (*reader)->destination());
        if (turn == Turn::Handled && (flags & kJobListRecording) != 0 && context.list)
            context.list->Append(target.path / entry.name, entryPath);
        NoteFolderTurn(notes, entry, turn, seen);
    }
    for (const Retry& retry : retries) {
        std::uint32_t flags = 0;
        if (!walk::BeginTurn(context, flags))
            return {};
        // Read afresh: the turn compares the version there is now.
        const Result<EntryInfo> now = context.platform.Status(retry.path);
        if (!now || (!now->IsFile() && !now->IsSymlink()))
            continue;
        EntryInfo fresh = *now;
        fresh.name = retry.name;
        context.lastTry = true;
        FileTurnAndRecord(walk, retry.path, fresh, target, retry.history, flags);
        context.lastTry = false;
        context.changedWhileCopied = false;
    }
    if (!notes.any())
        return {};
    return EndNotes(walk, source, target, notes);
}

// What the walk from `source` into `destination` needs to know of their filesystems.
Walk MakeWalk(CopyContext& context, const Path& source, const Path& destination) {
    Platform& platform = context.platform;
    Walk walk{.context = context, .sourceRoot = source};
    walk.caseRule = CaseRuleAt(platform, destination);
    walk.sourceGrain = GrainAt(platform, source);
    walk.destinationGrain = GrainAt(platform, destination);
    walk.probeDestination = NeedsGrainProbe(platform, destination);
    walk.checkModes = walk.caseRule == CaseRule::Folds || walk.caseRule == CaseRule::Unknown;
    return walk;
}

// Whether a destination folder the walk is to make folds case: as the folder it is made in
// does, where the filesystem marks folders; else as its filesystem's rule says, unknown
// filesystems folding.
bool FoldsBeforeMade(Walk& walk, const Path& folder) {
    if (walk.caseRule != CaseRule::FoldsMarked)
        return walk.caseRule != CaseRule::NeverFolds;
    // The attribute passes to each folder made in a marked one: the nearest folder standing
    // above tells.
    Platform& platform = walk.context.platform;
    Path parent = folder.has_relative_path() ? folder.parent_path() : folder;
    while (parent.has_relative_path() && !platform.Status(parent))
        parent = parent.parent_path();
    auto held = platform.HoldFolder(parent);
    const std::optional<bool> folds = FoldsByRule(walk.caseRule, *held);
    return folds.value_or(true);
}

// Normalised form of a path the caller gave; an empty history stays empty (none).
std::optional<Path> Given(const Path& path) {
    return NormalizePath(path.native());
}

} // namespace

void CopyTree(CopyContext& context, const Path& source, const Path& destination,
              const Path& history) {
    auto from = Given(source);
    auto to = Given(destination);
    std::optional<Path> keep = history.empty() ? std::optional<Path>(Path()) : Given(history);
    if (!from || !to || !keep)
        return;
    // The first pass found the whole pair settled: nothing here to read again.
    if (PassingOver(context) && context.settled->WholeFolder(std::string()))
        return;
    auto sourceInfo = context.platform.Status(*from);
    if (!sourceInfo || !sourceInfo->IsFolder())
        return;

    Walk walk = MakeWalk(context, *from, *to);
    TargetFolder target;
    target.path = *to;
    target.checkNames = FoldsBeforeMade(walk, *to);
    if (!AdoptTarget(walk, target, context.platform.Status(*to)))
        return;
    // The destination's statuses are read ahead where it stands, except for a plan, which
    // sees them as its earlier acts would have left them.
    std::optional<FeedDestination> counterparts;
    if (target.exists && !context.acts.planning())
        counterparts = FeedDestination{*to, target.device};
    SourceFeed feed(context.platform, *from, sourceInfo->device, context.fences,
                    PassingOver(context) ? context.settled : nullptr, counterparts);
    walk.feed = &feed;
    const LevelOutcome outcome = CopyLevel(walk, *from, sourceInfo->device, target, *keep);
    if (outcome.settled)
        context.settled->NoteWholeFolder(std::string());
    if (outcome.matchedFiles)
        context.matched->NoteMatched(std::string(), *outcome.matchedFiles);
}

void CopyFileEntry(CopyContext& context, const Path& source, const Path& destination,
                   const Path& history, bool twoWay) {
    auto from = Given(source);
    auto to = Given(destination);
    std::optional<Path> keep = history.empty() ? std::optional<Path>(Path()) : Given(history);
    if (!from || !to || !keep || *to == "/")
        return;
    Platform& platform = context.platform;
    const Result<EntryInfo> sourceInfo = platform.Status(*from);
    Walk walk = MakeWalk(context, from->parent_path(), to->parent_path());
    TargetFolder target;
    target.path = to->parent_path();
    target.checkNames = FoldsBeforeMade(walk, target.path);
    if (!AdoptTarget(walk, target, platform.Status(target.path)))
        return;
    const std::string name = to->filename().native();

    switch (walk::PresenceOf(sourceInfo)) {
    case Presence::Unknown:
        walk::ReportEntry(context, ReportCode::EntryStatusUnknown, *from, sourceInfo.error());
        return;
    case Presence::Absent: {
        // Two-way: a missing source side receives the destination's entry.
        if (!twoWay || !target.exists)
            return;
        auto destinationInfo = platform.Status(*to);
        if (destinationInfo && (destinationInfo->IsFile() || destinationInfo->IsSymlink()) &&
            SameSpelling(walk, target, name) &&
            (context.acts.planning() || CreateDirectoryChain(platform, from->parent_path())))
            walk::PlaceCopy(context, *to, destinationInfo->kind, *from);
        return;
    }
    case Presence::Present:
        break;
    }
    if (!sourceInfo->IsFile() && !sourceInfo->IsSymlink())
        return;
    context.changedWhileCopied = false;
    CopyFileTurn(walk, *from, *sourceInfo, target, name, *keep, twoWay);
    if (!context.changedWhileCopied)
        return;
    // Changed while it was read: once more with its new status, then it waits for a later run.
    context.changedWhileCopied = false;
    const Result<EntryInfo> now = platform.Status(*from);
    if (!now || (!now->IsFile() && !now->IsSymlink()))
        return;
    context.lastTry = true;
    CopyFileTurn(walk, *from, *now, target, name, *keep, twoWay);
    context.lastTry = false;
}

} // namespace orv
