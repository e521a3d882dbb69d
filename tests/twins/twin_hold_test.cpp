// The mass-deletion guard of the Twin folders: which losses wait for the user, what flows
// meanwhile, and what confirming or restoring does.

#include "twins/TwinFakeFixture.h"

#include "platform/fake/FakePlatform.h"
#include "records/RecordFiles.h"
#include "sync/HoldStore.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::SizeIs;

struct GuardCase {
    const char* name;
    std::vector<std::string> files; // below both folders, synced by a first run
    std::vector<std::string> lost;  // then removed from the younger folder
    bool held;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + std::to_string(i) + ".txt");
    return names;
}

class TwinGuardTest : public TwinFakeTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(TwinGuardTest, LossesPastTheGuardWaitAndNothingIsLost) {
    const GuardCase& c = GetParam();
    for (const std::string& file : c.files)
        platform.AddFile(Path("/e") / file, "x", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    const Tree elderBefore = platform.Tree("/e");
    for (const std::string& gone : c.lost)
        platform.RemoveTree(Path("/y") / gone);

    RunNow();

    const std::vector<Hold> holds = LoadHolds(platform);
    if (c.held) {
        EXPECT_EQ(platform.Tree("/e"), elderBefore) << "nothing carried over";
        ASSERT_THAT(holds, SizeIs(1));
        EXPECT_EQ(holds[0].key, "P");
        EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::PairDeletionsHeld, "P", "/y")));
    } else {
        for (const std::string& gone : c.lost)
            EXPECT_FALSE(platform.Exists(Path("/e") / gone)) << gone;
        EXPECT_THAT(holds, IsEmpty());
    }
}

std::vector<std::string> Below(const std::string& folder, std::vector<std::string> names) {
    for (std::string& name : names)
        name = folder + "/" + name;
    return names;
}

const GuardCase kGuardCases[] = {
    {"TwelveOfTwenty", Below("d", Numbered("f", 20)),
     Below("d", {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt", "f7.txt", "f8.txt",
                 "f9.txt", "f10.txt", "f11.txt", "f12.txt"}),
     true},
    {"NineOfTwenty", Below("d", Numbered("f", 20)),
     Below("d", {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt", "f7.txt", "f8.txt",
                 "f9.txt"}),
     false},
    {"EmptiedButForAStrayFile",
     {"a.txt", "b.txt", "c.txt", ".directory"},
     {"a.txt", "b.txt", "c.txt"},
     true},
    {"OneOfTwoTopLevelFolders", {"Work/w.txt", "Private/p.txt", ".directory"}, {"Work"}, false},
    {"TheOnlyTopLevelFolder", {"Docs/x.txt", "Docs/y.txt", "notes.txt"}, {"Docs"}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TwinGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TwinHoldTest : public TwinFakeTest {
protected:
    // A pair of 20 files of which the younger side then loses 12.
    void HoldTwelve() {
        for (int i = 1; i <= 20; ++i)
            platform.AddFile("/e/d/f" + std::to_string(i) + ".txt", "x", kT0);
        AddPair("P", "/e", "/y");
        RunNow();
        for (int i = 1; i <= 12; ++i)
            platform.RemoveTree("/y/d/f" + std::to_string(i) + ".txt");
        platform.AddFile("/e/new.txt", "n", kT0);
        RunNow();
        ASSERT_THAT(LoadHolds(platform), SizeIs(1));
        ASSERT_THAT(LoadHolds(platform)[0].entries, SizeIs(12));
    }
};

TEST_F(TwinHoldTest, AdditionsFlowWhileHeldAndConfirmingCarriesExactlyTheHeldOnesOver) {
    HoldTwelve();
    EXPECT_TRUE(platform.Exists("/y/new.txt")) << "additions still flow";
    EXPECT_TRUE(platform.Exists("/e/d/f1.txt"));

    // One more deletion after the hold: judged on its own, not swept along with the confirmed.
    platform.RemoveTree("/y/d/f20.txt");
    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Confirm), 0);
    events.reports.clear();
    RunNow();

    Tree elder = platform.Tree("/e/d");
    EXPECT_EQ(elder.size(), 7u) << "12 confirmed and the later one carried over";
    EXPECT_FALSE(platform.Exists("/e/d/f12.txt"));
    EXPECT_THAT(LoadHolds(platform), IsEmpty());
    EXPECT_TRUE(platform.Exists("/hist")) << "into history";
    EXPECT_EQ(ReadHoldDecision(platform, ReportFeature::Twin, "P"), HoldDecision::None)
        << "the decision is used up";
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::HoldCleared, "P", "/y")));
}

// While the deletions wait, an edit still crosses (its old version into history); the held
// entries stay away from the side that lost them.
TEST_F(TwinHoldTest, ChangedFilesCrossWhileHeld) {
    HoldTwelve();
    platform.AddFile("/e/d/f20.txt", "edited", kT0 + kMinute);
    platform.AddFile("/y/d/f19.txt", "edited too", kT0 + kMinute);
    RunNow();

    EXPECT_EQ(platform.ReadContent("/y/d/f20.txt"), "edited");
    EXPECT_EQ(platform.ReadContent("/e/d/f19.txt"), "edited too");
    EXPECT_FALSE(platform.Exists("/y/d/f1.txt")) << "a held deletion is not undone";
    EXPECT_TRUE(platform.Exists("/e/d/f1.txt")) << "nor carried over";
    ASSERT_THAT(LoadHolds(platform), SizeIs(1));
    EXPECT_THAT(LoadHolds(platform)[0].entries, SizeIs(12));
}

TEST_F(TwinHoldTest, RestoringCopiesTheHeldEntriesBack) {
    HoldTwelve();
    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Restore), 0);
    RunNow();

    EXPECT_EQ(platform.Tree("/y"), platform.Tree("/e"));
    EXPECT_TRUE(platform.Exists("/y/d/f1.txt"));
    EXPECT_THAT(LoadHolds(platform), IsEmpty());

    // The list now records them again: a later single deletion is an ordinary one.
    platform.RemoveTree("/y/d/f1.txt");
    RunNow();
    EXPECT_FALSE(platform.Exists("/e/d/f1.txt"));
}

// A new mass deletion in the run that restores an earlier one: that run only adds, and leaves
// what its list tells of alone, yet the restored entries still come back.
TEST_F(TwinHoldTest, RestoredEntriesComeBackEvenWhenANewHoldArises) {
    for (int i = 1; i <= 25; ++i) {
        platform.AddFile("/e/a/f" + std::to_string(i) + ".txt", "a", kT0);
        platform.AddFile("/e/b/f" + std::to_string(i) + ".txt", "b", kT0);
    }
    AddPair("P", "/e", "/y");
    RunNow();
    platform.RemoveTree("/y/a");
    RunNow();
    ASSERT_THAT(LoadHolds(platform), SizeIs(1));

    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Restore), 0);
    platform.RemoveTree("/y/b");
    RunNow();

    EXPECT_EQ(platform.Tree("/y/a"), platform.Tree("/e/a")) << "restored";
    EXPECT_EQ(platform.Tree("/e/b").size(), 25u) << "the new loss is held";
    EXPECT_FALSE(platform.Exists("/y/b"));
    ASSERT_THAT(LoadHolds(platform), SizeIs(1));
    EXPECT_THAT(LoadHolds(platform)[0].entries, SizeIs(26)) << "the files of b and b";
}

// The last list still records the restored entries: a copy run stopped before its own list is
// saved must not leave that one to read them as deleted again.
TEST_F(TwinHoldTest, ARestoreStoppedMidwayStillBringsEveryEntryBack) {
    HoldTwelve();
    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Restore), 0);
    RunStoppedAtCopy(8);
    ASSERT_FALSE(platform.Exists("/y/d/f12.txt")) << "stopped before the last ones";

    RunNow();
    EXPECT_EQ(platform.Tree("/e"), platform.Tree("/y"));
    EXPECT_TRUE(platform.Exists("/e/d/f12.txt"));
    for (const std::string& entry : platform.Tree("/hist"))
        ADD_FAILURE() << "in history: " << entry;
}

// One answer per hold: the last one given is the one the run carries out, and "later"
// withdraws a pending answer.
struct AnswerOrderCase {
    const char* name;
    std::vector<HoldDecision> answers; // in the order given
    bool deleted;                      // the 12 held files are gone from the elder
    bool restored;                     // they are back on the younger side
};

void PrintTo(const AnswerOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinAnswerOrderTest : public TwinHoldTest,
                            public ::testing::WithParamInterface<AnswerOrderCase> {};

TEST_P(TwinAnswerOrderTest, TheLastAnswerIsCarriedOut) {
    const AnswerOrderCase& c = GetParam();
    HoldTwelve();
    for (HoldDecision answer : c.answers) {
        ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", answer), 0);
        platform.Advance(kMinute);
    }
    EXPECT_EQ(ReadHoldDecision(platform, ReportFeature::Twin, "P"), c.answers.back());
    RunNow();

    EXPECT_EQ(!platform.Exists("/e/d/f1.txt"), c.deleted);
    EXPECT_EQ(platform.Exists("/y/d/f1.txt"), c.restored);
    EXPECT_THAT(LoadHolds(platform), SizeIs(c.deleted || c.restored ? 0 : 1));
}

const AnswerOrderCase kAnswerOrderCases[] = {
    {"ConfirmThenRestore", {HoldDecision::Confirm, HoldDecision::Restore}, false, true},
    {"RestoreThenConfirm", {HoldDecision::Restore, HoldDecision::Confirm}, true, false},
    {"LaterAfterConfirm", {HoldDecision::Confirm, HoldDecision::None}, false, false},
    {"ConfirmAfterLater", {HoldDecision::None, HoldDecision::Confirm}, true, false},
};

INSTANTIATE_TEST_SUITE_P(Orders, TwinAnswerOrderTest, ::testing::ValuesIn(kAnswerOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A confirmation names the hold it answers. When that hold is no longer what was answered
// (its record gone or damaged, or the answer written by an earlier version that named no hold)
// and the user deletes more files, the old answer reaches none of them: nothing is deleted,
// the answer is reported once and dropped, and the pair is held afresh.
struct StaleAnswerCase {
    const char* name;
    std::function<void(FakePlatform&)> spoil;
};

void PrintTo(const StaleAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinStaleAnswerTest : public TwinHoldTest,
                            public ::testing::WithParamInterface<StaleAnswerCase> {};

std::optional<Path> DecisionFile(FakePlatform& platform) {
    for (const std::string& name : platform.Tree(DataFolderOf(platform)))
        if (name.starts_with("decision-"))
            return DataFolderOf(platform) / name;
    return std::nullopt;
}

TEST_P(TwinStaleAnswerTest, AnAnswerToAnotherHoldDeletesNothing) {
    state.twin.historyOn = 0; // a deletion carried over would be for good
    HoldTwelve();
    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Confirm), 0);
    GetParam().spoil(platform);
    for (int i = 13; i <= 20; ++i)
        platform.RemoveTree("/y/d/f" + std::to_string(i) + ".txt");
    events.reports.clear();

    RunNow();
    RunNow();

    EXPECT_EQ(platform.Tree("/e/d").size(), 20u) << "nothing deleted";
    EXPECT_EQ(std::count_if(events.reports.begin(), events.reports.end(),
                            [](const Report& r) { return r.code == ReportCode::HoldAnswerVoid; }),
              1)
        << "reported once";
    EXPECT_FALSE(DecisionFile(platform)) << "dropped";
    ASSERT_THAT(LoadHolds(platform), SizeIs(1));
    EXPECT_THAT(LoadHolds(platform)[0].entries, SizeIs(20)) << "held afresh, unanswered";
}

const StaleAnswerCase kStaleAnswerCases[] = {
    {"HoldsRemoved", [](FakePlatform& p) { p.RemoveFile(DataFolderOf(p) / kHoldsFile); }},
    {"HoldsDamaged",
     [](FakePlatform& p) { p.AddFile(DataFolderOf(p) / kHoldsFile, "\x01garbage\n", kT0); }},
    {"AnswerOfAnEarlierVersion",
     [](FakePlatform& p) {
         if (auto file = DecisionFile(p))
             p.AddFile(*file, "confirm\tP\n", kT0);
     }},
    {"AnswerNamingAnotherHold",
     [](FakePlatform& p) {
         if (auto file = DecisionFile(p)) {
             std::string text = *p.ReadContent(*file);
             text.insert(text.find("confirm\tP\t") + 10, "1"); // another hold's id
             p.AddFile(*file, text, kT0);
         }
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, TwinStaleAnswerTest, ::testing::ValuesIn(kStaleAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwinHoldTest, AHoldWhoseCauseIsGoneClearsItself) {
    HoldTwelve();
    // The user puts the files back by hand.
    for (int i = 1; i <= 12; ++i)
        platform.AddFile("/y/d/f" + std::to_string(i) + ".txt", "x", kT0);
    events.reports.clear();
    RunNow();
    EXPECT_THAT(LoadHolds(platform), IsEmpty());
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::HoldCleared, "P", "/y")));
}

// A pair folder reached through a link that now points elsewhere is not the folder its list
// describes: nothing goes in or out until the user confirms, and confirming joins both sides.
TEST_F(TwinFakeTest, AFolderFoundElsewhereWaitsAndConfirmingStartsItAfresh) {
    state.twin.historyOn = 0;
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/b.txt", "b", kT0);
    platform.AddFolder("/y1");
    platform.AddSymlink("/ly", "y1");
    AddPair("P", "/e", "/ly");
    RunNow();
    ASSERT_TRUE(platform.Exists("/y1/a.txt"));

    platform.RemoveFile("/ly");
    platform.AddSymlink("/ly", "y2");
    platform.AddFile("/y2/other.txt", "o", kT0);
    const Tree elder = platform.Tree("/e");
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), elder) << "nothing carried over or copied";
    EXPECT_EQ(platform.Tree("/y2"), Tree{"other.txt"});
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::PairSideMoved, "P", "/y2")));
    ASSERT_THAT(LoadHolds(platform), SizeIs(1));
    EXPECT_EQ(LoadHolds(platform)[0].movedFrom, "/y1");

    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Confirm), 0);
    RunNow();
    EXPECT_EQ(platform.Tree("/e"), (Tree{"a.txt", "b.txt", "other.txt"}));
    EXPECT_EQ(platform.Tree("/y2"), platform.Tree("/e"));
    EXPECT_THAT(LoadHolds(platform), IsEmpty());

    // Settled there: an ordinary deletion is carried over again.
    platform.RemoveTree("/y2/b.txt");
    RunNow();
    EXPECT_FALSE(platform.Exists("/e/b.txt"));
}

TEST_F(TwinFakeTest, ConfirmingAFolderThatIsAnEmptyStandInIsRefused) {
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddSymlink("/ly", "y1");
    platform.AddFolder("/y1");
    AddPair("P", "/e", "/ly");
    RunNow();
    platform.RemoveFile("/ly");
    platform.AddSymlink("/ly", "y3");
    platform.AddFolder("/y3");
    RunNow();
    ASSERT_EQ(WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Confirm), 0);
    events.reports.clear();
    RunNow();

    EXPECT_EQ(platform.Tree("/y3"), Tree{});
    EXPECT_EQ(platform.Tree("/e"), Tree{"a.txt"});
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::PairSideMovedEmpty, "P", "/y3")));
    EXPECT_THAT(LoadHolds(platform), SizeIs(1)) << "still held";
}

TEST(HoldStore, HoldsSurviveTheirFileWithAnyCharacterInTheirNames) {
    const std::vector<Hold> holds = {
        Hold{ReportFeature::Twin,
             "P\tq%",
             "/e",
             "/y\n",
             17,
             {{HeldSide::Elder, "/a b"}, {HeldSide::Younger, "/%41\r"}},
             {}},
        Hold{ReportFeature::Mirror, "/src", "/src", "/m/移身/src", -3, {}, "/old\tplace"},
    };
    FakePlatform platform;
    platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
    platform.SetLogonName("ann");
    for (const Hold& hold : holds)
        ASSERT_EQ(StoreHold(platform, hold.feature, hold.key, hold), 0);
    EXPECT_EQ(ReadHolds(platform).value(), holds);
}

TEST(HoldStore, GuardThreshold) {
    EXPECT_FALSE(ExceedsDeletionGuard(9, 10, 50));
    EXPECT_TRUE(ExceedsDeletionGuard(10, 10, 50));
    EXPECT_FALSE(ExceedsDeletionGuard(10, 21, 50)); // 50 % of 21 rounds up to 11
    EXPECT_TRUE(ExceedsDeletionGuard(11, 21, 50));
    EXPECT_FALSE(ExceedsDeletionGuard(1000, 1000, 0)); // guard off
}

} // namespace
} // namespace orv::test
