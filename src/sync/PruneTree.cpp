#include "filesvc/PathUtil.h"
#include "sync/CopyEngine.h"
#include "sync/HoldStore.h"
#include "sync/MatchedPlaces.h"
#include "sync/RunLedger.h"
#include "sync/WalkSupport.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace orv {

namespace {

using walk::Presence;

// What the source folder of one level holds, read once from its listing: present names with
// their kind, and names whose kind could not be read (Unknown). A name missing here is looked
// up once more before anything is removed for it.
class SourceLevel {
public:
    SourceLevel(Platform& platform, const Path& folder, bool gone) : gone_(gone) {
        if (gone_)
            return;
        folder_ = platform.HoldFolder(folder);
        auto reader = platform.OpenFolderKinds(folder);
        if (!reader)
            return; // every name is looked up on its own
        EntryInfo entry;
        while ((*reader)->Next(entry)) {
            const ErrorCode error = (*reader)->statusError();
            if (error == 0)
                kinds_.emplace(std::move(entry.name), entry.kind);
            else if (!IsNotFound(error))
                unknown_.insert(std::move(entry.name));
        }
        listed_ = (*reader)->error() == 0;
    }

    // The counterpart's presence and, when present, its kind.
    Presence Find(const std::string& name, EntryKind& kind) {
        if (gone_)
            return Presence::Absent;
        if (listed_) {
            if (auto found = kinds_.find(name); found != kinds_.end()) {
                kind = found->second;
                return Presence::Present;
            }
            if (unknown_.contains(name))
                return Presence::Unknown;
        }
        const Result<EntryInfo> status = folder_->Status(name);
        if (status)
            kind = status->kind;
        return walk::PresenceOf(status);
    }

private:
    bool gone_;
    bool listed_ = false;
    std::unique_ptr<HeldFolder> folder_;
    std::unordered_map<std::string, EntryKind> kinds_;
    std::unordered_set<std::string> unknown_;
};

// The source folder as the walk began with it. A source that goes away during the walk (an
// unplugged drive, a lazy unmount leaving the empty mount point) would make every name look
// deleted, so each removal first checks that the source is still the same folder.
class SourceRoot {
public:
    SourceRoot(CopyContext& context, const Path& path, const EntryInfo& info)
        : context_(context), path_(path), device_(info.device), inode_(info.inode) {}

    bool StillThere() {
        if (lost_)
            return false;
        auto info = context_.platform.Status(path_);
        if (info && info->IsFolder() && info->device == device_ && info->inode == inode_)
            return true;
        lost_ = true;
        walk::ReportEntry(context_, ReportCode::SourceGoneDuringRemoval, path_);
        return false;
    }
    bool lost() const { return lost_; }

private:
    CopyContext& context_;
    Path path_;
    std::uint64_t device_;
    std::uint64_t inode_;
    bool lost_ = false;
};

// A removal the pass would make: the entry in the copy, its counterpart's place in the source,
// where it would go, and its place below the copy's root.
struct Removal {
    Path here;
    Path there;
    Path history;
    std::string relative;
    bool folder = false;
    // The source holds the name as another kind of entry (a folder that became a file, a file
    // that became a link): the old entry makes way for the new one.
    std::optional<EntryKind> replacedBy{};
};

// The files and links of a place the copy walk of this run found matched; nothing when it did
// not (MatchedPlaces.h).
std::optional<std::size_t> MatchedBelow(const CopyContext& context, const std::string& place) {
    return context.matched ? context.matched->Matched(place) : std::nullopt;
}

struct Collected {
    std::vector<Removal> removals; // files and links in walk order, each folder after its contents
    std::size_t entries = 0;       // files and links of the copy the walk saw
};

// One level of the removal walk, collecting what it would remove. `sourceGone` says that the
// source folder of this level is known to be absent, so nothing below it needs a look.
void CollectLevel(CopyContext& context, SourceRoot& root, const Path& source, bool sourceGone,
                  const Path& destination, std::uint64_t device, const Path& history,
                  const std::string& relative, Collected& collected) {
    Platform& platform = context.platform;
    auto reader = platform.OpenFolderKinds(destination);
    if (!reader)
        return;
    SourceLevel counterparts(platform, source, sourceGone);
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        std::uint32_t flags = 0;
        if (root.lost() || !walk::BeginTurn(context, flags))
            return;
        if ((*reader)->statusError() != 0)
            continue; // an entry of unknown kind is left alone
        if (!entry.IsFolder() && !entry.IsFile() && !entry.IsSymlink())
            continue;
        // A copy under way or one a killed run left: never a user's entry to keep in shadows.
        if (!entry.IsFolder() && IsRunTemporary(entry.name, context.runIds))
            continue;
        if (entry.IsFolder() && !StepsInto(context.fences, entry, device))
            continue;
        if (!entry.IsFolder())
            ++collected.entries;

        const Path here = destination / entry.name;
        const Path there = source / entry.name;
        const Path entryHistory = history.empty() ? Path() : history / entry.name;
        const std::string place = relative + "/" + entry.name;
        EntryKind counterpart = entry.kind;
        switch (counterparts.Find(entry.name, counterpart)) {
        case Presence::Unknown:
            continue; // what cannot be seen may well be there
        case Presence::Present:
            if (counterpart != entry.kind)
                break; // the source changed its kind: the old entry goes like a removed one
            if (!entry.IsFolder())
                continue;
            // Only two folders are compared further down, unless the copy walk found them
            // matched: their files and links are counted as it found them.
            if (const auto matched = MatchedBelow(context, place)) {
                collected.entries += *matched;
                continue;
            }
            CollectLevel(context, root, there, false, here, entry.device, entryHistory, place,
                         collected);
            continue;
        case Presence::Absent:
            break;
        }
        const bool replaced = counterpart != entry.kind;
        if (entry.IsFolder())
            CollectLevel(context, root, there, true, here, entry.device, entryHistory, place,
                         collected);
        collected.removals.push_back(
            Removal{here, there, entryHistory, place, entry.IsFolder(),
                    replaced ? std::optional<EntryKind>(counterpart) : std::nullopt});
    }
}

// Makes one removal, after looking once more: the source is still the folder the walk began
// with and still lacks the entry (or still holds it as the other kind). `replaced` receives
// the place of an entry of another kind that made way.
bool Remove(CopyContext& context, SourceRoot& root, const Removal& removal,
            std::vector<std::string>& replaced) {
    std::uint32_t flags = 0;
    if (!walk::BeginTurn(context, flags) || !root.StillThere())
        return false;
    Platform& platform = context.platform;
    const Result<EntryInfo> there = platform.Status(removal.there);
    if (removal.replacedBy ? !there || there->kind != *removal.replacedBy
                           : walk::PresenceOf(there) != Presence::Absent)
        return true;
    if (removal.folder) {
        // Succeeds only when the folder has become empty.
        if (context.acts.planning()) {
            if (!context.acts.run->WouldBeEmpty(platform, removal.here))
                return true;
            context.acts.run->MarkGone(removal.here);
        } else if (platform.RemoveFolder(removal.here) != 0) {
            return true;
        }
        context.wrote = true;
        context.acts(ActKind::RemoveFolder, ActReason::EmptiedFolder, removal.here);
        if (removal.replacedBy)
            replaced.push_back(removal.relative);
        return true;
    }
    if ((flags & kJobWatched) != 0)
        SetJobCurrentItem(context.job, removal.here.filename().native());
    if (walk::Displace(context, removal.here, removal.history, ActReason::GoneFromSource) &&
        removal.replacedBy)
        replaced.push_back(removal.relative);
    return true;
}

} // namespace

std::vector<std::string> PruneTree(CopyContext& context, const Path& source,
                                   const Path& destination, const Path& history,
                                   RemovalGuard* guard) {
    std::vector<std::string> replaced;
    auto from = NormalizePath(source.native());
    auto to = NormalizePath(destination.native());
    std::optional<Path> keep =
        history.empty() ? std::optional<Path>(Path()) : NormalizePath(history.native());
    if (!from || !to || !keep)
        return replaced;
    // Without its source folder there is nothing to compare with: a missing source is not a
    // source that lost everything.
    auto sourceInfo = context.platform.Status(*from);
    auto destinationInfo = context.platform.Status(*to);
    if (!sourceInfo || !sourceInfo->IsFolder() || !destinationInfo || !destinationInfo->IsFolder())
        return replaced;
    // The copy matches its source everywhere: nothing to take away.
    if (MatchedBelow(context, std::string()))
        return replaced;
    SourceRoot root(context, *from, *sourceInfo);
    Collected collected;
    CollectLevel(context, root, *from, false, *to, destinationInfo->device, *keep, std::string(),
                 collected);
    if (context.cancelled || root.lost())
        return replaced;

    // The user's word on an earlier hold lets exactly those removals through; the others are
    // weighed without them.
    std::vector<const Removal*> chosen;
    std::vector<const Removal*> confirmed;
    for (const Removal& removal : collected.removals) {
        const bool decided = guard && std::find(guard->confirmed.begin(), guard->confirmed.end(),
                                                removal.relative) != guard->confirmed.end();
        (decided ? confirmed : chosen).push_back(&removal);
    }
    if (guard) {
        const auto files = static_cast<std::size_t>(std::count_if(
            chosen.begin(), chosen.end(), [](const Removal* r) { return !r->folder; }));
        guard->held = ExceedsDeletionGuard(files, collected.entries, guard->percent);
        if (guard->held) {
            for (const Removal* removal : chosen) {
                // Every held entry is told, folders too, so that the run's count of held
                // deletions is the hold's own.
                guard->heldEntries.push_back(removal->relative);
                context.acts(ActKind::Hold, ActReason::MassDeletion, removal->here);
            }
            chosen.clear();
        }
    }
    // In walk order, so that a folder comes after its contents.
    chosen.insert(chosen.end(), confirmed.begin(), confirmed.end());
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Removal* a, const Removal* b) { return a < b; });
    for (const Removal* removal : chosen)
        if (!Remove(context, root, *removal, replaced))
            break;
    return replaced;
}

} // namespace orv
