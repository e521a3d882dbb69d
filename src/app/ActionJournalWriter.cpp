/*
 * Maps engine acts and reports to journal rows, keeping one open run per feature in open_, indexed
 * by ReportFeature. RunStarted notes a start time. The first Record for a feature begins that run
 * in the journal through RowOf, and later records reuse its id. RunEnded clears the slot, ends the
 * run and prunes. The mutex guards open_, so acts from several threads share one run row.
 */
#include "app/ActionJournalWriter.h"

#include "app/RunTally.h"
#include "records/RecordCodec.h"

namespace orv {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

JournalAction ActionOf(ActKind kind) {
    switch (kind) {
    case ActKind::Copy:
        return JournalAction::Copied;
    case ActKind::MakeFolder:
        return JournalAction::FolderMade;
    case ActKind::Replace:
        return JournalAction::Replaced;
    case ActKind::Remove:
        return JournalAction::Removed;
    case ActKind::RemoveFolder:
        return JournalAction::FolderRemoved;
    case ActKind::MoveAway:
        return JournalAction::MovedAway;
    case ActKind::Trash:
        return JournalAction::Trashed;
    case ActKind::Hold:
        return JournalAction::Held;
    }
    // Reached only for a kind outside the cases above.
    return JournalAction::Failed;
}

JournalReason ReasonOf(ActReason reason) {
    switch (reason) {
    case ActReason::New:
        return JournalReason::New;
    case ActReason::Newer:
        return JournalReason::Newer;
    case ActReason::GoneFromSource:
        return JournalReason::GoneFromSource;
    case ActReason::DeletedOtherSide:
        return JournalReason::DeletedOtherSide;
    case ActReason::EmptiedFolder:
        return JournalReason::EmptiedFolder;
    case ActReason::Expired:
        return JournalReason::Expired;
    case ActReason::OverShare:
        return JournalReason::OverShare;
    case ActReason::MassDeletion:
        return JournalReason::MassDeletion;
    }
    return JournalReason::Reported;
}

// A version is read only for a non-empty path naming something other than a folder; a missing one
// gives none.
std::optional<JournalVersion> VersionAt(Platform& platform, const Path& path) {
    if (path.empty())
        return std::nullopt;
    auto status = platform.Status(path);
    if (!status || status->IsFolder())
        return std::nullopt;
    return JournalVersion{status->size, status->mtimeNs};
}

} // namespace

JournalEntry JournalEntryOfAct(Platform& platform, const Act& act) {
    JournalEntry entry;
    entry.atS = platform.NowNs() / kNsPerSecond;
    entry.subject = act.subject;
    entry.action = ActionOf(act.kind);
    entry.reason = ReasonOf(act.reason);
    entry.path = act.path;
    entry.source = act.source;
    entry.kept = act.kept;
    // Both reads happen after the act: a Replace records the new file at path as left, and the old
    // one, now at kept, as displaced.
    if (act.kind == ActKind::Copy || act.kind == ActKind::Replace)
        entry.left = VersionAt(platform, act.path);
    if (act.kind == ActKind::Replace || act.kind == ActKind::MoveAway || act.kind == ActKind::Trash)
        entry.displaced = VersionAt(platform, act.kept);
    return entry;
}

ActionJournalWriter::ActionJournalWriter(Platform& platform, ActionJournal& journal, std::string by,
                                         std::int64_t undoOf)
    : platform_(platform), journal_(journal), by_(std::move(by)), undoOf_(undoOf) {}

void ActionJournalWriter::RunStarted(ReportFeature feature, std::int64_t startedS) {
    const std::lock_guard lock(mutex_);
    Open& open = open_[static_cast<int>(feature)];
    // Once the run has a row, a later RunStarted leaves its start time unchanged.
    if (open.id == 0)
        open.startedS = startedS;
}

std::int64_t ActionJournalWriter::RowOf(ReportFeature feature) {
    Open& open = open_[static_cast<int>(feature)];
    if (open.id != 0)
        return open.id;
    const std::int64_t startedS =
        open.startedS != 0 ? open.startedS : platform_.NowNs() / kNsPerSecond;
    auto id = journal_.BeginRun(JournalRunStart{.feature = std::string(FeatureWord(feature)),
                                                .by = by_,
                                                .startedS = startedS,
                                                .undoOf = undoOf_});
    // When BeginRun fails, the id stays 0 and the next Record tries again.
    if (id)
        open.id = *id;
    return open.id;
}

void ActionJournalWriter::Record(ReportFeature feature, JournalEntry entry) {
    const std::lock_guard lock(mutex_);
    entry.run = RowOf(feature);
    // Without a run row, the entry is dropped.
    if (entry.run != 0)
        (void)journal_.Record(std::move(entry));
}

void ActionJournalWriter::Acted(const Act& act) {
    Record(act.feature, JournalEntryOfAct(platform_, act));
}

void ActionJournalWriter::Reported(const Report& report) {
    const RunReportKind kind = RunReportKindOf(report.code);
    // Only failed and skipped reports that name a path become rows.
    if (report.path.empty() || (kind != RunReportKind::Failed && kind != RunReportKind::Skipped))
        return;
    if (kind == RunReportKind::Skipped) {
        // A source or pair skipped run after run (a drive that is away) would otherwise leave
        // a run of its own each time: a skip is kept with the run's other rows only.
        const std::lock_guard lock(mutex_);
        // The lock is released at the end of this block, before Record takes the same
        // non-recursive mutex again.
        if (open_[static_cast<int>(report.feature)].id == 0)
            return;
    }
    JournalEntry entry;
    entry.atS = platform_.NowNs() / kNsPerSecond;
    entry.subject = report.subject;
    entry.action = kind == RunReportKind::Failed ? JournalAction::Failed : JournalAction::Skipped;
    entry.reason = JournalReason::Reported;
    entry.path = report.path;
    entry.note = std::string(ReportCodeName(report.code));
    // The note reads, for example, "<code name> (errno 13)".
    if (report.error != 0)
        entry.note += " (errno " + std::to_string(report.error) + ")";
    Record(report.feature, std::move(entry));
}

std::int64_t ActionJournalWriter::RunEnded(ReportFeature feature, std::int64_t endedS,
                                           std::string_view result,
                                           const JournalRetention& retention) {
    std::int64_t id = 0;
    {
        const std::lock_guard lock(mutex_);
        Open& open = open_[static_cast<int>(feature)];
        id = open.id;
        // The slot is reset under the lock, so the next record for the feature begins a fresh run;
        // the journal calls below run outside the lock.
        open = Open{};
    }
    // A run without a row is neither ended nor followed by a prune.
    if (id == 0)
        return 0;
    (void)journal_.EndRun(id, endedS, result);
    (void)journal_.Prune(retention, endedS);
    return id;
}

} // namespace orv
