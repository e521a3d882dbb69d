/*
 * Sorts each report code into one of four kinds, counts the held, skipped and failed reports of a
 * run, picks the run's ending result from those counts, and copies a run's counts into its
 * last-run record. Add goes through RunReportKindOf, so moving a code to another kind there
 * changes both the tally and the result EndedResult gives.
 */
#include "app/RunTally.h"

namespace orv {

RunReportKind RunReportKindOf(ReportCode code) {
    using C = ReportCode;
    switch (code) {
    case C::SourceShadowUnavailable:
    case C::PairHistoryUnavailable:
    case C::SourceEmptyCopyKept:
    case C::PairListOtherFolders:
    case C::PairFolderAbsent:
    case C::PairDeletionsHeld:
    case C::SourceRemovalsHeld:
    case C::PairSideMoved:
    case C::PairSideMovedEmpty:
    case C::SourceMoved:
    case C::SourceMovedEmpty:
        return RunReportKind::Held;
    case C::HoldCleared:
    case C::HoldAnswerVoid:
    case C::ConflictResolved:
    case C::ConflictChoiceGone:
    case C::SurvivorChanged:
    case C::ModesNotKept:
    case C::RecordDamaged:
        return RunReportKind::Note;
    case C::ForgetsDeleteFailed:
    case C::ForgetsTrashFailed:
    case C::PairListNotWritten:
    case C::PairListNotSaved:
    case C::EntryNotRecorded:
    case C::EntryNotCopied:
    case C::EntryNotReplaced:
    case C::EntryNotMoved:
    case C::EntryNotDeleted:
    case C::FolderNotMade:
    case C::FilesystemNotFlushed:
    case C::RunLedgerNotWritten:
        return RunReportKind::Failed;
    // Every code not named above counts as Skipped, so a code left out of this switch makes a run
    // end as Skipped rather than Completed.
    default:
        return RunReportKind::Skipped;
    }
}

void RunTally::Add(ReportCode code) {
    switch (RunReportKindOf(code)) {
    case RunReportKind::Held:
        ++held;
        break;
    case RunReportKind::Skipped:
        ++skipped;
        break;
    case RunReportKind::Failed:
        ++failed;
        break;
    // Notes are not counted, so a run whose only reports are notes still ends Completed.
    case RunReportKind::Note:
        break;
    }
}

RunResult RunTally::EndedResult() const {
    // Failures outrank skips, and skips outrank holds: held 3, skipped 1, failed 0 gives Skipped.
    if (failed > 0)
        return RunResult::Failures;
    if (skipped > 0)
        return RunResult::Skipped;
    if (held > 0)
        return RunResult::Held;
    return RunResult::Completed;
}

void SetRunCounts(LastRun& run, const RunCounts& c, bool forgetsDeletesDirect) {
    // The Forgets record gets a single removal count, named by how it removes: "deleted" from
    // c.removed or "trashed" from c.trashed. None of the four copy counts are written for it.
    if (run.feature == ReportFeature::Forgets) {
        if (forgetsDeletesDirect)
            run.SetCount("deleted", c.removed);
        else
            run.SetCount("trashed", c.trashed);
    } else {
        run.SetCount("copied", c.copied);
        run.SetCount("replaced", c.replaced);
        run.SetCount("removed", c.removed);
        run.SetCount("moved", c.movedAway);
    }
    // Held deletions and holds apart, as the run's own line says them.
    run.SetCount("held", c.held);
    run.SetCount("holds", c.holds);
    run.SetCount("skipped", c.skipped);
    run.SetCount("failed", c.failed);
}

} // namespace orv
