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

void SyncWrittenFilesystems(CopyContext& context, const std::vector<Path>& paths) {
    Platform& platform = context.platform;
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
        // A copy whose data never reached the disk would carry the right time and never be
        // copied again: the user must hear of it.
        if (ErrorCode error = platform.SyncFilesystem(level); error != 0)
            walk::ReportFailure(context, ReportCode::FilesystemNotFlushed, level, error);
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

void ReportFailure(CopyContext& context, ReportCode code, const Path& path, ErrorCode error,
                   const Path& detail) {
    if (context.report)
        context.report(
            Report{.code = code, .path = path.native(), .detail = detail.native(), .error = error});
}

bool IsCopyFailure(CopyContext& context, const Path& from, ErrorCode error) {
    if (error == 0 || error == EEXIST)
        return false;
    return !(IsNotFound(error) && PresenceOf(context.platform.Status(from)) == Presence::Absent);
}

bool PlaceCopy(CopyContext& context, const Path& from, EntryKind kind, const Path& to) {
    auto folder = context.platform.HoldFolder(to.parent_path());
    if (const ErrorCode error = folder->PlaceCopy(from, kind, to.filename().native()); error != 0) {
        if (IsCopyFailure(context, from, error))
            ReportFailure(context, ReportCode::EntryNotCopied, to, error, from);
        return false;
    }
    context.wrote = true;
    return true;
}

bool ReplaceWithCopy(CopyContext& context, const Path& from, const Path& to, const Path& history) {
    Platform& platform = context.platform;
    auto fail = [&](ErrorCode error) {
        if (IsCopyFailure(context, from, error))
            ReportFailure(context, ReportCode::EntryNotReplaced, to, error, from);
        return false;
    };
    auto temporary = platform.CopyToTemporary(from, to);
    if (!temporary)
        return fail(temporary.error());
    if (history.empty()) {
        if (const ErrorCode error = platform.Rename(*temporary, to, true); error != 0) {
            platform.RemoveFile(*temporary);
            return fail(error);
        }
        context.wrote = true;
        return true;
    }
    if (auto moved = MoveEntryNoReplace(platform, to, history); !moved) {
        platform.RemoveFile(*temporary);
        return fail(moved.error());
    }
    context.wrote = true;
    if (const ErrorCode error = platform.Rename(*temporary, to, false); error != 0) {
        // Something took the name meanwhile: it stays, and the next run tries again.
        platform.RemoveFile(*temporary);
        return fail(error);
    }
    return true;
}

bool Displace(CopyContext& context, const Path& entry, const Path& history) {
    ErrorCode error = 0;
    if (history.empty()) {
        error = DeleteFileForce(context.platform, entry);
    } else if (auto moved = MoveEntryNoReplace(context.platform, entry, history); !moved) {
        error = moved.error();
    }
    if (error == 0) {
        context.wrote = true;
        return true;
    }
    if (!IsNotFound(error) || PresenceOf(context.platform.Status(entry)) != Presence::Absent) {
        if (history.empty())
            ReportFailure(context, ReportCode::EntryNotDeleted, entry, error);
        else
            ReportFailure(context, ReportCode::EntryNotMoved, entry, error, history);
        if (context.failedDisplacements)
            context.failedDisplacements->push_back(entry);
    }
    return false;
}

} // namespace walk
} // namespace orv
