#pragma once

// Taking a run back from its journal: everything the run displaced is put back at its path
// from where the journal says it went (history, shadow copies, the trash), newest action
// first. Nothing is ever overwritten: where the path now holds something the run did not leave
// there, the version brought back goes beside it as "name (restored YYYY-MM-DD).ext". What
// the run deleted for good is listed as not recoverable. Files the run merely copied stay,
// unless asked, and then only when unchanged since (they go to the trash).
//
// The undo is a run of its own in the journal, with rows of the same kinds, so it can be
// undone in turn: the version it moves out of a path goes where the one it brings back was.
// For a Twin pair, a deletion the run carried over is brought back on the side that lost it
// and copied to the other side, so both hold it and the next run carries nothing over.

#include "records/ActionJournal.h"
#include "twins/TwinSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct UndoOptions {
    bool dryRun = false;       // say what would be done; change nothing, record nothing
    bool removeCopies = false; // also take away the files the run copied, when unchanged
    std::string by = "run";    // who undoes, for the journal
};

enum class UndoOutcome : std::uint8_t {
    Restored,       // back at its path
    RestoredBeside, // the path holds a changed version: put beside it
    CopiedAcross,   // a Twin entry brought back, copied to the pair's other side
    MovedAside,     // the run's own version moved out of the way (where the old one was)
    CopyRemoved,    // a copy of the run, unchanged since, sent to the trash (--remove-copies)
    FolderMade,     // a folder the run removed, made again for what comes back into it
    NotRecoverable, // deleted for good by the run, or no longer where the journal says
    LeftAlone,      // a copy of the run (without --remove-copies), or changed since
    Failed,
};

std::string_view UndoOutcomeWord(UndoOutcome outcome);

struct UndoStep {
    JournalEntry entry; // the row of the run taken back
    UndoOutcome outcome = UndoOutcome::Failed;
    Path placedAt;   // where the version brought back (or moved aside) now is
    std::string why; // for NotRecoverable, LeftAlone and Failed
};

struct UndoReport {
    std::int64_t undoRun = 0; // the undo's own run in the journal; 0 for a dry run
    std::vector<UndoStep> steps;
    std::uint64_t Count(UndoOutcome outcome) const;
};

// The pairs of the settings, to find a Twin entry's other side.
Result<UndoReport> UndoJournalRun(Platform& platform, ActionJournal& journal, std::int64_t run,
                                  const std::vector<TwinPairRecord>& pairs,
                                  const UndoOptions& options);

// "photo.jpg" -> "photo (restored 2026-12-18).jpg"; the date is local, of `nowS`.
Path RestoredBesideName(Platform& platform, const Path& path, std::int64_t nowS);

} // namespace orv
