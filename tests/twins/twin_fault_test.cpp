// Failures during a Twin run: each is reported, and none leaves the pair in a state the user
// did not ask for.

#include "records/RecordFiles.h"
#include "twins/TwinFakeFixture.h"

#include <algorithm>

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

using TwinFaultTest = TwinFakeTest;

TEST_F(TwinFaultTest, AListThatCannotBeSavedSaysSoAndIsNotLeftHalf) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    platform.FailOn(FakeOp::OutputSync, DraftOf("P"), EIO);
    RunNow();
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::PairListNotSaved, "P", ListOf("P").native())));
    EXPECT_FALSE(platform.Exists(ListOf("P")));
    EXPECT_FALSE(platform.Exists(DraftOf("P")));

    platform.ClearFailures();
    events.reports.clear();
    RunNow();
    EXPECT_THAT(events.reports, ElementsAre());
    EXPECT_TRUE(platform.Exists(ListOf("P")));
}

TEST_F(TwinFaultTest, AListThatCannotBeMadeSaysSo) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    platform.FailOn(FakeOp::OpenOutput, ListOf("P").native() + ".new", EROFS);
    RunNow();
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::PairListNotSaved, "P")));
    EXPECT_EQ(platform.ReadContent("/y/a.txt"), "a");
}

// Without the run's record a kill would leave its partial copies as ordinary files: the user
// hears of it, and the run goes on.
TEST_F(TwinFaultTest, ARunRecordThatCannotBeWrittenSaysSo) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    const Path ledger = ListOf("P").parent_path() / std::string(kRunLedgerFile);
    platform.FailOn(FakeOp::WriteFileAtomic, ledger, ENOSPC);
    RunNow();
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::RunLedgerNotWritten, "", ledger.native())));
    EXPECT_EQ(events.reports[0].error, ENOSPC);
    EXPECT_EQ(platform.ReadContent("/y/a.txt"), "a");
}

// A copy run stopped midway (the program ended, the drive's job called off) saves no part of
// a list: the last whole one stays, so that a deletion the user makes before the next run is
// carried over rather than copied back.
TEST_F(TwinFaultTest, ACopyRunStoppedMidwayLeavesTheLastListWhole) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        platform.AddFile(Path("/e") / name, name, kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    const auto last = platform.ReadContent(ListOf("P"));
    for (const char* name : {"n1.txt", "n2.txt", "n3.txt"})
        platform.AddFile(Path("/e") / name, name, kT0);

    RunStoppedAtCopy(2);
    EXPECT_EQ(platform.ReadContent(ListOf("P")), last);
    EXPECT_FALSE(platform.Exists(DraftOf("P")));

    platform.RemoveTree("/y/c.txt");
    events.reports.clear();
    RunNow();
    EXPECT_FALSE(platform.Exists("/e/c.txt")) << "the user's deletion carried over";
    EXPECT_EQ(platform.Tree("/y"), (Tree{"a.txt", "b.txt", "n1.txt", "n2.txt", "n3.txt"}));
    EXPECT_EQ(platform.Tree("/e"), platform.Tree("/y"));
}

// --- a deletion that could not be carried over is not undone ----------------------------------

struct CarryOverCase {
    const char* name;
    const char* kept; // the side where the user kept the entries
    const char* lost; // the side where the user deleted them
    bool history;
};

void PrintTo(const CarryOverCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedCarryOverTest : public TwinFakeTest,
                            public ::testing::WithParamInterface<CarryOverCase> {};

TEST_P(FailedCarryOverTest, IsNotUndoneAndTheNextRunCarriesItOver) {
    const CarryOverCase& c = GetParam();
    state.twin.historyOn = c.history;
    state.general.deletionGuardPercent = 0; // the mass-deletion guard is tested on its own
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/sub/b.txt", "b", kT0);
    platform.AddFile("/e/keep.txt", "k", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    ASSERT_EQ(platform.Tree("/y"), (Tree{"a.txt", "keep.txt", "sub/", "sub/b.txt"}));

    const Path kept(c.kept);
    const Path lost(c.lost);
    platform.RemoveTree(lost / "a.txt");
    platform.RemoveTree(lost / "sub");
    const FakeOp op = c.history ? FakeOp::Rename : FakeOp::RemoveFile;
    platform.FailOn(op, kept / "a.txt", EACCES);
    platform.FailOn(op, kept / "sub/b.txt", EACCES);
    events.reports.clear();
    RunNow();

    EXPECT_EQ(platform.Tree(kept), (Tree{"a.txt", "keep.txt", "sub/", "sub/b.txt"}));
    EXPECT_EQ(platform.Tree(lost), (Tree{"keep.txt"})) << "nothing is copied back";
    const ReportCode code = c.history ? ReportCode::EntryNotMoved : ReportCode::EntryNotDeleted;
    EXPECT_THAT(events.reports, ElementsAre(ReportIs(code, "P", (kept / "a.txt").native()),
                                            ReportIs(code, "P", (kept / "sub/b.txt").native())));

    platform.ClearFailures();
    events.reports.clear();
    RunNow();
    EXPECT_THAT(events.reports, ElementsAre());
    EXPECT_EQ(platform.Tree(kept), (Tree{"keep.txt"}));
    EXPECT_EQ(platform.Tree(lost), (Tree{"keep.txt"}));
    if (c.history) {
        const Tree history = platform.Tree("/hist");
        EXPECT_EQ(std::count_if(history.begin(), history.end(),
                                [](const std::string& p) { return p.ends_with("/a.txt"); }),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, FailedCarryOverTest,
                         ::testing::Values(CarryOverCase{"DeletedOnTheYounger", "/e", "/y", true},
                                           CarryOverCase{"DeletedOnTheElder", "/y", "/e", true},
                                           CarryOverCase{"HistoryOff", "/e", "/y", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::test
