#include "twins/TwinPairs.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "records/RecordFiles.h"
#include "sync/CopyEngine.h"
#include "sync/FolderIdentity.h"
#include "sync/HoldStore.h"
#include "sync/RunSupport.h"
#include "sync/WalkSupport.h"
#include "twins/ListFile.h"
#include "twins/PropagateDeletions.h"

#include <algorithm>

namespace orv {

namespace {

// Why a pair is skipped: a report still without its feature and subject.
using Problem = std::optional<Report>;

Problem Found(ReportCode code, const Path& path, std::string detail = {}, ErrorCode error = 0) {
    return Report{.code = code, .path = path.native(), .detail = std::move(detail), .error = error};
}

void ReportPair(const TwinStep& state, const std::string& name, Report problem) {
    problem.feature = ReportFeature::Twin;
    problem.subject = name;
    state.events.Report(problem);
}

// The folder of one side, normalised and on its recorded volume; nothing when the pair is to
// be skipped (reported unless the text is empty).
std::optional<Path> SideFolder(const TwinStep& state, const std::string& name,
                               const TwinSide& side) {
    if (side.folderText.empty())
        return std::nullopt;
    auto folder = ResolveConfiguredFolder(state.platform, side.folderText);
    if (!folder) {
        ReportPair(state, name, *Found(ReportCode::PairFolderNotAbsolute, side.folderText));
        return std::nullopt;
    }
    if (state.volumeCheck && !CheckVolumeName(state.platform, side.volumeName, *folder)) {
        ReportPair(state, name, *Found(ReportCode::PairVolumeMismatch, *folder, side.volumeName));
        return std::nullopt;
    }
    return folder;
}

bool Overlap(Platform& platform, const Path& a, const Path& b) {
    return IsSameOrInsideFolder(platform, a, b) || IsSameOrInsideFolder(platform, b, a);
}

// Why the pair's folders may not be used together with the folders a run writes, or with the
// folders another feature removes entries from, or nothing.
Problem NestingProblem(const TwinStep& state, const Path& elder, const Path& younger) {
    Platform& platform = state.platform;
    if (Overlap(platform, elder, younger))
        return Found(ReportCode::PairFoldersOverlap, elder, younger.native());
    const struct {
        Path folder;
        ReportCode code;
    } written[] = {{ResolveConfiguredFolder(platform, state.twin.folder).value_or(Path()),
                    ReportCode::PairInsideHistoryFolder},
                   {DataFolderOf(platform), ReportCode::PairInsideListFolder}};
    for (const auto& [folder, code] : written) {
        if (folder.empty() || folder == "/")
            continue;
        for (const Path& side : {elder, younger})
            if (IsSameOrInsideFolder(platform, side, folder))
                return Found(code, side, folder.native());
    }
    // The Mirror removal and the Forgets deletion would act on Twin data inside their folders,
    // and the next Twin run would carry what they removed over to the other side. A pair that
    // holds one of them is fine: its walks step around it.
    for (const OwnedFolder& remover : state.Guards().removers) {
        if (remover.folder.empty() || remover.folder == "/")
            continue;
        for (const Path& side : {elder, younger})
            if (IsSameOrInsideFolder(platform, side, remover.folder))
                return Found(remover.owner == ReportFeature::Forgets
                                 ? ReportCode::PairInsideForgetsFolder
                                 : ReportCode::PairInsideMirrorFolder,
                             side, remover.folder.native());
    }
    return std::nullopt;
}

// With a list file, a folder that is missing or unreadable is an absent folder, not a folder
// whose entries were all deleted. A folder emptied by a drive not mounted is found elsewhere
// than at the last run (its mount point differs) and waits as moved; one emptied otherwise
// (another drive mounted in its place, the user) is held by the deletion guard.
Problem ListedFolderProblem(Platform& platform, const Path& folder) {
    auto info = platform.Status(folder);
    if (!info)
        return IsNotFound(info.error())
                   ? Found(ReportCode::PairFolderMissing, folder)
                   : Found(ReportCode::PairFolderUnreadable, folder, {}, info.error());
    if (!info->IsFolder())
        return Found(ReportCode::PairFolderNotAFolder, folder);
    return std::nullopt;
}

// Whether a missing history folder may be made: on the drive whose volume name the settings
// record for it, or, with none recorded, on the home folder's filesystem. A history drive that
// is not mounted leaves an empty mount folder on another filesystem; a history folder made in
// it would be hidden once the drive comes.
ErrorCode MayMakeHistoryFolder(const TwinStep& state, const Path& folder) {
    Platform& platform = state.platform;
    auto volume = platform.QueryVolume(folder);
    if (!volume)
        return volume.error();
    if (!state.twin.volumeName.empty())
        return volume->label == state.twin.volumeName ? 0 : ENODEV;
    const Path home = platform.GetSpecialFolder(SpecialFolder::Home);
    auto homeVolume = home.empty() ? Result<VolumeInfo>::Error(ENOENT) : platform.QueryVolume(home);
    if (!homeVolume)
        return homeVolume.error();
    return homeVolume->device == volume->device ? 0 : ENODEV;
}

// Where the pair's displaced files go this run. With history off: nowhere, they are replaced
// or deleted as the user chose. With history on, a history folder that cannot be used makes
// the pair run additions only: nothing may be displaced without its copy being kept.
struct HistoryChoice {
    Path path;
    bool unavailable = false;
    ErrorCode error = 0;
};

HistoryChoice HistoryPath(const TwinStep& state, const Path& elder) {
    const TwinSettings& twin = state.twin;
    if (!twin.historyOn)
        return {};
    auto unavailable = [](ErrorCode error) { return HistoryChoice{{}, true, error}; };
    auto folder = ResolveConfiguredFolder(state.platform, twin.folder);
    if (!folder)
        return unavailable(twin.folder.empty() ? 0 : EINVAL);
    if (state.volumeCheck && !CheckVolumeName(state.platform, twin.volumeName, *folder))
        return unavailable(ENODEV);
    const std::string generation = twin.historyPrefix + twin.runStamp;
    const std::string leaf = GetPathLeaf(elder.native());
    if (!IsSingleName(generation) || !IsSingleName(leaf))
        return unavailable(EINVAL);
    auto status = state.platform.Status(*folder);
    if (!status && IsNotFound(status.error())) {
        if (ErrorCode refused = MayMakeHistoryFolder(state, *folder); refused != 0)
            return unavailable(refused);
        if (state.Planning())
            return HistoryChoice{*folder / generation / leaf}; // made when first used
        if (ErrorCode error = MakeFolderChain(state.platform, *folder); error != 0)
            return unavailable(error);
    }
    if (ErrorCode error = ProbeKeepingRoot(state.platform, *folder); error != 0)
        return unavailable(error);
    return HistoryChoice{*folder / generation / leaf};
}

// Whether both folders are where the pair's last run found them. A folder found elsewhere
// holds the pair (nothing goes in or out) until the user confirms it; confirming starts the
// pair afresh there: its list is dropped, so the next copy run makes a union and deletes
// nothing. The places are recorded as they are found.
bool SidesInPlace(const TwinStep& state, const TwinPair& pair) {
    Platform& platform = state.platform;
    const Path* sides[2] = {&pair.elder, &pair.younger};
    const char marks[2] = {'E', 'Y'};
    std::optional<FolderIdentity> now[2];
    const Path* moved = nullptr;
    // Without a list nothing of the old folders can be carried over: only recorded afresh.
    const bool listed = static_cast<bool>(platform.Status(pair.listFile));
    // Where a side was is not known when the record of places cannot be read, nor after that
    // while the hold it led to stands: such a side is taken for moved, as a new folder would
    // be, and receives nothing until the user confirms it.
    const bool movedHoldStands = std::ranges::any_of(LoadHolds(platform), [&](const Hold& hold) {
        return hold.feature == ReportFeature::Twin && hold.key == pair.name &&
               !hold.movedFrom.empty();
    });
    FolderIdentity before;
    for (int i = 0; i < 2; ++i) {
        now[i] = IdentityOf(platform, *sides[i]);
        if (!now[i])
            continue;
        auto stored = ReadFolderIdentity(platform, ReportFeature::Twin, pair.name, marks[i]);
        if (!listed || moved)
            continue;
        if (!stored || (!*stored && movedHoldStands)) {
            moved = sides[i];
            before = FolderIdentity{.path = sides[i]->native(), .filesystem = {}};
        } else if (*stored && HasMoved(**stored, *now[i])) {
            moved = sides[i];
            before = **stored;
        }
    }
    if (moved) {
        std::optional<Hold> earlier;
        for (Hold& hold : LoadHolds(platform))
            if (hold.feature == ReportFeature::Twin && hold.key == pair.name)
                earlier = std::move(hold);
        const RecordedAnswer recorded =
            ReadHoldAnswer(platform, ReportFeature::Twin, pair.name, earlier ? &*earlier : nullptr);
        const bool confirmed = earlier && !earlier->movedFrom.empty() &&
                               recorded.answer.decision == HoldDecision::Confirm;
        if (recorded.voided) {
            RemoveHoldDecision(platform, ReportFeature::Twin, pair.name);
            ReportPair(state, pair.name,
                       Report{.code = ReportCode::HoldAnswerVoid,
                              .path = pair.elder.native(),
                              .detail = recorded.voidedWord});
        }
        if (confirmed)
            RemoveHoldDecision(platform, ReportFeature::Twin, pair.name);
        if (confirmed && IsEmptyStandIn(platform, *moved)) {
            ReportPair(state, pair.name, *Found(ReportCode::PairSideMovedEmpty, *moved));
            return false;
        }
        if (!confirmed) {
            StoreHold(platform, ReportFeature::Twin, pair.name,
                      Hold{.feature = ReportFeature::Twin,
                           .key = pair.name,
                           .first = pair.elder.native(),
                           .second = pair.younger.native(),
                           .sinceNs = earlier ? earlier->sinceNs : platform.NowNs(),
                           .entries = {},
                           .movedFrom = before.path});
            ReportPair(state, pair.name, *Found(ReportCode::PairSideMoved, *moved, before.path));
            return false;
        }
        platform.RemoveFile(pair.listFile);
        platform.RemoveFile(ChangeTimesFileOf(pair.listFile));
        platform.RemoveFile(ListNamesFileOf(pair.listFile));
        StoreHold(platform, ReportFeature::Twin, pair.name, std::nullopt);
        ReportPair(state, pair.name, *Found(ReportCode::HoldCleared, *moved));
    } else {
        // Back where it was (the drive mounted again): the hold has no cause left.
        for (const Hold& hold : LoadHolds(platform))
            if (hold.feature == ReportFeature::Twin && hold.key == pair.name &&
                !hold.movedFrom.empty()) {
                StoreHold(platform, ReportFeature::Twin, pair.name, std::nullopt);
                ReportPair(state, pair.name, *Found(ReportCode::HoldCleared, pair.elder));
            }
    }
    for (int i = 0; i < 2; ++i)
        if (now[i])
            StoreFolderIdentity(platform, ReportFeature::Twin, pair.name, marks[i], *now[i]);
    return true;
}

} // namespace

TwinListSurvey SurveyTwinList(Platform& platform, const Path& listFile, const Path& elder,
                              const Path& younger, const ListRoots& roots) {
    TwinListSurvey survey;
    if (listFile.empty())
        return survey;
    auto status = platform.Status(listFile);
    if (!status) {
        if (!IsNotFound(status.error()))
            survey.state = TwinListState::Unreadable;
        return survey;
    }
    auto reader = ListReader::Open(platform, listFile, roots);
    if (!reader) {
        survey.state = TwinListState::Unreadable;
        return survey;
    }
    if (reader->elderRoot() != elder.native() || reader->youngerRoot() != younger.native())
        return survey;
    survey.state = TwinListState::NoEntries;
    ListRecord record;
    while (reader->Next(record)) {
        if (RecordPlace(record, elder, younger)) {
            survey.state = TwinListState::HasEntries;
            break;
        }
    }
    return survey;
}

std::optional<TwinPair> PrepareTwinPair(const TwinStep& state, const std::string& name,
                                        const TwinSide& elderSide, const TwinSide& youngerSide) {
    Platform& platform = state.platform;
    // One report for the pair at most: the younger side is not looked at when the elder fails.
    auto elder = SideFolder(state, name, elderSide);
    if (!elder)
        return std::nullopt;
    auto younger = SideFolder(state, name, youngerSide);
    if (!younger)
        return std::nullopt;
    // A pair of the root folder holds every other folder, and its history leaf would be empty.
    if (*elder == "/" || *younger == "/") {
        ReportPair(state, name, *Found(ReportCode::PairFolderIsRoot, Path("/")));
        return std::nullopt;
    }
    if (Problem problem = NestingProblem(state, *elder, *younger)) {
        ReportPair(state, name, *problem);
        return std::nullopt;
    }

    TwinPair pair;
    pair.name = name;
    pair.elder = *elder;
    pair.younger = *younger;
    pair.recordedElder = NormalizePath(elderSide.folderText).value_or(*elder);
    pair.recordedYounger = NormalizePath(youngerSide.folderText).value_or(*younger);
    pair.listFile = GetListFilePath(platform, name);
    if (!SidesInPlace(state, pair))
        return std::nullopt;
    const TwinListSurvey survey = SurveyTwinList(
        platform, pair.listFile, pair.elder, pair.younger,
        ListRoots{pair.recordedElder, pair.recordedYounger, pair.elder, pair.younger});
    switch (survey.state) {
    case TwinListState::Unreadable:
        ReportPair(state, name, *Found(ReportCode::PairListUnreadable, pair.listFile));
        return std::nullopt;
    case TwinListState::None:
        // A pair that has no list yet may have its folders made; nothing can be lost. A plan
        // tells it, and its copy run then fills the folder that would be made.
        for (const Path& folder : {pair.elder, pair.younger}) {
            const bool absent = walk::PresenceOf(platform.Status(folder)) == walk::Presence::Absent;
            if (absent && state.Planning()) {
                state.acts->MarkMade(folder);
            } else if (ErrorCode error = MakeFolderChain(platform, folder); error != 0) {
                ReportPair(state, name,
                           *Found(ReportCode::PairFolderNotCreated, folder, {}, error));
                return std::nullopt;
            }
            if (absent)
                ActTap{state.acts, ReportFeature::Twin, name}(ActKind::MakeFolder, ActReason::New,
                                                              folder);
        }
        break;
    case TwinListState::NoEntries:
    case TwinListState::HasEntries:
        for (const Path& folder : {pair.elder, pair.younger}) {
            if (Problem problem = ListedFolderProblem(platform, folder)) {
                ReportPair(state, name, *problem);
                return std::nullopt;
            }
        }
        break;
    }
    const HistoryChoice history = HistoryPath(state, pair.elder);
    pair.history = history.path;
    pair.additionsOnly = history.unavailable;
    if (history.unavailable) {
        const Path shown =
            ResolveConfiguredFolder(platform, state.twin.folder).value_or(Path(state.twin.folder));
        ReportPair(state, name,
                   *Found(ReportCode::PairHistoryUnavailable, shown, {}, history.error));
    }
    auto elderInfo = platform.Status(pair.elder);
    auto youngerInfo = platform.Status(pair.younger);
    if (elderInfo && youngerInfo)
        pair.folderIds = TwinFolderIds{{elderInfo->device, elderInfo->inode},
                                       {youngerInfo->device, youngerInfo->inode}};
    return pair;
}

} // namespace orv
