#include "sync/WalkSupport.h"

#include "filesvc/Transfer.h"

#include <algorithm>

namespace orv {

std::int64_t WholeSeconds(std::int64_t ns) {
    std::int64_t seconds = ns / 1000000000;
    if (ns % 1000000000 < 0)
        --seconds;
    return seconds;
}

void AddFence(CopyContext& context, const Path& path) {
    if (path.empty() || !path.is_absolute())
        return;
    auto info = context.platform.Status(path);
    if (!info || !info->IsFolder())
        return;
    const FolderId id{info->device, info->inode};
    if (std::find(context.fences.begin(), context.fences.end(), id) == context.fences.end())
        context.fences.push_back(id);
}

bool IsFenced(const std::vector<FolderId>& fences, const EntryInfo& info) {
    if (!info.IsFolder())
        return false;
    const FolderId id{info.device, info.inode};
    return std::find(fences.begin(), fences.end(), id) != fences.end();
}

bool StepsInto(const std::vector<FolderId>& fences, const EntryInfo& entry, std::uint64_t device) {
    return entry.IsFolder() && entry.device == device && !IsFenced(fences, entry);
}

bool IsFolderEmpty(Platform& platform, const Path& folder) {
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return false;
    EntryInfo entry;
    if ((*reader)->Next(entry))
        return false;
    return (*reader)->error() == 0;
}

void SyncWrittenFilesystems(Platform& platform, const std::vector<Path>& paths) {
    std::vector<std::uint64_t> synced;
    for (const Path& given : paths) {
        if (given.empty() || !given.is_absolute())
            continue;
        // The nearest existing level: what was written lies on its filesystem.
        Path level = given;
        auto info = platform.Status(level);
        while (!info && level.has_relative_path()) {
            level = level.parent_path();
            info = platform.Status(level);
        }
        if (!info)
            continue;
        if (std::find(synced.begin(), synced.end(), info->device) != synced.end())
            continue;
        synced.push_back(info->device);
        platform.SyncFilesystem(level);
    }
}

namespace walk {

Presence PresenceOf(const Result<EntryInfo>& status) {
    if (status)
        return Presence::Present;
    return IsNotFound(status.error()) ? Presence::Absent : Presence::Unknown;
}

bool BeginTurn(CopyContext& context, std::uint32_t& flags) {
    flags = GetJobState(context.job);
    if ((flags & kJobCancel) != 0) {
        context.cancelled = true;
        return false;
    }
    return true;
}

void ReportEntry(CopyContext& context, ReportCode code, const Path& path, ErrorCode error) {
    if (context.report)
        context.report(Report{.code = code, .path = path.native(), .error = error});
}

bool PlaceCopy(CopyContext& context, const Path& from, EntryKind kind, const Path& to) {
    auto folder = context.platform.HoldFolder(to.parent_path());
    if (folder->PlaceCopy(from, kind, to.filename().native()) != 0)
        return false;
    context.wrote = true;
    return true;
}

bool ReplaceWithCopy(CopyContext& context, const Path& from, const Path& to, const Path& history) {
    Platform& platform = context.platform;
    auto temporary = platform.CopyToTemporary(from, to);
    if (!temporary)
        return false;
    if (history.empty()) {
        if (platform.Rename(*temporary, to, true) != 0) {
            platform.RemoveFile(*temporary);
            return false;
        }
        context.wrote = true;
        return true;
    }
    if (!MoveEntryNoReplace(platform, to, history)) {
        platform.RemoveFile(*temporary);
        return false;
    }
    context.wrote = true;
    if (platform.Rename(*temporary, to, false) != 0) {
        // Something took the name meanwhile: it stays, and the next run tries again.
        platform.RemoveFile(*temporary);
        return false;
    }
    return true;
}

bool Displace(CopyContext& context, const Path& entry, const Path& history) {
    const bool done = history.empty() ? DeleteFileForce(context.platform, entry) == 0
                                      : bool(MoveEntryNoReplace(context.platform, entry, history));
    if (done)
        context.wrote = true;
    return done;
}

} // namespace walk
} // namespace orv
