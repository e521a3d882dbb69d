/*
 * Turns a ReportCode into the text of its own enumerator name, for logs and test output. One
 * switch built from a stringizing macro maps each code to a literal, and a fallback catches values
 * that match no enumerator. It keeps no state, and the returned view points at a string literal,
 * so it stays valid after the call returns.
 */
#include "res/Report.h"

namespace orv {

// No default case is written, so compilers that warn on enumerators missing from a switch can
// point at a code added to ReportCode but not listed here; such a code would otherwise reach the
// fallback below.
std::string_view ReportCodeName(ReportCode code) {
    switch (code) {
// The macro writes the case label and the returned text from one token, so name and label cannot
// drift apart: ORV_REPORT_NAME(PairFolderMissing) becomes case ReportCode::PairFolderMissing:
// return "PairFolderMissing";
#define ORV_REPORT_NAME(name)                                                                      \
    case ReportCode::name:                                                                         \
        return #name;
        // Each argument must name an enumerator of ReportCode or the case fails to compile, and
        // listing one twice makes a duplicate case label, which fails too.
        ORV_REPORT_NAME(ForgetsDeleteFailed)
        ORV_REPORT_NAME(ForgetsTrashFailed)
        ORV_REPORT_NAME(ForgetsFolderRefused)
        ORV_REPORT_NAME(ForgetsFolderMoved)
        ORV_REPORT_NAME(MirrorLayoutUnusable)
        ORV_REPORT_NAME(SourceNotAbsolute)
        ORV_REPORT_NAME(SourceInsideMirrorFolder)
        ORV_REPORT_NAME(SourceWithoutFolderName)
        ORV_REPORT_NAME(SourceCopyFolderTaken)
        ORV_REPORT_NAME(SourceMissing)
        ORV_REPORT_NAME(SourceEmptyCopyKept)
        ORV_REPORT_NAME(SourceGoneDuringRemoval)
        ORV_REPORT_NAME(SourceShadowUnavailable)
        ORV_REPORT_NAME(PairFolderNotAbsolute)
        ORV_REPORT_NAME(PairVolumeMismatch)
        ORV_REPORT_NAME(PairFolderIsRoot)
        ORV_REPORT_NAME(PairFoldersOverlap)
        ORV_REPORT_NAME(PairInsideHistoryFolder)
        ORV_REPORT_NAME(PairInsideListFolder)
        ORV_REPORT_NAME(PairInsideMirrorFolder)
        ORV_REPORT_NAME(PairInsideForgetsFolder)
        ORV_REPORT_NAME(PairListUnreadable)
        ORV_REPORT_NAME(PairFolderNotCreated)
        ORV_REPORT_NAME(PairFolderMissing)
        ORV_REPORT_NAME(PairFolderUnreadable)
        ORV_REPORT_NAME(PairFolderNotAFolder)
        ORV_REPORT_NAME(PairListNotRenewed)
        ORV_REPORT_NAME(PairListOtherFolders)
        ORV_REPORT_NAME(PairFolderAbsent)
        ORV_REPORT_NAME(PairFolderGoneBeforeSync)
        ORV_REPORT_NAME(PairFolderGoneDuringSync)
        ORV_REPORT_NAME(PairFolderChangedBeforeCopy)
        ORV_REPORT_NAME(PairFolderGoneDuringCopy)
        ORV_REPORT_NAME(PairListNotWritten)
        ORV_REPORT_NAME(PairHistoryUnavailable)
        ORV_REPORT_NAME(PairDeletionsHeld)
        ORV_REPORT_NAME(SourceRemovalsHeld)
        ORV_REPORT_NAME(HoldCleared)
        ORV_REPORT_NAME(HoldAnswerVoid)
        ORV_REPORT_NAME(PairSideMoved)
        ORV_REPORT_NAME(PairSideMovedEmpty)
        ORV_REPORT_NAME(SourceMoved)
        ORV_REPORT_NAME(SourceMovedEmpty)
        ORV_REPORT_NAME(ConflictResolved)
        ORV_REPORT_NAME(ConflictChoiceGone)
        ORV_REPORT_NAME(EntryStatusUnknown)
        ORV_REPORT_NAME(EntryOtherKind)
        ORV_REPORT_NAME(EntryOtherSpelling)
        ORV_REPORT_NAME(SurvivorChanged)
        ORV_REPORT_NAME(EntryDatedAhead)
        ORV_REPORT_NAME(ModesNotKept)
        ORV_REPORT_NAME(EntryNotCopied)
        ORV_REPORT_NAME(EntryNotReplaced)
        ORV_REPORT_NAME(EntryNotMoved)
        ORV_REPORT_NAME(EntryNotDeleted)
        ORV_REPORT_NAME(FolderNotMade)
        ORV_REPORT_NAME(EntryChangedWhileCopied)
        ORV_REPORT_NAME(FilesystemNotFlushed)
        ORV_REPORT_NAME(RunLedgerNotWritten)
        ORV_REPORT_NAME(PairListNotSaved)
        ORV_REPORT_NAME(RecordDamaged)
        ORV_REPORT_NAME(EntryNotRecorded)
        ORV_REPORT_NAME(FurtherEntriesLeftOut)
#undef ORV_REPORT_NAME
    }
    // Reached only for a value outside the named enumerators, such as
    // static_cast<ReportCode>(200), which the one-byte underlying type can hold.
    return "Unknown";
}

} // namespace orv
