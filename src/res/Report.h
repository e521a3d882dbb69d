#pragma once

// What the automatic work tells the user: a situation it met and its parameters, never words.
// Each user interface puts a report into its own language (RenderReportEnglish for
// orvanta-cli, RenderReportJapanese for the tray), so the engines stay free of texts and the
// tray can take its words from the string table. The type lives here, at the bottom of the
// core, so that the renderers beside the string table can see it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

enum class ReportFeature : std::uint8_t { Forgets, Mirror, Twin };

// One code per situation. The comments name the parameters each code fills beyond the feature;
// `subject` is the Mirror source's display name (its path when it has none) or the Twin pair's
// name wherever the feature is Mirror or Twin, except for MirrorLayoutUnusable.
enum class ReportCode : std::uint8_t {
    // The Forgets folder.
    ForgetsDeleteFailed,  // path: the entry that could not be deleted; error
    ForgetsTrashFailed,   // path: the entry that could not be moved to the trash; error
    ForgetsFolderRefused, // path: the folder (the root, the home folder or one holding it)
    ForgetsFolderMoved,   // path: the folder it now resolves to; detail: the one at arming

    // The Mirror folder as a whole: nothing is copied this run. path: the Mirror folder.
    MirrorLayoutUnusable,

    // A Mirror source skipped for this run. path: the source's path text.
    SourceNotAbsolute,
    SourceInsideMirrorFolder,
    SourceWithoutFolderName,
    SourceCopyFolderTaken, // an earlier source of the list owns the same mirror copy folder
    // The source folder is not there (a drive not plugged in), or is not a folder: its mirror
    // copy is kept as it is. error: ENOENT, or ENOTDIR for an entry of another kind.
    SourceMissing,

    // A Mirror source's run. path: the source folder.
    SourceEmptyCopyKept,     // the source holds nothing, so its mirror copy is kept as it is
    SourceGoneDuringRemoval, // the removal pass stopped
    // Shadow copies are on but the shadow folder cannot be used: only additions are copied,
    // nothing in the mirror copy is replaced or removed. path: the shadow folder; error.
    SourceShadowUnavailable,

    // A Twin pair skipped for this run.
    PairFolderNotAbsolute,   // path: the folder text
    PairVolumeMismatch,      // path: the folder; detail: the volume name the pair records
    PairFolderIsRoot,        // path: the root folder
    PairFoldersOverlap,      // path: the elder folder; detail: the younger folder
    PairInsideHistoryFolder, // path: a folder of the pair; detail: the history folder
    PairInsideListFolder,    // path: a folder of the pair; detail: the folder of the list files
    PairInsideMirrorFolder,  // path: a folder of the pair; detail: the Mirror folder
    PairInsideForgetsFolder, // path: a folder of the pair; detail: the Forgets folder
    PairListUnreadable,      // path: the list file (or its change times); error, or detail:
                             // the damaged line
    PairFolderNotCreated,    // path: the folder; error
    PairFolderMissing,       // path: the folder
    PairFolderUnreadable,    // path: the folder; error when known
    PairFolderNotAFolder,    // path: the entry standing in the folder's place

    // A Twin pair's run.
    PairListNotRenewed,   // path: the list file; error. The copy run is skipped.
    PairListOtherFolders, // path: the list file. No deletion is carried over.
    // path: the elder folder; detail: the younger folder (one of them is meant).
    PairFolderAbsent,            // no deletion is carried over
    PairFolderGoneBeforeSync,    // the pair waits for the next run
    PairFolderGoneDuringSync,    // the pair waits for the next run
    PairFolderChangedBeforeCopy, // the copy run is skipped and the list dropped
    PairFolderGoneDuringCopy,    // the list is dropped
    PairListNotWritten,          // path: the list file; error. Neither written nor removed.
    // History is on but the history folder cannot be used: only additions are copied, nothing
    // is replaced, removed or carried over and the list file stays. path: the history folder
    // (empty when not set); error when known.
    PairHistoryUnavailable,
    // Too many deletions at once (or one side's top level nearly gone): none is carried over
    // until the user confirms or restores them; only additions are copied. path: the folder
    // that lost them; detail: their number.
    PairDeletionsHeld,
    // A Mirror source's removal pass would remove too much at once: nothing is removed until the
    // user confirms; new and changed files still go across. path: the source's mirror copy;
    // detail: the number of removals.
    SourceRemovalsHeld,
    // A hold whose cause is gone (or that the user decided on) is over. path: the folder it
    // was about (the pair's elder folder, or the source's mirror copy).
    HoldCleared,
    // An answer to a hold that no longer stands as it was answered (the hold changed, went or
    // cannot be read, or the answer names no hold): nothing is done by it, and it is removed.
    // path: the pair's elder folder or the source's mirror copy, where known; detail: the
    // answer ("confirm", "restore", or empty when it cannot be read).
    HoldAnswerVoid,
    // A folder of the pair now resolves to another folder or lies on another filesystem than at
    // its last run: nothing is copied, carried over or removed until the user confirms it.
    // path: the folder now; detail: the folder it was.
    PairSideMoved,
    // A moved folder the user confirmed is an empty folder on its parent's filesystem (a drive
    // not mounted): the confirmation is refused. path: the folder.
    PairSideMovedEmpty,
    // A Mirror source now resolves to another folder or lies on another filesystem than at its
    // last run: nothing is copied from it or removed from its mirror copy until the user
    // confirms it. path: the source folder now; detail: the folder it was.
    SourceMoved,
    // A moved source the user confirmed is an empty folder on its parent's filesystem: the
    // confirmation is refused. path: the source folder.
    SourceMovedEmpty,
    // The user's choice between two versions (one dated ahead, or of another kind) was carried
    // out. path: the entry on the side whose version was kept; detail: where the other side's
    // version went (history, or a "-conflict" name beside it).
    ConflictResolved,
    // The version the user chose to keep is no longer there: the choice is dropped and both
    // sides stay as they are. path: the entry that was to be kept.
    ConflictChoiceGone,

    // One entry a Mirror or Twin walk left alone. path: the entry.
    EntryStatusUnknown, // error
    EntryOtherKind,     // the other side holds another kind of entry under this name
    EntryOtherSpelling, // the destination holds the name in another spelling
    // Deleted on one side but changed on the other since the last run (its status-change time
    // moved though its size and last-write second did not): kept and copied back.
    SurvivorChanged,
    // Two versions differ and one is dated more than a day ahead of the clock: both are kept
    // as they are, neither replaces the other. path: the entry on the elder side.
    EntryDatedAhead,
    // The destination's filesystem keeps no file modes (it refuses chmod): copies there stand
    // without their source's mode. Once a run. path: the first such copy.
    ModesNotKept,

    // An operation of a Mirror or Twin walk that failed; the run goes on with the next entry
    // and ends with failures. path: the entry; error.
    EntryNotCopied,   // no copy was made where the entry is missing; detail: the source entry
    EntryNotReplaced, // the entry keeps its old version; detail: the newer entry
    EntryNotMoved,    // not moved into history or the shadow folder; detail: where it was to go
    EntryNotDeleted,  // not deleted
    FolderNotMade,    // a folder the copy needed could not be made
    // The entry changed on every try to copy it: the copy was dropped and the destination
    // keeps its previous version until the next run. path: the entry; detail: the destination.
    EntryChangedWhileCopied,
    // What the run wrote may not have reached the disk. path: a folder on that filesystem;
    // error.
    FilesystemNotFlushed,
    // The record that lets a later run clear away this run's partial copies could not be
    // written: should the run be killed, what it was copying stays beside its targets and
    // counts as the user's. The run goes on. path: the record file; error.
    RunLedgerNotWritten,
    // A Twin pair's list could not be saved: the next run carries no deletion over, so what
    // is deleted before it comes back. path: the list file; error when known.
    PairListNotSaved,
    // A record file of ours that is not what we write (garbage, cut short, not UTF-8, a folder
    // in its place): kept aside and not used; the run does what it would do without it. Once a
    // run. path: the record file; detail: the damaged line, when known; error when it could
    // not be kept aside.
    RecordDamaged,
    // An entry whose name the list cannot hold (a line break, ";", bytes that are not UTF-8)
    // could not be kept in the record beside the list either: a deletion of it on one side is
    // not carried over, and it comes back. Once a run. path: the entry on the elder side; error.
    EntryNotRecorded,

    // A worker's reports reached their limit; no path.
    FurtherEntriesLeftOut,
};

// The number of codes; FurtherEntriesLeftOut stays the last one.
inline constexpr std::size_t kReportCodeCount =
    static_cast<std::size_t>(ReportCode::FurtherEntriesLeftOut) + 1;

struct Report {
    ReportCode code = ReportCode::FurtherEntriesLeftOut;
    ReportFeature feature = ReportFeature::Forgets;
    // Each member has an initialiser, so that a report names only the parameters it has.
    std::string subject{}; // the Mirror source or the Twin pair; empty for a feature's own folder
    std::string path{};    // the entry or folder concerned; may be empty
    std::string detail{};  // a second path or a value, where the code names one
    int error = 0;         // the errno of the failure; 0 when none or not known

    friend bool operator==(const Report&, const Report&) = default;
};

// The code's own name ("PairFolderMissing"), for logs and test output.
std::string_view ReportCodeName(ReportCode code);

// One line of English, for orvanta-cli.
std::string RenderReportEnglish(const Report& report);

// One line of Japanese, for the tray: the string table's texts where it has them (the Mirror
// folder's error caption, the source, elder and younger folder labels, the names of the run
// phases), Japanese of our own for the rest.
std::string RenderReportJapanese(const Report& report);

} // namespace orv
