#include "sync/WalkSupport.h"

#include "filesvc/PathUtil.h"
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
    auto reader = platform.OpenFolderNames(folder);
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

void DropVoidAnswer(CopyContext& context, ReportFeature feature, std::string_view key,
                    const RecordedAnswer& recorded, const Path& where) {
    if (!recorded.voided)
        return;
    if (!context.acts.planning())
        RemoveHoldDecision(context.platform, feature, key);
    if (context.report)
        context.report(Report{.code = ReportCode::HoldAnswerVoid,
                              .path = where.native(),
                              .detail = recorded.voidedWord});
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

bool NoteChangedWhileCopied(CopyContext& context, const Path& from, const Path& to,
                            ErrorCode error) {
    if (error != kChangedWhileCopied)
        return false;
    if (context.lastTry)
        ReportFailure(context, ReportCode::EntryChangedWhileCopied, from, error, to);
    context.changedWhileCopied = true;
    return true;
}

bool PlaceCopy(CopyContext& context, const Path& from, EntryKind kind, const Path& to) {
    if (context.acts.planning()) {
        context.acts(ActKind::Copy, ActReason::New, to, from);
        context.wrote = true;
        return true;
    }
    auto folder = context.platform.HoldFolder(to.parent_path());
    if (const ErrorCode error = folder->PlaceCopy(from, kind, to.filename().native()); error != 0) {
        if (!NoteChangedWhileCopied(context, from, to, error) &&
            IsCopyFailure(context, from, error))
            ReportFailure(context, ReportCode::EntryNotCopied, to, error, from);
        return false;
    }
    context.wrote = true;
    context.acts(ActKind::Copy, ActReason::New, to, from);
    return true;
}

namespace {

constexpr int kMaxNumberedName = 1000;

Path NumberedPlace(const Path& target, int attempt) {
    return attempt == 1 ? target
                        : target.parent_path() / NumberedName(target.filename().native(), attempt);
}

// Errors by which a filesystem or the system refuses a second name for a file: protected
// hard links, filesystems without links (exFAT through FUSE), another filesystem, too many
// links.
bool LinkRefused(ErrorCode error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP;
}

// How the old version of a replaced entry was kept, and where.
enum class Kept : std::uint8_t { Linked, Copied, Moved };

struct KeptVersion {
    Kept how = Kept::Linked;
    Path where;
};

// A second name in history for the old version, which stays under its own name meanwhile: the
// first free one of history, history-2, ... Gives the link refusal's error when links cannot
// serve.
Result<Path> LinkIntoHistory(Platform& platform, const Path& entry, const Path& history) {
    for (int attempt = 1; attempt <= kMaxNumberedName; ++attempt) {
        const Path candidate = NumberedPlace(history, attempt);
        const ErrorCode error = platform.CreateHardLink(entry, candidate);
        if (error == 0)
            return candidate;
        if (error != EEXIST)
            return Result<Path>::Error(error);
    }
    return Result<Path>::Error(EEXIST);
}

// A copy of the old version in a history on another filesystem, on its disk before the name
// is given over to the new version.
Result<Path> CopyIntoHistory(Platform& platform, const Path& entry, const Path& history) {
    auto temporary = platform.CopyToTemporary(entry, history);
    if (!temporary)
        return temporary;
    for (int attempt = 1; attempt <= kMaxNumberedName; ++attempt) {
        const Path candidate = NumberedPlace(history, attempt);
        const ErrorCode error = platform.Rename(*temporary, candidate, false);
        if (error == EEXIST)
            continue;
        if (error == 0) {
            auto info = platform.Status(candidate);
            ErrorCode synced = info && info->IsSymlink() ? 0 : platform.SyncEntry(candidate);
            if (synced == 0)
                synced = platform.SyncEntry(candidate.parent_path());
            if (synced == 0)
                return candidate;
            platform.RemoveFile(candidate);
            return Result<Path>::Error(synced);
        }
        platform.RemoveFile(*temporary);
        return Result<Path>::Error(error);
    }
    platform.RemoveFile(*temporary);
    return Result<Path>::Error(EEXIST);
}

// Keeps the old version of `entry` under `history` before the new one takes its name: a
// hard link where the filesystem allows one, else a synced copy on another filesystem, else
// (links refused on the same filesystem) the old version moved there.
Result<KeptVersion> KeepOldVersion(Platform& platform, const Path& entry, const Path& history) {
    if (ErrorCode error = MakeFolderChain(platform, history.parent_path()))
        return Result<KeptVersion>::Error(error);
    auto linked = LinkIntoHistory(platform, entry, history);
    if (linked)
        return KeptVersion{Kept::Linked, *linked};
    if (!LinkRefused(linked.error()))
        return Result<KeptVersion>::Error(linked.error());
    if (linked.error() == EXDEV) {
        auto copied = CopyIntoHistory(platform, entry, history);
        if (!copied)
            return Result<KeptVersion>::Error(copied.error());
        return KeptVersion{Kept::Copied, *copied};
    }
    auto moved = MoveEntryNoReplace(platform, entry, history);
    if (!moved)
        return Result<KeptVersion>::Error(moved.error());
    return KeptVersion{Kept::Moved, *moved};
}

} // namespace

bool ReplaceWithCopy(CopyContext& context, const Path& from, const Path& to, const Path& history) {
    Platform& platform = context.platform;
    if (context.acts.planning()) {
        // The later passes of the plan see `to` as the copy would leave it.
        if (auto now = platform.Status(from))
            context.acts.run->MarkReplaced(to, *now);
        context.acts(ActKind::Replace, ActReason::Newer, to, from, history);
        context.wrote = true;
        return true;
    }
    // The old version's place in history: a numbered name when the name was taken there.
    Path went = history;
    auto replaced = [&] {
        context.wrote = true;
        context.acts(ActKind::Replace, ActReason::Newer, to, from, went);
        return true;
    };
    auto fail = [&](ErrorCode error) {
        if (IsCopyFailure(context, from, error))
            ReportFailure(context, ReportCode::EntryNotReplaced, to, error, from);
        return false;
    };
    auto temporary = platform.CopyToTemporary(from, to);
    if (!temporary) {
        // Nothing was touched yet: the name keeps its old version.
        if (NoteChangedWhileCopied(context, from, to, temporary.error()))
            return false;
        return fail(temporary.error());
    }
    if (history.empty()) {
        if (const ErrorCode error = platform.Rename(*temporary, to, true); error != 0) {
            platform.RemoveFile(*temporary);
            return fail(error);
        }
        return replaced();
    }
    // The name holds the old or the new version at every moment: the old one is kept in
    // history first, and whatever the last step leaves undone is undone again.
    auto kept = KeepOldVersion(platform, to, history);
    if (!kept) {
        platform.RemoveFile(*temporary);
        return fail(kept.error());
    }
    context.wrote = true;
    went = kept->where;
    if (kept->how == Kept::Moved) {
        if (const ErrorCode error = platform.Rename(*temporary, to, false); error != 0) {
            platform.RemoveFile(*temporary);
            // Back under its name, unless something took the name meanwhile: then it stays
            // in history, where it is safe.
            platform.Rename(kept->where, to, false);
            return fail(error);
        }
        return replaced();
    }
    if (const ErrorCode error = platform.Rename(*temporary, to, true); error != 0) {
        platform.RemoveFile(*temporary);
        platform.RemoveFile(kept->where); // the old version still stands under its name
        return fail(error);
    }
    return replaced();
}

bool Displace(CopyContext& context, const Path& entry, const Path& history, ActReason reason) {
    const ActKind kind = history.empty() ? ActKind::Remove : ActKind::MoveAway;
    if (context.acts.planning()) {
        context.acts.run->MarkGone(entry);
        context.acts(kind, reason, entry, Path(), history);
        context.wrote = true;
        return true;
    }
    ErrorCode error = 0;
    // Where it went: a numbered name when the name was taken there.
    Path went = history;
    if (history.empty()) {
        error = DeleteFileForce(context.platform, entry);
    } else if (auto moved = MoveEntryNoReplace(context.platform, entry, history); !moved) {
        error = moved.error();
    } else {
        went = *moved;
    }
    if (error == 0) {
        context.wrote = true;
        context.acts(kind, reason, entry, Path(), went);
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
