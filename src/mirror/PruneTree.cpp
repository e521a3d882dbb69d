#include "filesvc/PathUtil.h"
#include "mirror/CopyEngine.h"
#include "mirror/WalkSupport.h"

#include <optional>

namespace orv {

namespace {

using walk::Presence;

// One level of the removal walk. `sourceGone` says that the source folder of this level is
// known to be absent, so nothing below it needs a look.
void PruneLevel(CopyContext& context, const Path& source, bool sourceGone, const Path& destination,
                std::uint64_t device, const Path& history) {
    Platform& platform = context.platform;
    auto reader = platform.OpenFolder(destination);
    if (!reader)
        return;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        std::uint32_t flags = 0;
        if (!walk::BeginTurn(context, flags))
            return;
        if ((*reader)->statusError() != 0)
            continue; // an entry of unknown kind is left alone
        if (!entry.IsFolder() && !entry.IsFile() && !entry.IsSymlink())
            continue;
        if (entry.IsFolder() && (entry.device != device || IsFenced(context, entry)))
            continue;

        const Path here = destination / entry.name;
        const Path there = source / entry.name;
        const Path entryHistory = history.empty() ? Path() : history / entry.name;
        Result<EntryInfo> counterpart = Result<EntryInfo>::Error(ENOENT);
        if (!sourceGone)
            counterpart = platform.Status(there);

        switch (walk::PresenceOf(counterpart)) {
        case Presence::Unknown:
            continue; // what cannot be seen may well be there
        case Presence::Present:
            // A name present on both sides stays, whatever its kind; only two folders are
            // compared further down.
            if (entry.IsFolder() && counterpart->IsFolder())
                PruneLevel(context, there, false, here, entry.device, entryHistory);
            continue;
        case Presence::Absent:
            break;
        }

        if (entry.IsFolder()) {
            PruneLevel(context, there, true, here, entry.device, entryHistory);
            if (context.cancelled)
                return;
            // Succeeds only when the folder has become empty.
            if (platform.RemoveFolder(here) == 0)
                context.wrote = true;
            continue;
        }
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
    PruneLevel(context, *from, false, *to, destinationInfo->device, *keep);
}

} // namespace orv
