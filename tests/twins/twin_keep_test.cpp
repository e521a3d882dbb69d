// Two versions no run decides between -- one dated far ahead of the clock, or a folder on one
// side where the other holds a file -- stay as they are until the user keeps one: then that
// version goes to both sides and the other into history, or beside it as "-conflict".

#include "sync/HoldStore.h"
#include "twins/TwinFakeFixture.h"

#include <algorithm>

namespace orv::test {
namespace {

constexpr std::int64_t kYear2099 = 4'070'908'800LL * kSecond;

// The history entry whose path ends in `tail`, or empty.
std::string InHistory(FakePlatform& platform, const std::string& tail) {
    if (!platform.Exists("/hist"))
        return {};
    for (const std::string& entry : platform.Tree("/hist"))
        if (entry.ends_with(tail))
            return "/hist/" + entry;
    return {};
}

struct KeepCase {
    const char* name;
    bool history;
    HeldSide side;
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr KeepCase kKeepCases[] = {
    {"ElderWithHistory", true, HeldSide::Elder},
    {"YoungerWithHistory", true, HeldSide::Younger},
    {"ElderWithoutHistory", false, HeldSide::Elder},
    {"YoungerWithoutHistory", false, HeldSide::Younger},
};

class KeepDatedAheadTest : public TwinFakeTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepDatedAheadTest, TheChosenVersionGoesToBothSidesAndTheOtherIsKept) {
    const KeepCase& c = GetParam();
    state.twin.historyOn = c.history;
    platform.AddFile("/e/photo.jpg", "camera", kYear2099);
    platform.AddFile("/e/other.txt", "o", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    platform.AddFile("/y/photo.jpg", "edited", platform.NowNs());
    RunNow();
    ASSERT_EQ(CountOf(events.reports, ReportCode::EntryDatedAhead), 1);

    ASSERT_EQ(WriteKeepChoice(platform, "P", KeepChoice{"/photo.jpg", c.side}), 0);
    events.reports.clear();
    RunNow();

    const bool elder = c.side == HeldSide::Elder;
    const std::string kept = elder ? "camera" : "edited";
    const std::string other = elder ? "edited" : "camera";
    EXPECT_EQ(platform.ReadContent("/e/photo.jpg"), kept);
    EXPECT_EQ(platform.ReadContent("/y/photo.jpg"), kept);
    if (c.history) {
        const std::string displaced = InHistory(platform, "/e/photo.jpg");
        ASSERT_FALSE(displaced.empty());
        EXPECT_EQ(platform.ReadContent(displaced), other);
        EXPECT_EQ(platform.Tree("/e"), (Tree{"other.txt", "photo.jpg"}));
    } else {
        // Beside it on the side that had it, and from there on both sides.
        EXPECT_EQ(platform.ReadContent("/e/photo-conflict.jpg"), other);
        EXPECT_EQ(platform.ReadContent("/y/photo-conflict.jpg"), other);
    }
    EXPECT_THAT(events.reports,
                ::testing::ElementsAre(ReportIs(ReportCode::ConflictResolved, "P",
                                                elder ? "/e/photo.jpg" : "/y/photo.jpg")));
    EXPECT_TRUE(ReadKeepChoices(platform, "P").empty()) << "the choice is used up";

    events.reports.clear();
    RunNow();
    EXPECT_TRUE(events.reports.empty()) << "settled";
    EXPECT_EQ(platform.Tree("/e"), platform.Tree("/y"));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepDatedAheadTest, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A choice made before any run saw the conflict, on an entry the last list records: a run
// stopped between moving the other version away and copying the kept one over must not leave
// the next run reading the emptied place as the user's deletion.
TEST_F(TwinFakeTest, AChoiceStoppedMidwayNeverCostsTheKeptVersion) {
    state.twin.historyOn = 0; // where a carry-over would lose it for good
    platform.AddFile("/e/photo.jpg", "v0", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    platform.AddFile("/e/photo.jpg", "camera", kYear2099);
    ASSERT_EQ(WriteKeepChoice(platform, "P", KeepChoice{"/photo.jpg", HeldSide::Younger}), 0);

    RunStoppedAtCopy(1);
    ASSERT_FALSE(platform.Exists("/e/photo.jpg")) << "stopped between the move and the copy";

    RunNow();
    EXPECT_EQ(platform.ReadContent("/e/photo.jpg"), "v0");
    EXPECT_EQ(platform.ReadContent("/y/photo.jpg"), "v0");
    EXPECT_EQ(platform.ReadContent("/e/photo-conflict.jpg"), "camera");
}

// A folder on the elder side became a file: a path below a file is not a deletion, so the
// younger's files stay, run after run, until the user keeps one of the two.
class TwinKindSwapTest : public TwinFakeTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(TwinKindSwapTest, DeletesNothingUntilOneIsKept) {
    const KeepCase& c = GetParam();
    state.twin.historyOn = c.history;
    state.general.deletionGuardPercent = 0; // no hold stands in for the rule tested here
    for (const char* name : {"x1", "x2", "x3"})
        platform.AddFile(Path("/e/Dir") / name, name, kT0);
    platform.AddFile("/e/keep.txt", "k", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    const Tree younger = platform.Tree("/y");
    ASSERT_EQ(younger, (Tree{"Dir/", "Dir/x1", "Dir/x2", "Dir/x3", "keep.txt"}));

    platform.RemoveTree("/e/Dir");
    platform.AddFile("/e/Dir", "now a file", kT0 + kMinute);
    for (int run = 0; run < 2; ++run) {
        events.reports.clear();
        RunNow();
        EXPECT_EQ(platform.Tree("/y"), younger) << "run " << run;
        EXPECT_EQ(platform.ReadContent("/e/Dir"), "now a file");
        EXPECT_GE(CountOf(events.reports, ReportCode::EntryOtherKind), 1) << "reported each run";
        EXPECT_TRUE(InHistory(platform, "x1").empty());
    }

    ASSERT_EQ(WriteKeepChoice(platform, "P", KeepChoice{"/Dir", c.side}), 0);
    events.reports.clear();
    RunNow();
    const bool elder = c.side == HeldSide::Elder;
    const Tree folder{"Dir/", "Dir/x1", "Dir/x2", "Dir/x3"};
    const std::string displaced =
        c.history ? InHistory(platform, elder ? "/e/Dir/x1" : "/e/Dir")
                  : std::string(elder ? "/y/Dir-conflict/x1" : "/e/Dir-conflict");
    if (elder) {
        EXPECT_EQ(platform.ReadContent("/y/Dir"), "now a file");
        EXPECT_EQ(platform.ReadContent(displaced), "x1");
    } else {
        for (const Path& side : {Path("/e"), Path("/y")})
            for (const std::string& entry : folder)
                EXPECT_TRUE(platform.Exists(side / entry)) << side << " " << entry;
        EXPECT_EQ(platform.ReadContent(displaced), "now a file");
    }
    EXPECT_EQ(CountOf(events.reports, ReportCode::EntryOtherKind), 0);
    EXPECT_EQ(CountOf(events.reports, ReportCode::ConflictResolved), 1);
    EXPECT_EQ(platform.Tree("/e"), platform.Tree("/y"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TwinKindSwapTest, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While the two kinds conflict, neither is recorded: deleting one is not carried over to the
// other, which comes back instead.
TEST_F(TwinFakeTest, DeletingOneSideOfAKindConflictIsNotCarriedOver) {
    state.twin.historyOn = 0;
    platform.AddFile("/e/Dir/x1", "x1", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    platform.RemoveTree("/y/Dir");
    platform.AddFile("/y/Dir", "now a file", kT0 + kMinute);
    RunNow();
    platform.RemoveTree("/y/Dir");
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"Dir/", "Dir/x1"}));
    EXPECT_EQ(platform.Tree("/y"), (Tree{"Dir/", "Dir/x1"}));
}

TEST_F(TwinFakeTest, AChoiceWhoseVersionIsGoneIsDroppedAndBothSidesStay) {
    platform.AddFile("/e/photo.jpg", "camera", kYear2099);
    AddPair("P", "/e", "/y");
    RunNow();
    platform.AddFile("/y/photo.jpg", "edited", platform.NowNs());
    RunNow();
    ASSERT_EQ(WriteKeepChoice(platform, "P", KeepChoice{"/photo.jpg", HeldSide::Younger}), 0);
    platform.RemoveTree("/y/photo.jpg");
    events.reports.clear();
    RunNow();

    // The deletion of one of two conflicting versions is not carried over: the other comes back.
    EXPECT_EQ(platform.ReadContent("/e/photo.jpg"), "camera");
    EXPECT_EQ(platform.ReadContent("/y/photo.jpg"), "camera");
    EXPECT_THAT(events.reports,
                ::testing::Contains(ReportIs(ReportCode::ConflictChoiceGone, "P", "/y/photo.jpg")));
    EXPECT_TRUE(ReadKeepChoices(platform, "P").empty());
}

TEST(KeepChoices, OnePerEntryTheLatestWinsAndOtherPairsAreApart) {
    FakePlatform platform;
    platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
    ASSERT_EQ(WriteKeepChoice(platform, "P", {"/a\tb.txt", HeldSide::Elder}), 0);
    ASSERT_EQ(WriteKeepChoice(platform, "P", {"/c", HeldSide::Elder}), 0);
    ASSERT_EQ(WriteKeepChoice(platform, "P", {"/c", HeldSide::Younger}), 0);
    ASSERT_EQ(WriteKeepChoice(platform, "Q", {"/c", HeldSide::Elder}), 0);

    EXPECT_EQ(ReadKeepChoices(platform, "P"),
              (std::vector<KeepChoice>{{"/a\tb.txt", HeldSide::Elder}, {"/c", HeldSide::Younger}}));
    // A run that acted on an older choice leaves the newer one the user made meanwhile.
    RemoveKeepChoice(platform, "P", {"/c", HeldSide::Elder});
    EXPECT_EQ(ReadKeepChoices(platform, "P").size(), 2u);
    RemoveKeepChoice(platform, "P", {"/c", HeldSide::Younger});
    EXPECT_EQ(ReadKeepChoices(platform, "P"),
              (std::vector<KeepChoice>{{"/a\tb.txt", HeldSide::Elder}}));
    EXPECT_EQ(ReadKeepChoices(platform, "Q"), (std::vector<KeepChoice>{{"/c", HeldSide::Elder}}));
}

} // namespace
} // namespace orv::test
