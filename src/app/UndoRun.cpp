/*
 * Undoes one recorded run of the action journal by walking its entries newest first and putting
 * back, for each, what can be put back. It can trash copies, remove folders the run made, bring
 * back replaced, moved-away or trashed versions, remake removed folders, and take back an earlier
 * undo's restorations. Undoer does the work and collects a step for each entry it reports on.
 * Unless dryRun is set, it also writes its own acts as a new journal run through
 * ActionJournalWriter, so the undo can itself be undone. A dry run changes nothing: it tracks in
 * two name sets which paths would appear and which would go, so later entries see the planned
 * state.
 */
#include "app/UndoRun.h"

#include "app/ActionJournalWriter.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "records/RecordCodec.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace orv {

namespace {

// Dividing NowNs by this gives the whole seconds that journal rows and run times use.
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// What stands at a path now.
struct Standing {
    bool present = false;
    bool folder = false;
    // Size and modification time, compared against a journal row's left version to tell whether a
    // file changed since. Folders have none.
    std::optional<JournalVersion> version; // files and links
    ErrorCode error = 0;                   // a status that could not be read
};

Standing StandingAt(Platform& platform, const Path& path) {
    Standing standing;
    auto status = platform.Status(path);
    if (!status) {
        // A missing path reads as absent with no error. Any other status failure is kept in error,
        // and present stays false.
        if (!IsNotFound(status.error()))
            standing.error = status.error();
        return standing;
    }
    standing.present = true;
    standing.folder = status->IsFolder();
    if (!standing.folder)
        standing.version = JournalVersion{status->size, status->mtimeNs};
    return standing;
}

std::string ErrorWords(ErrorCode error) {
    return std::strerror(error);
}

// One undo: the steps it reports and the rows it records, in the order it acts.
class Undoer {
public:
    Undoer(Platform& platform, const JournalRun& run, const std::vector<TwinPairRecord>& pairs,
           const UndoOptions& options, ActionJournalWriter* writer)
        : platform_(platform), pairs_(pairs), options_(options), writer_(writer),
          feature_(*FeatureOfWord(run.start.feature)), nowS_(platform.NowNs() / kNsPerSecond) {}

    void Take(const JournalEntry& entry) {
        switch (entry.action) {
        case JournalAction::Copied:
            return TakeCopy(entry);
        case JournalAction::FolderMade:
            // Folders the run made are taken away only with removeCopies, and this never adds a
            // step, whether or not the folder goes.
            if (options_.removeCopies)
                TakeMadeFolder(entry);
            return;
        case JournalAction::Replaced:
            // With no kept path there is nothing to bring back, so the entry is reported and not
            // acted on.
            if (entry.kept.empty())
                return Step(entry, UndoOutcome::NotRecoverable, {},
                            "replaced with no history or shadow copies: the old version was "
                            "deleted for good");
            return BringBack(entry, true);
        case JournalAction::MovedAway:
        case JournalAction::Trashed:
            return BringBack(entry, false);
        case JournalAction::Removed:
            return Step(entry, UndoOutcome::NotRecoverable, {}, "deleted for good");
        case JournalAction::FolderRemoved:
            return RemakeFolder(entry);
        case JournalAction::Restored:
        case JournalAction::RestoredBeside:
            return TakeRestoration(entry);
        // These rows changed nothing on disk, so they produce no step at all.
        case JournalAction::Held:
        case JournalAction::Skipped:
        case JournalAction::Failed:
            return;
        }
    }

    // Steps are appended in the order the entries are taken, newest entry first. failed turns true
    // as soon as any step fails.
    std::vector<UndoStep> steps;
    bool failed = false;

private:
    void Step(const JournalEntry& entry, UndoOutcome outcome, const Path& placedAt,
              std::string why = {}) {
        if (outcome == UndoOutcome::Failed)
            failed = true;
        steps.push_back(UndoStep{entry, outcome, placedAt, std::move(why)});
    }

    void Record(JournalAction action, const Path& path, const Path& source, const Path& kept) {
        // Nothing is written in a dry run or without a writer, so dry runs leave the journal as it
        // was.
        if (!writer_ || options_.dryRun)
            return;
        JournalEntry row;
        row.atS = platform_.NowNs() / kNsPerSecond;
        row.subject = subject_;
        row.action = action;
        row.reason = JournalReason::Undo;
        row.path = path;
        row.source = source;
        row.kept = kept;
        // left records what stands at the path after the act. MovedAway and Trashed skip it
        // because the path is then empty.
        auto left = StandingAt(platform_, path);
        if (action != JournalAction::MovedAway && action != JournalAction::Trashed)
            row.left = left.version;
        // displaced is whatever version stands at the kept place now.
        if (!kept.empty())
            row.displaced = StandingAt(platform_, kept).version;
        writer_->Record(feature_, std::move(row));
    }

    // A free name beside `path` for a version brought back; empty when none is found.
    Path BesideName(const Path& path, bool folder) {
        // A folder's name has no extension to keep at its end.
        Path name = folder ? RestoredBesideName(platform_, path.native() + ".", nowS_)
                           : RestoredBesideName(platform_, path, nowS_);
        // For a folder, the appended dot becomes the extension, so the date text lands before it.
        // The trailing dot is then popped, which turns "Docs." into "Docs (restored …)".
        if (folder) {
            std::string text = name.filename().native();
            text.pop_back();
            name = name.parent_path() / text;
        }
        // The first name is tried, then numbered names for n from 2 to 999. Names a dry run plans
        // to fill count as taken. When all are taken, an empty path is returned.
        for (int n = 2; n < 1000; ++n) {
            if (!StandingAt(platform_, name).present && !planned_.count(name.native()))
                return name;
            name = name.parent_path() / NumberedName(name.filename().native(), n);
        }
        return {};
    }

    // Moves an entry of ours (from history, shadows or where an undo put it) to `to`, never
    // over anything; gives where it went.
    Result<Path> Move(const Path& from, const Path& to) {
        if (options_.dryRun) {
            // The name the move would take: numbered, as MoveEntryNoReplace numbers it.
            Path name = to;
            // Mirrors the numbering of the real move against the dry run's view, then claims the
            // chosen name so later entries see it as taken.
            for (int n = 2; Now(name).present && n < 1000; ++n)
                name = to.parent_path() / NumberedName(to.filename().native(), n);
            planned_.insert(name.native());
            return name;
        }
        // The real move never replaces an existing entry; its result is the name actually used.
        return MoveEntryNoReplace(platform_, from, to);
    }

    ErrorCode FromTrash(const Path& trashed, const Path& to) {
        if (options_.dryRun) {
            // A dry run marks the target as filled without checking the trash entry.
            planned_.insert(to.native());
            return 0;
        }
        // The parent chain is made before the restore, so a target whose folders were removed can
        // still receive the entry.
        if (ErrorCode error = MakeFolderChain(platform_, to.parent_path()))
            return error;
        return platform_.RestoreFromTrash(trashed, to);
    }

    bool PlannedGone(const Path& path) const { return goneInPlan_.count(path.native()) != 0; }

    Standing Now(const Path& path) {
        if (options_.dryRun) {
            // In a dry run, paths planned to go read as absent, and planned arrivals read as
            // present with no version. Anything else falls through to the disk.
            if (PlannedGone(path))
                return {};
            if (planned_.count(path.native())) {
                Standing standing;
                standing.present = true;
                return standing;
            }
        }
        return StandingAt(platform_, path);
    }

    void TakeCopy(const JournalEntry& entry) {
        subject_ = entry.subject;
        // Copies are kept unless --remove-copies is given, and still reported, with their path.
        if (!options_.removeCopies)
            return Step(entry, UndoOutcome::LeftAlone, entry.path,
                        "a copy (--remove-copies takes it away)");
        const Standing now = Now(entry.path);
        if (!now.present)
            return Step(entry, UndoOutcome::LeftAlone, {}, "no longer there");
        // A copy goes only if its size and time still match what the run left. A row with no left
        // version counts as changed.
        if (!entry.left || now.version != entry.left)
            return Step(entry, UndoOutcome::LeftAlone, entry.path, "changed since");
        if (options_.dryRun) {
            // The dry run marks the copy as gone so later entries see its path as free.
            goneInPlan_.insert(entry.path.native());
            return Step(entry, UndoOutcome::CopyRemoved, {});
        }
        Path trashedAs;
        // The copy goes to the trash, not away for good, and its place in the trash is recorded as
        // kept so this undo can be undone.
        if (ErrorCode error = platform_.MoveToTrash(entry.path, &trashedAs))
            return Step(entry, UndoOutcome::Failed, entry.path,
                        "not moved to the trash: " + ErrorWords(error));
        Record(JournalAction::Trashed, entry.path, {}, trashedAs);
        Step(entry, UndoOutcome::CopyRemoved, trashedAs);
    }

    void TakeMadeFolder(const JournalEntry& entry) {
        subject_ = entry.subject;
        if (options_.dryRun)
            return;
        // Only an empty folder: whatever the user put in it since stays.
        if (platform_.RemoveFolder(entry.path) == 0)
            Record(JournalAction::FolderRemoved, entry.path, {}, {});
    }

    void RemakeFolder(const JournalEntry& entry) {
        subject_ = entry.subject;
        const Standing now = Now(entry.path);
        // A folder already standing at the path is left as it is, and no step is reported.
        if (now.present)
            return;
        if (!options_.dryRun) {
            if (ErrorCode error = MakeFolderChain(platform_, entry.path))
                return Step(entry, UndoOutcome::Failed, entry.path,
                            "folder not made: " + ErrorWords(error));
            Record(JournalAction::FolderMade, entry.path, {}, {});
        } else {
            // In a dry run the folder is only planned, so files returning into it see it as
            // present.
            planned_.insert(entry.path.native());
        }
        Step(entry, UndoOutcome::FolderMade, entry.path);
    }

    // The pair's other folder's path for a Twin entry, empty when the pair is not known.
    Path OtherSide(const JournalEntry& entry) const {
        for (const TwinPairRecord& pair : pairs_) {
            // Pairs are matched by name against the entry's subject. A pair whose folder text does
            // not normalise is passed over.
            if (pair.name != entry.subject)
                continue;
            const Path elder = NormalizePath(pair.elder.folderText).value_or(Path());
            const Path younger = NormalizePath(pair.younger.folderText).value_or(Path());
            if (elder.empty() || younger.empty())
                continue;
            // The pair's root folder itself has no other side. For an entry "/e/x/f" under elder
            // "/e", the result is the younger folder joined with "x/f".
            if (PathIsAtOrBelow(entry.path, elder) && entry.path != elder)
                return younger / entry.path.lexically_relative(elder);
            if (PathIsAtOrBelow(entry.path, younger) && entry.path != younger)
                return elder / entry.path.lexically_relative(younger);
        }
        return {};
    }

    // A Twin deletion brought back: the other side gets a copy too, so that the pair holds it
    // on both sides and the next run has no deletion to carry over.
    void CopyAcross(const JournalEntry& entry, const Path& restored) {
        const Path other = OtherSide(entry);
        // Nothing is overwritten: the copy is skipped when the pair is unknown or something
        // already stands on the other side.
        if (other.empty() || Now(other).present)
            return;
        if (!options_.dryRun) {
            ErrorCode error = MakeFolderChain(platform_, other.parent_path());
            Result<Path> temporary = Result<Path>::Error(error);
            // The copy goes to a temporary beside the target first and is then renamed onto it,
            // and the temporary is removed if the rename fails, so only a finished copy takes the
            // target's name.
            if (error == 0)
                temporary = platform_.CopyToTemporary(restored, other);
            if (temporary) {
                error = platform_.Rename(*temporary, other, false);
                if (error != 0)
                    platform_.RemoveFile(*temporary);
            } else {
                error = temporary.error();
            }
            if (error != 0)
                return Step(entry, UndoOutcome::Failed, other,
                            "not copied to the pair's other folder: " + ErrorWords(error));
            // The row names the restored file as its source, which ties the copy across to the
            // restoration it follows.
            Record(JournalAction::Copied, other, restored, {});
        } else {
            planned_.insert(other.native());
        }
        Step(entry, UndoOutcome::CopiedAcross, other);
    }

    void BringBack(const JournalEntry& entry, bool replaced) {
        subject_ = entry.subject;
        // For trashed entries, kept is the entry's place in the trash; for the others it is a
        // history or shadow path.
        const bool trashed = entry.action == JournalAction::Trashed;
        const Standing kept = Now(entry.kept);
        // Both a recorded kept place and something standing there now are needed. The message
        // tells which of the two is missing.
        if (entry.kept.empty() || !kept.present)
            return Step(entry, UndoOutcome::NotRecoverable, {},
                        entry.kept.empty() ? std::string("no place was recorded")
                                           : "no longer at " + entry.kept.native() +
                                                 (trashed ? " (emptied from the trash?)"
                                                          : " (its generation was pruned?)"));
        Standing now = Now(entry.path);
        // An unreadable original path fails the entry rather than risking a move onto it.
        if (now.error != 0)
            return Step(entry, UndoOutcome::Failed, {},
                        "its path cannot be read: " + ErrorWords(now.error));
        // Only for a replacement whose current version is still exactly what the run left. The
        // run's version is moved into the old one's kept place, and so numbered if that name is
        // taken.
        if (now.present && replaced && entry.left && now.version == entry.left) {
            // The run's own version, unchanged: it takes the old one's place, so that undoing
            // this undo swaps them back.
            Result<Path> aside = Move(entry.path, entry.kept);
            if (!aside)
                return Step(entry, UndoOutcome::Failed, entry.path,
                            "the run's version could not be moved aside: " +
                                ErrorWords(aside.error()));
            if (options_.dryRun)
                goneInPlan_.insert(entry.path.native());
            Record(JournalAction::MovedAway, entry.path, {}, *aside);
            Step(entry, UndoOutcome::MovedAside, *aside);
            // Clearing now sends the old version back to the original path below.
            now = Standing{};
        }
        Path target = entry.path;
        UndoOutcome outcome = UndoOutcome::Restored;
        // Anything else still at the path gets a name beside it. A folder either there or coming
        // back gets the folder form of that name.
        if (now.present) {
            target = BesideName(entry.path, now.folder || kept.folder);
            outcome = UndoOutcome::RestoredBeside;
            if (target.empty())
                return Step(entry, UndoOutcome::Failed, {}, "no free name beside it");
        }
        Path placed = target;
        if (trashed) {
            if (ErrorCode error = FromTrash(entry.kept, target))
                return Step(entry, UndoOutcome::Failed, target,
                            "not brought back from the trash: " + ErrorWords(error));
        } else {
            Result<Path> moved = Move(entry.kept, target);
            if (!moved)
                return Step(entry, UndoOutcome::Failed, target,
                            "not brought back: " + ErrorWords(moved.error()));
            // A move may number the target, so placed takes the name actually used.
            placed = *moved;
        }
        if (options_.dryRun) {
            // In a dry run the placed path appears and the kept place becomes free.
            goneInPlan_.erase(placed.native());
            goneInPlan_.insert(entry.kept.native());
        }
        Record(outcome == UndoOutcome::Restored ? JournalAction::Restored
                                                : JournalAction::RestoredBeside,
               placed, entry.kept, {});
        Step(entry, outcome, placed,
             outcome == UndoOutcome::RestoredBeside ? "the path holds a changed version"
                                                    : std::string());
        // Only a Twin entry deleted because the other side deleted it, and restored at its own
        // path, is copied across.
        if (feature_ == ReportFeature::Twin && entry.reason == JournalReason::DeletedOtherSide &&
            outcome == UndoOutcome::Restored)
            CopyAcross(entry, placed);
    }

    // An undo's own restoration, taken back: the version goes where it came from.
    void TakeRestoration(const JournalEntry& entry) {
        subject_ = entry.subject;
        const Standing now = Now(entry.path);
        if (!now.present)
            return Step(entry, UndoOutcome::LeftAlone, {}, "no longer there");
        // A folder (a Forgets entry) has no version of its own to compare: it goes back whole.
        const bool unchanged = now.folder ? !entry.left : now.version == entry.left;
        if (!unchanged)
            return Step(entry, UndoOutcome::LeftAlone, entry.path, "changed since");
        // Forgets restorations go back to the trash rather than to their recorded source.
        if (feature_ == ReportFeature::Forgets) {
            if (options_.dryRun) {
                goneInPlan_.insert(entry.path.native());
                return Step(entry, UndoOutcome::MovedAside, {});
            }
            Path trashedAs;
            if (ErrorCode error = platform_.MoveToTrash(entry.path, &trashedAs))
                return Step(entry, UndoOutcome::Failed, entry.path,
                            "not moved to the trash: " + ErrorWords(error));
            Record(JournalAction::Trashed, entry.path, {}, trashedAs);
            return Step(entry, UndoOutcome::MovedAside, trashedAs);
        }
        // Other features move the version back to the source the restoration row recorded,
        // numbered if that name is taken.
        Result<Path> moved = Move(entry.path, entry.source);
        if (!moved)
            return Step(entry, UndoOutcome::Failed, entry.path,
                        "not moved back: " + ErrorWords(moved.error()));
        if (options_.dryRun)
            goneInPlan_.insert(entry.path.native());
        Record(JournalAction::MovedAway, entry.path, {}, *moved);
        Step(entry, UndoOutcome::MovedAside, *moved);
    }

    Platform& platform_;
    const std::vector<TwinPairRecord>& pairs_;
    const UndoOptions& options_;
    ActionJournalWriter* writer_;
    const ReportFeature feature_;
    const std::int64_t nowS_;
    std::string subject_;
    // A dry run's view of what it would have changed.
    std::set<std::string> planned_;
    std::set<std::string> goneInPlan_;
};

} // namespace

std::string_view UndoOutcomeWord(UndoOutcome outcome) {
    switch (outcome) {
    case UndoOutcome::Restored:
        return "restored";
    case UndoOutcome::RestoredBeside:
        return "restored beside";
    case UndoOutcome::CopiedAcross:
        return "copied to the other folder";
    case UndoOutcome::MovedAside:
        return "moved aside";
    case UndoOutcome::CopyRemoved:
        return "copy removed";
    case UndoOutcome::FolderMade:
        return "folder made";
    case UndoOutcome::NotRecoverable:
        return "not recoverable";
    case UndoOutcome::LeftAlone:
        return "left alone";
    case UndoOutcome::Failed:
        return "failed";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::uint64_t UndoReport::Count(UndoOutcome outcome) const {
    return static_cast<std::uint64_t>(std::count_if(
        steps.begin(), steps.end(), [&](const UndoStep& s) { return s.outcome == outcome; }));
}

Path RestoredBesideName(Platform& platform, const Path& path, std::int64_t nowS) {
    // The date uses the local offset at nowS, so "report.txt" becomes "report (restored
    // YYYY-MM-DD).txt" with the day filled in. Only the last extension stays at the end.
    const std::string date = FormatLocalTime("%Y-%m-%d", nowS, platform.UtcOffsetAt(nowS));
    return path.parent_path() /
           (path.stem().native() + " (restored " + date + ")" + path.extension().native());
}

Result<UndoReport> UndoJournalRun(Platform& platform, ActionJournal& journal, std::int64_t run,
                                  const std::vector<TwinPairRecord>& pairs,
                                  const UndoOptions& options) {
    using R = Result<UndoReport>;
    auto found = journal.RunOf(run);
    // A read error passes through as is, a run that is not found gives ENOENT, and an unknown
    // feature word gives EBADMSG.
    if (!found)
        return R::Error(found.error());
    if (!*found)
        return R::Error(ENOENT);
    const JournalRun& taken = **found;
    const auto feature = FeatureOfWord(taken.start.feature);
    if (!feature)
        return R::Error(EBADMSG);
    // All of the run's entries are read, with an empty filter.
    auto entries = journal.Entries(run, {});
    if (!entries)
        return R::Error(entries.error());

    std::optional<ActionJournalWriter> writer;
    if (!options.dryRun) {
        // A real undo opens its own journal run, tied to the run it undoes, before acting.
        writer.emplace(platform, journal, options.by, run);
        writer->RunStarted(*feature, platform.NowNs() / kNsPerSecond);
    }
    Undoer undoer(platform, taken, pairs, options, writer ? &*writer : nullptr);
    // Newest first: a folder the run removed is back before the files that return into it, and
    // an undo's swap is taken apart in the order it was made.
    for (auto it = entries->rbegin(); it != entries->rend(); ++it)
        undoer.Take(*it);

    UndoReport report;
    report.steps = std::move(undoer.steps);
    // Only a real undo closes a journal run, as "failures" if any step failed and as "completed"
    // otherwise. A dry run leaves undoRun unset.
    if (writer)
        report.undoRun =
            writer->RunEnded(*feature, platform.NowNs() / kNsPerSecond,
                             undoer.failed ? "failures" : "completed", JournalRetention{});
    return report;
}

} // namespace orv
