// Undo over the fake platform: each case a run's rows and the disk as the user left it since;
// the dry run must foresee exactly what the undo then does, and the undo must leave the disk
// as the case says, never overwriting what stands at a path.

#include "app/UndoRun.h"
#include "platform/fake/FakePlatform.h"
#include "support/CaseName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace orv {
namespace {

using ::testing::ElementsAreArray;

// The fake's fixed clock in nanoseconds. Cases give their files times a little before it.
constexpr std::int64_t kNowNs = 1'800'000'000'000'000'000;

// The outcomes are the undo's steps in order. The after list is fake.Tree("/"), where folder
// entries end in "/".
struct UndoCase {
    std::string name;
    std::string feature;
    // The disk after the run, and the rows the run left.
    std::function<std::vector<JournalEntry>(FakePlatform&)> before;
    std::vector<UndoOutcome> outcomes;
    std::vector<std::string> after; // the tree of "/" once the undo is done
};

void PrintTo(const UndoCase& c, std::ostream* out) {
    *out << c.name;
}

// A version is its size and modification time. The changed-file case relies on a later write
// changing these from what the journal recorded.
JournalVersion VersionOf(FakePlatform& fake, const Path& path) {
    const auto info = fake.Info(path);
    return JournalVersion{info->size, info->mtimeNs};
}

// Rows default to the subject "Docs", while twins rows pass "pair" to match the pair record below.
JournalEntry Row(JournalAction action, JournalReason reason, const Path& path, const Path& kept,
                 std::string subject = "Docs") {
    JournalEntry entry;
    entry.action = action;
    entry.reason = reason;
    entry.path = path;
    entry.kept = kept;
    entry.subject = std::move(subject);
    return entry;
}

// A replacement the run made: the new version at `path`, the old one at `kept`.
JournalEntry Replaced(FakePlatform& fake, const Path& path, const Path& kept) {
    // The contents and times differ, so VersionOf tells the new version from the old one.
    fake.AddFile(path, "new", kNowNs - 10);
    fake.AddFile(kept, "old!", kNowNs - 100);
    JournalEntry entry = Row(JournalAction::Replaced, JournalReason::Newer, path, kept);
    entry.left = VersionOf(fake, path);
    entry.displaced = VersionOf(fake, kept);
    return entry;
}

class UndoCases : public ::testing::TestWithParam<UndoCase> {
protected:
    UndoCases() { fake.SetNow(kNowNs); }

    // The rows are recorded as one completed run of the case's feature, and its id is returned.
    // Each row is copied so its run field can be set before recording.
    std::int64_t Journal(const std::vector<JournalEntry>& rows) {
        const std::int64_t run = *journal->BeginRun({GetParam().feature, "run", 1, 0});
        for (JournalEntry row : rows) {
            row.run = run;
            journal->Record(row);
        }
        journal->EndRun(run, 2, "completed");
        return run;
    }

    static std::vector<UndoOutcome> Outcomes(const UndoReport& report) {
        std::vector<UndoOutcome> outcomes;
        for (const UndoStep& step : report.steps)
            outcomes.push_back(step.outcome);
        return outcomes;
    }

    FakePlatform fake;
    std::unique_ptr<ActionJournal> journal = MakeMemoryActionJournal();
    // One twin pair named "pair" joins /e and /y. Every undo receives it, so twins rows can reach
    // both sides.
    const std::vector<TwinPairRecord> pairs = {
        TwinPairRecord{"pair", {"/e", ""}, "pair", {"/y", ""}}};
};

TEST_P(UndoCases, DryRunForeseesTheUndoAndTheUndoLeavesTheDiskAsSaid) {
    const UndoCase& c = GetParam();
    const std::int64_t run = Journal(c.before(fake));
    const std::vector<std::string> treeBefore = fake.Tree("/");

    // The dry run goes first. It must leave the tree exactly as it was and report an undoRun of 0.
    auto plan = UndoJournalRun(fake, *journal, run, pairs, UndoOptions{.dryRun = true});
    ASSERT_TRUE(plan);
    EXPECT_EQ(fake.Tree("/"), treeBefore) << "a dry run changes nothing";
    EXPECT_EQ(plan->undoRun, 0);

    auto undo = UndoJournalRun(fake, *journal, run, pairs, UndoOptions{});
    ASSERT_TRUE(undo);
    EXPECT_THAT(Outcomes(*undo), ElementsAreArray(c.outcomes));
    EXPECT_EQ(Outcomes(*plan), Outcomes(*undo));
    // Placements are compared step by step. The loop stops at the shorter list, so a length
    // mismatch, already reported above, cannot index past the end.
    for (std::size_t i = 0; i < undo->steps.size() && i < plan->steps.size(); ++i)
        EXPECT_EQ(plan->steps[i].placedAt, undo->steps[i].placedAt) << i;
    EXPECT_EQ(fake.Tree("/"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoCases,
    ::testing::Values(
        UndoCase{"replacement swaps with the shadow copy",
                 "mirror",
                 [](FakePlatform& fake) {
                     // The new version is moved aside first, while the old one still sits at
                     // s/g1/a.txt, so it takes the name a-2.txt. The old version is then restored
                     // to /m.
                     return std::vector<JournalEntry>{Replaced(fake, "/m/a.txt", "/s/g1/a.txt")};
                 },
                 {UndoOutcome::MovedAside, UndoOutcome::Restored},
                 {"m/", "m/a.txt", "s/", "s/g1/", "s/g1/a-2.txt"}},
        UndoCase{"a changed file keeps its place, the old version goes beside",
                 "mirror",
                 [](FakePlatform& fake) {
                     auto rows = std::vector<JournalEntry>{Replaced(fake, "/m/a.txt", "/s/a.txt")};
                     // This later write no longer matches the recorded left version, so the undo
                     // leaves it in place. It puts the old version beside it under a "restored"
                     // name instead.
                     fake.AddFile("/m/a.txt", "the user's", kNowNs - 5);
                     return rows;
                 },
                 {UndoOutcome::RestoredBeside},
                 {"m/", "m/a (restored 2027-01-15).txt", "m/a.txt", "s/"}},
        UndoCase{"a pruned generation is not recoverable, a removal neither",
                 "mirror",
                 [](FakePlatform& fake) {
                     // The kept path of the moved-away row is never created, and the removal has
                     // no kept path, so neither row can be undone.
                     fake.AddFolder("/m");
                     return std::vector<JournalEntry>{
                         Row(JournalAction::MovedAway, JournalReason::GoneFromSource, "/m/b",
                             "/s/gone/b"),
                         Row(JournalAction::Removed, JournalReason::GoneFromSource, "/m/c", {})};
                 },
                 {UndoOutcome::NotRecoverable, UndoOutcome::NotRecoverable},
                 {"m/"}},
        UndoCase{"a carried deletion comes back on both sides",
                 "twins",
                 [](FakePlatform& fake) {
                     fake.AddFolder("/e");
                     // The deleted file waits in the history generation. The undo remakes /y/sub,
                     // restores the file into it, then copies it across to /e.
                     fake.AddFile("/h/g1/sub/f.txt", "f", kNowNs - 100);
                     return std::vector<JournalEntry>{
                         Row(JournalAction::MovedAway, JournalReason::DeletedOtherSide,
                             "/y/sub/f.txt", "/h/g1/sub/f.txt", "pair"),
                         Row(JournalAction::FolderRemoved, JournalReason::EmptiedFolder, "/y/sub",
                             {}, "pair")};
                 },
                 {UndoOutcome::FolderMade, UndoOutcome::Restored, UndoOutcome::CopiedAcross},
                 {"e/", "e/sub/", "e/sub/f.txt", "h/", "h/g1/", "h/g1/sub/", "y/", "y/sub/",
                  "y/sub/f.txt"}}),
    [](const auto& info) { return test::CaseName(info.param.name); });

} // namespace
} // namespace orv
