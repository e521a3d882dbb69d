#pragma once

// Turns what each feature's run does into rows of the journal of actions: the engines' acts
// as they happen (from any worker thread), and the failures and skips their reports name.
// A run gets its row with its first action or failure, so the many runs that find nothing to
// do (or only skip a drive that is away) leave nothing behind; it ends with its result. Plans
// never reach it.

#include "records/ActionJournal.h"
#include "records/RunRecords.h"
#include "res/Report.h"
#include "sync/RunCounts.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace orv {

// The row for one act, with the sizes and times of what it left and what it displaced read
// from the disk as they are now, just after the act.
JournalEntry JournalEntryOfAct(Platform& platform, const Act& act);

class ActionJournalWriter {
public:
    // `by`: who runs ("tray", "daemon", "run"); `undoOf`: the run an undo takes back.
    ActionJournalWriter(Platform& platform, ActionJournal& journal, std::string by,
                        std::int64_t undoOf = 0);

    void RunStarted(ReportFeature feature, std::int64_t startedS);
    void Acted(const Act& act);
    void Reported(const Report& report);
    void Record(ReportFeature feature, JournalEntry entry);
    // Ends the feature's run (if it has a row) with the result's word, then prunes by
    // `retention`. The id of the run that ended, 0 when it had no row.
    std::int64_t RunEnded(ReportFeature feature, std::int64_t endedS, std::string_view result,
                          const JournalRetention& retention);

    ActionJournal& journal() { return journal_; }

private:
    struct Open {
        std::int64_t startedS = 0; // 0: not started as far as the writer knows
        std::int64_t id = 0;       // 0: no row yet
    };
    // Under the lock: the run's row, begun when missing; 0 when the journal refuses.
    std::int64_t RowOf(ReportFeature feature);

    Platform& platform_;
    ActionJournal& journal_;
    const std::string by_;
    const std::int64_t undoOf_;
    std::mutex mutex_;
    Open open_[3];
};

} // namespace orv
