#include "filesvc/PathUtil.h"
#include "sync/CopyEngine.h"
#include "sync/WalkSupport.h"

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

    // The counterpart's presence and, when present, whether it is a folder.
    Presence Find(const std::string& name, bool& isFolder) {
        isFolder = false;
        if (gone_)
            return Presence::Absent;
        if (listed_) {
            if (auto found = kinds_.find(name); found != kinds_.end()) {
                isFolder = found->second == EntryKind::Folder;
                return Presence::Present;
            }
            if (unknown_.contains(name))
                return Presence::Unknown;
        }
        const Result<EntryInfo> status = folder_->Status(name);
        isFolder = status && status->IsFolder();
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

// One level of the removal walk. `sourceGone` says that the source folder of this level is
// known to be absent, so nothing below it needs a look.
void PruneLevel(CopyContext& context, SourceRoot& root, const Path& source, bool sourceGone,
                const Path& destination, std::uint64_t device, const Path& history) {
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
        if (entry.IsFolder() && !StepsInto(context.fences, entry, device))
            continue;

        const Path here = destination / entry.name;
        const Path there = source / entry.name;
        const Path entryHistory = history.empty() ? Path() : history / entry.name;
        bool counterpartIsFolder = false;
        switch (counterparts.Find(entry.name, counterpartIsFolder)) {
        case Presence::Unknown:
            continue; // what cannot be seen may well be there
        case Presence::Present:
            // A name present on both sides stays, whatever its kind; only two folders are
            // compared further down.
            if (entry.IsFolder() && counterpartIsFolder)
                PruneLevel(context, root, there, false, here, entry.device, entryHistory);
            continue;
        case Presence::Absent:
            break;
        }

        if (entry.IsFolder()) {
            PruneLevel(context, root, there, true, here, entry.device, entryHistory);
            if (context.cancelled || root.lost())
                return;
            // Succeeds only when the folder has become empty.
            if (root.StillThere() && platform.RemoveFolder(here) == 0)
                context.wrote = true;
            continue;
        }
        if (!root.StillThere())
            return;
        if ((flags & kJobWatched) != 0)
            SetJobCurrentItem(context.job, entry.name);
        walk::Displace(context, here, entryHistory);
    }
}

} // namespace

void PruneTree(CopyContext& context, const Path& source, const Path& destination,
               const Path& history) {
    auto from = NormalizePath(source.native());
    auto to = NormalizePath(destination.native());
    std::optional<Path> keep =
        history.empty() ? std::optional<Path>(Path()) : NormalizePath(history.native());
    if (!from || !to || !keep)
        return;
    // Without its source folder there is nothing to compare with: a missing source is not a
    // source that lost everything.
    auto sourceInfo = context.platform.Status(*from);
    auto destinationInfo = context.platform.Status(*to);
    if (!sourceInfo || !sourceInfo->IsFolder() || !destinationInfo || !destinationInfo->IsFolder())
        return;
    SourceRoot root(context, *from, *sourceInfo);
    PruneLevel(context, root, *from, false, *to, destinationInfo->device, *keep);
}

} // namespace orv
