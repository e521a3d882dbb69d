#include "twins/PropagateDeletions.h"

#include "filesvc/PathUtil.h"
#include "sync/TimeGranularity.h"
#include "sync/WalkSupport.h"
#include "twins/ListFile.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace orv {

namespace {

using walk::Presence;

// A deletion carried over is spread out in time, so that a large one does not flood the disk.
constexpr std::chrono::milliseconds kPauseAfterMissing{10};

// The folder at `path` by identity, or nothing when it is not a folder now.
std::optional<FolderId> FolderAt(Platform& platform, const Path& path) {
    auto info = platform.Status(path);
    if (!info || !info->IsFolder())
        return std::nullopt;
    return FolderId{info->device, info->inode};
}

// The two folders as the pass found them at its start. A record that reads "no such file" on
// one side proves a deletion only while that side's folder is still the one the pass began
// with: an unplugged drive, or another one mounted in its place, loses every entry at once.
struct PairRoots {
    Path elder;
    Path younger;
    FolderId elderId;
    FolderId youngerId;
    TimeGrain elderGrain;
    TimeGrain youngerGrain;

    bool StillInPlace(Platform& platform) const {
        return FolderAt(platform, elder) == elderId && FolderAt(platform, younger) == youngerId;
    }
};

enum class Pass : std::uint8_t { GoOn, Stop };

// Which names the folders of the pair hold, from their listings, so that a record whose two
// sides are both there costs no status read. The records of one folder come together, with its
// sub-folders' in between, so a handful of listings serve the whole list. A name a listing
// lacks, and every name of a folder that cannot be listed, is looked up by path: an absence
// is always confirmed before it counts.
class PresenceByListing {
public:
    explicit PresenceByListing(Platform& platform) : platform_(platform) {}

    // `path` absolute and normal, as a list's records are.
    Presence Of(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const Listing& listing = ListingOf(slash == 0 ? std::string("/") : path.substr(0, slash));
        if (listing.listed && listing.names.contains(path.substr(slash + 1)))
            return Presence::Present;
        return walk::PresenceOf(platform_.Status(Path(path)));
    }

private:
    struct Listing {
        bool listed = false;
        std::unordered_set<std::string> names;
    };

    // Enough for the folders along one branch of a deep tree.
    static constexpr std::size_t kKeptListings = 64;

    const Listing& ListingOf(const std::string& folder) {
        if (auto found = listings_.find(folder); found != listings_.end())
            return found->second;
        if (listings_.size() >= kKeptListings)
            listings_.clear();
        Listing& listing = listings_[folder];
        auto reader = platform_.OpenFolderNames(Path(folder));
        if (!reader)
            return listing;
        EntryInfo entry;
        while ((*reader)->Next(entry))
            if (!IsNotFound((*reader)->statusError()))
                listing.names.insert(std::move(entry.name));
        listing.listed = (*reader)->error() == 0;
        if (!listing.listed)
            listing.names.clear();
        return listing;
    }

    Platform& platform_;
    std::unordered_map<std::string, Listing> listings_;
};

enum class Match : std::uint8_t { AsRecorded, Differs, ChangedInPlace };

// Whether the survivor is exactly what the list recorded: its size and last-write second, and,
// where the last run kept it, its status-change time too (an edit that kept the size and the
// second, a chmod, a new hard link all move it).
// The list keeps the elder side's second: a younger survivor on FAT, or one copied from FAT,
// may stand one FAT step from it, and is then as recorded too.
bool SameSecond(const CopyContext& context, const PairRoots& roots, const EntryInfo& survivor,
                const ListRecord& record, bool elderSurvives) {
    const auto matches = [&](std::int64_t second) {
        const std::string stamp = FormatLocalTime("%Y%m%d%H%M%S", second, context.utcOffset);
        return !stamp.empty() && stamp == record.timeStamp;
    };
    if (matches(WholeSeconds(survivor.mtimeNs)))
        return true;
    if (elderSurvives)
        return false;
    const std::int64_t step = std::max(roots.elderGrain.stepNs, roots.youngerGrain.stepNs);
    const auto rounded = RoundedRecordSeconds(survivor.mtimeNs, roots.youngerGrain.rounds,
                                              roots.elderGrain.rounds, step);
    return std::any_of(rounded.begin(), rounded.end(), matches);
}

Match Compare(const CopyContext& context, const PairRoots& roots, const EntryInfo& survivor,
              const ListRecord& record, const KeptChangeTimes& kept, bool elderSurvives) {
    if (record.timeStamp == kFolderMark || record.size < 0)
        return Match::Differs;
    if (static_cast<std::uint64_t>(record.size) != survivor.size)
        return Match::Differs;
    if (!SameSecond(context, roots, survivor, record, elderSurvives))
        return Match::Differs;
    // Times that could not all be read are not the whole truth about any survivor: each one is
    // kept, and the copy run brings it back.
    if (kept.error() != 0)
        return Match::ChangedInPlace;
    const auto times = kept.Find(record.elderPath);
    if (!times)
        return Match::AsRecorded; // nothing kept (a list from before they were): as it was judged
    const std::int64_t keptNs = elderSurvives ? times->elderNs : times->youngerNs;
    return keptNs == survivor.ctimeNs ? Match::AsRecorded : Match::ChangedInPlace;
}

// A deletion the pass would carry over: the record, and which side still holds the entry.
struct CarryOver {
    ListRecord record;
    std::string relative;
    bool elderSurvives = false;
    bool folder = false;

    HeldEntry Held() const {
        return HeldEntry{elderSurvives ? HeldSide::Younger : HeldSide::Elder, relative};
    }
};

bool IsTopLevel(const std::string& relative) {
    return relative.find('/', 1) == std::string::npos;
}

// A survivor that is as recorded by its size and last-write second, to be judged by its change
// time once the list is read (the change times are read for such survivors only).
struct Survivor {
    CarryOver carryOver;
    EntryInfo info;
};

// What the collecting pass found: the would-be carry-overs and the sizes the guard weighs them
// against.
struct Survey {
    std::vector<Survivor> survivors; // files and links, in list order
    std::vector<CarryOver> files;    // the survivors that are as recorded
    std::vector<CarryOver> folders;
    std::size_t entries = 0;         // the file and link records of the pair
    std::size_t topLevelFolders = 0; // recorded directly below the pair's folders
    std::size_t topLevelFiles = 0;
};

// Whether one side would lose every recorded top-level folder and all but two recorded
// top-level files, and that loss is at least three entries or holds a folder: a side emptied
// but for a stray ".directory" a file manager wrote into it looks like that.
bool LosesItsTopLevel(const Survey& survey, const std::vector<const CarryOver*>& chosen,
                      HeldSide side) {
    std::size_t folders = 0;
    std::size_t files = 0;
    for (const CarryOver* c : chosen)
        if (c->Held().side == side && IsTopLevel(c->relative))
            ++(c->folder ? folders : files);
    if (folders + files == 0 || folders < survey.topLevelFolders ||
        files + 2 < survey.topLevelFiles)
        return false;
    return folders + files >= 3 || folders > 0;
}

// The presence of a record's side. A path below a file (ENOTDIR: a folder became a file) says
// nothing about the entry: the kind conflict is the user's to resolve, never a deletion.
Presence SidePresence(PresenceByListing& presence, Platform& platform, const std::string& path) {
    Presence found = presence.Of(path);
    if (found == Presence::Absent) {
        const auto status = platform.Status(Path(path));
        if (!status && status.error() == ENOTDIR)
            return Presence::Unknown;
    }
    return found;
}

Pass Collect(CopyContext& context, const PairRoots& roots, PresenceByListing& presence,
             const ListRecord& record, const std::string& relative, Survey& survey) {
    Platform& platform = context.platform;
    const bool folderRecord = record.timeStamp == kFolderMark;
    if (!folderRecord)
        ++survey.entries;
    if (IsTopLevel(relative))
        ++(folderRecord ? survey.topLevelFolders : survey.topLevelFiles);
    const Presence elder = SidePresence(presence, platform, record.elderPath);
    const Presence younger = SidePresence(presence, platform, record.youngerPath);
    if (elder == Presence::Unknown || younger == Presence::Unknown || elder == younger)
        return Pass::GoOn; // both there, both gone, or one side unseen: nothing to carry over
    if (!roots.StillInPlace(platform))
        return Pass::Stop;
    const bool elderSurvives = elder == Presence::Present;
    const Result<EntryInfo> info =
        platform.Status(Path(elderSurvives ? record.elderPath : record.youngerPath));
    if (!info)
        return Pass::GoOn; // gone meanwhile, or unreadable: nothing is decided from it
    if (info->IsFolder()) {
        if (folderRecord && record.size == 0)
            survey.folders.push_back(CarryOver{record, relative, elderSurvives, true});
    } else if ((info->IsFile() || info->IsSymlink()) &&
               Compare(context, roots, *info, record, KeptChangeTimes(), elderSurvives) ==
                   Match::AsRecorded) {
        survey.survivors.push_back(
            Survivor{CarryOver{record, relative, elderSurvives, false}, *info});
    }
    return Pass::GoOn;
}

// Judges the survivors by their change times too, now that the list is read.
void JudgeSurvivors(CopyContext& context, const PairRoots& roots, const KeptChangeTimes& kept,
                    Survey& survey) {
    for (const Survivor& s : survey.survivors) {
        const CarryOver& c = s.carryOver;
        switch (Compare(context, roots, s.info, c.record, kept, c.elderSurvives)) {
        case Match::AsRecorded:
            survey.files.push_back(c);
            break;
        case Match::ChangedInPlace:
            // The copy run brings it back to the side that lost it.
            walk::ReportEntry(context, ReportCode::SurvivorChanged,
                              Path(c.elderSurvives ? c.record.elderPath : c.record.youngerPath));
            break;
        case Match::Differs:
            break;
        }
    }
    survey.survivors.clear();
}

// Carries one deletion over, after looking once more: the lost side still lacks the entry,
// the survivor is still as recorded, and both folders are still the pair's.
Pass CarryOverOne(CopyContext& context, const PairRoots& roots, const CarryOver& c,
                  const Path& history, const KeptChangeTimes& kept) {
    std::uint32_t flags = 0;
    if (!walk::BeginTurn(context, flags))
        return Pass::Stop;
    Platform& platform = context.platform;
    if (!roots.StillInPlace(platform))
        return Pass::Stop;
    const Path survivor(c.elderSurvives ? c.record.elderPath : c.record.youngerPath);
    const Path lost(c.elderSurvives ? c.record.youngerPath : c.record.elderPath);
    if (walk::PresenceOf(platform.Status(lost)) != Presence::Absent)
        return Pass::GoOn;
    const Result<EntryInfo> info = platform.Status(survivor);
    if (!info)
        return Pass::GoOn;
    if (c.folder) {
        // Its recorded contents went before it; it goes only when they all went.
        if (!info->IsFolder())
            return Pass::GoOn;
        if (context.acts.planning()) {
            if (!context.acts.run->WouldBeEmpty(platform, survivor))
                return Pass::GoOn;
            context.acts.run->MarkGone(survivor);
        } else if (platform.RemoveFolder(survivor) != 0) {
            return Pass::GoOn;
        }
        context.wrote = true;
        context.acts(ActKind::RemoveFolder, ActReason::EmptiedFolder, survivor);
        return Pass::GoOn;
    }
    if ((info->IsFile() || info->IsSymlink()) &&
        Compare(context, roots, *info, c.record, kept, c.elderSurvives) == Match::AsRecorded) {
        if ((flags & kJobWatched) != 0)
            SetJobCurrentItem(context.job, survivor.filename().native());
        walk::Displace(context, survivor,
                       history.empty() ? Path() : Path(history.native() + c.relative),
                       ActReason::DeletedOtherSide);
        if (!context.acts.planning())
            std::this_thread::sleep_for(kPauseAfterMissing);
    }
    return Pass::GoOn;
}

// A list, or its change times, that is there but cannot be read whole calls the pair off for
// this run: taken for no list, it would let the copy run bring back every deletion since the
// last one.
void ReportListUnreadable(CopyContext& context, const Path& file, ErrorCode error,
                          std::size_t damagedLine) {
    if (!context.report)
        return;
    const bool damaged = error == kListDamaged;
    context.report(
        Report{.code = ReportCode::PairListUnreadable,
               .path = file.native(),
               .detail = damaged && damagedLine != 0 ? std::to_string(damagedLine) : std::string(),
               .error = damaged ? 0 : error});
}

bool Contains(const std::vector<HeldEntry>& entries, const HeldEntry& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

} // namespace

std::optional<std::string> RelativeBelow(std::string_view path, std::string_view root) {
    if (root.empty() || path.size() <= root.size() || GetRootLength(path, root) != root.size())
        return std::nullopt;
    const std::string_view rest = path.substr(root.size());
    if (rest.front() != '/')
        return std::nullopt;
    std::size_t pos = 1;
    while (pos <= rest.size()) {
        std::size_t slash = rest.find('/', pos);
        if (slash == std::string_view::npos)
            slash = rest.size();
        const std::string_view level = rest.substr(pos, slash - pos);
        if (level.empty() || level == "." || level == "..")
            return std::nullopt;
        pos = slash + 1;
    }
    return std::string(rest);
}

std::optional<std::string> RecordPlace(const ListRecord& record, const Path& elder,
                                       const Path& younger) {
    auto elderPart = RelativeBelow(record.elderPath, elder.native());
    auto youngerPart = RelativeBelow(record.youngerPath, younger.native());
    if (!elderPart || !youngerPart || *elderPart != *youngerPart)
        return std::nullopt;
    return elderPart;
}

void ReportPairFolders(CopyContext& context, ReportCode code, const Path& elder,
                       const Path& younger) {
    if (context.report)
        context.report(Report{.code = code, .path = elder.native(), .detail = younger.native()});
}

bool PropagateDeletions(CopyContext& context, const Path& elder, const Path& younger,
                        const Path& listFile, const Path& history, DeletionGuard& guard,
                        const std::optional<TwinFolderIds>& expected, const ListRoots& listRoots) {
    Platform& platform = context.platform;
    if (elder.empty() || younger.empty() || listFile.empty())
        return true;
    auto opened = ListReader::OpenIfThere(platform, listFile, listRoots);
    if (!opened) {
        ReportListUnreadable(context, listFile, opened.error(), 0);
        return false;
    }
    const std::unique_ptr<ListReader> reader = std::move(*opened);
    if (!reader)
        return true;
    if (reader->elderRoot() != elder.native() || reader->youngerRoot() != younger.native()) {
        walk::ReportEntry(context, ReportCode::PairListOtherFolders, listFile);
        return true;
    }
    // A folder that is not there (an unplugged drive) has not lost its entries.
    const auto elderId = FolderAt(platform, elder);
    const auto youngerId = FolderAt(platform, younger);
    if (!elderId || !youngerId) {
        ReportPairFolders(context, ReportCode::PairFolderAbsent, elder, younger);
        return true;
    }
    const PairRoots roots{
        elder, younger, *elderId, *youngerId, GrainAt(platform, elder), GrainAt(platform, younger)};
    // Between the check that took the pair and this pass, a drive may have gone and left its
    // empty mount point behind.
    if (expected && (expected->elder != *elderId || expected->younger != *youngerId)) {
        ReportPairFolders(context, ReportCode::PairFolderGoneBeforeSync, elder, younger);
        return false;
    }

    // First every would-be carry-over, without pausing; then the decision; then the deletions,
    // each looked at again just before it is carried over.
    PresenceByListing presence(platform);
    Survey survey;
    ListRecord record;
    for (bool going = true; going;) {
        std::uint32_t flags = 0;
        if (!walk::BeginTurn(context, flags))
            return true;
        if (!reader->Next(record))
            break;
        // Only records of this pair's own folders, naming the same place on both sides.
        if (auto place = RecordPlace(record, elder, younger))
            going = Collect(context, roots, presence, record, *place, survey) == Pass::GoOn;
    }
    if (reader->error() != 0) {
        ReportListUnreadable(context, listFile, reader->error(), reader->damagedLine());
        return false;
    }
    std::vector<std::string> survivorPaths;
    for (const Survivor& s : survey.survivors)
        survivorPaths.push_back(s.carryOver.record.elderPath);
    const KeptChangeTimes kept = KeptChangeTimes::Load(platform, listFile, survivorPaths);
    if (kept.error() == kListDamaged) {
        // Mended by the copy run, which writes them anew; the damaged ones stay for a look.
        const Path times = ChangeTimesFileOf(listFile);
        const Result<Path> aside = context.acts.planning()
                                       ? Result<Path>(Path())
                                       : SetChangeTimesAside(platform, listFile);
        if (context.report)
            context.report(Report{.code = ReportCode::RecordDamaged,
                                  .path = times.native(),
                                  .detail = std::to_string(kept.damagedLine()),
                                  .error = aside.error()});
    } else if (kept.error() != 0) {
        ReportListUnreadable(context, ChangeTimesFileOf(listFile), kept.error(), 0);
        return false;
    }
    JudgeSurvivors(context, roots, kept, survey);

    // The user's word on an earlier hold: confirmed entries go whatever the guard says, restored
    // ones stay (the copy run brings them back); the others are judged without them.
    std::vector<const CarryOver*> chosen;
    std::vector<const CarryOver*> confirmed;
    for (const auto* list : {&survey.files, &survey.folders})
        for (const CarryOver& c : *list) {
            if (!Contains(guard.decided, c.Held()))
                chosen.push_back(&c);
            else if (guard.decision == HoldDecision::Confirm)
                confirmed.push_back(&c);
        }
    const std::size_t files = static_cast<std::size_t>(
        std::count_if(chosen.begin(), chosen.end(), [](const CarryOver* c) { return !c->folder; }));
    guard.held =
        guard.percent != 0 && (ExceedsDeletionGuard(files, survey.entries, guard.percent) ||
                               LosesItsTopLevel(survey, chosen, HeldSide::Elder) ||
                               LosesItsTopLevel(survey, chosen, HeldSide::Younger));
    if (guard.held) {
        for (const CarryOver* c : chosen) {
            // Every held entry is told, folders too, so that the run's count of held
            // deletions is the hold's own.
            guard.heldEntries.push_back(c->Held());
            context.acts(ActKind::Hold, ActReason::MassDeletion,
                         Path(c->elderSurvives ? c->record.elderPath : c->record.youngerPath));
        }
        chosen.clear();
    }
    chosen.insert(chosen.end(), confirmed.begin(), confirmed.end());
    // Files first, in list order, then the folders they may have emptied, deepest first as the
    // list records them.
    std::stable_sort(chosen.begin(), chosen.end(), [](const CarryOver* a, const CarryOver* b) {
        return !a->folder && b->folder;
    });
    for (const CarryOver* c : chosen)
        if (CarryOverOne(context, roots, *c, history, kept) == Pass::Stop)
            break;
    // Checked once more at the end, so that a folder that went after the last deletion carried
    // over calls the pair off too.
    if (roots.StillInPlace(platform))
        return true;
    ReportPairFolders(context, ReportCode::PairFolderGoneDuringSync, elder, younger);
    return false;
}

} // namespace orv
