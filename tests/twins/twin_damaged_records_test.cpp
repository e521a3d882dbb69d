// Damaged records of ours met by a Twin run: each is told of once, kept aside, and the run does
// no more than it would without the record.

#include "records/HoldRecords.h"
#include "records/RecordDamage.h"
#include "records/RecordFile.h"
#include "records/RecordFiles.h"
#include "twins/TwinFakeFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace orv::test {
namespace {

using ::testing::SizeIs;

// How a record file may be found: what a crash, a full disk or a hand edit leaves.
struct Damage {
    const char* name;
    std::function<void(FakePlatform&, const Path&)> apply;
};

const Damage kDamages[] = {
    {"Garbage",
     [](FakePlatform& p, const Path& f) { p.AddFile(f, "\x89PNG\r\n\x1a\n garbage\n"); }},
    {"CutShort",
     [](FakePlatform& p, const Path& f) {
         const std::string text = p.ReadContent(f).value_or("orvanta-record x 1\nsome\tline\n");
         p.AddFile(f, text.substr(0, text.size() - 3));
     }},
    {"NotUtf8",
     [](FakePlatform& p, const Path& f) {
         const std::string text = p.ReadContent(f).value_or("orvanta-record x 1\n");
         p.AddFile(f, text + "caf\xe9\tx\n");
     }},
    {"Empty", [](FakePlatform& p, const Path& f) { p.AddFile(f, ""); }},
    {"FolderInItsPlace",
     [](FakePlatform& p, const Path& f) {
         p.RemoveTree(f);
         p.AddFolder(f);
     }},
};

void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

// The record files a Twin run reads, each with the name of its family as the run meets it.
struct RecordKind {
    const char* name;
    std::function<Path(FakePlatform&)> file; // made healthy first where a run would leave one
};

void PrintTo(const RecordKind& kind, std::ostream* os) {
    *os << kind.name;
}

Path DataFile(FakePlatform& p, std::string_view name) {
    return DataFolderOf(p) / std::string(name);
}

const RecordKind kKinds[] = {
    {"Holds",
     [](FakePlatform& p) {
         StoreHold(p, ReportFeature::Twin, "Other",
                   Hold{.feature = ReportFeature::Twin,
                        .key = "Other",
                        .first = "/o1",
                        .second = "/o2",
                        .sinceNs = kT0,
                        .entries = {},
                        .movedFrom = {}});
         return DataFile(p, kHoldsFile);
     }},
    {"Granularity", [](FakePlatform& p) { return DataFile(p, kTimeStepsFile); }},
    {"RunLedger", [](FakePlatform& p) { return DataFile(p, kRunLedgerFile); }},
    {"Decision",
     [](FakePlatform& p) {
         // A decision is read for a hold of the pair: here one of the deletion this run makes.
         StoreHold(p, ReportFeature::Twin, "P",
                   Hold{.feature = ReportFeature::Twin,
                        .key = "P",
                        .first = "/e",
                        .second = "/y",
                        .sinceNs = kT0,
                        .entries = {{HeldSide::Younger, "/a.txt"}},
                        .movedFrom = {}});
         WriteHoldDecision(p, ReportFeature::Twin, "P", HoldDecision::Confirm);
         for (const std::string& name : p.Tree(DataFolderOf(p)))
             if (name.starts_with("decision-"))
                 return DataFolderOf(p) / name;
         return Path();
     }},
    {"KeepChoice",
     [](FakePlatform& p) {
         WriteKeepChoice(p, "P", KeepChoice{"/b.txt", HeldSide::Younger});
         for (const std::string& name : p.Tree(DataFolderOf(p)))
             if (name.starts_with("keep-twins-"))
                 return DataFolderOf(p) / name;
         return Path();
     }},
};

// A settled pair whose younger side then lost a.txt and gained n.txt.
class World : public TwinFakeTest {
public:
    using TwinFakeTest::platform;
    using TwinFakeTest::RunNow;
    void TestBody() override {}
    void Settle() {
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            platform.AddFile(Path("/e") / name, name, kT0);
        AddPair("P", "/e", "/y");
        RunNow();
        platform.RemoveTree("/y/a.txt");
        platform.AddFile("/y/n.txt", "n", kT0);
    }
    std::vector<std::string> Trees() {
        std::vector<std::string> all;
        for (const char* root : {"/e", "/y", "/hist"})
            for (const std::string& name : platform.Tree(root))
                all.push_back(std::string(root) + "/" + name);
        return all;
    }
};

using Param = std::tuple<RecordKind, Damage>;

class TwinDamagedRecordTest : public ::testing::TestWithParam<Param> {};

TEST_P(TwinDamagedRecordTest, IsToldOfOnceKeptAsideAndDoesNoMoreThanNoRecord) {
    const auto& [kind, damage] = GetParam();
    World without;
    without.Settle();
    const Path absent = kind.file(without.platform);
    without.platform.RemoveTree(absent);
    without.RunNow();

    World damaged;
    damaged.Settle();
    const Path file = kind.file(damaged.platform);
    ASSERT_FALSE(file.empty());
    damage.apply(damaged.platform, file);
    std::vector<DamagedRecord> met;
    {
        RecordDamageWatch watch;
        damaged.RunNow();
        met = watch.Take();
    }
    ASSERT_THAT(met, SizeIs(1));
    EXPECT_EQ(met[0].file, file);
    EXPECT_EQ(met[0].error, 0);
    EXPECT_FALSE(met[0].aside.empty());
    EXPECT_TRUE(damaged.platform.Exists(met[0].aside)) << "kept aside";
    EXPECT_EQ(damaged.Trees(), without.Trees());
}

INSTANTIATE_TEST_SUITE_P(EachKind, TwinDamagedRecordTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// The places of the pair's sides cannot be read: a pair that has a list takes each side as if
// new and receives nothing until the user confirms it, run after run.
TEST_F(TwinFakeTest, UnreadablePlacesHoldAListedPairUntilConfirmed) {
    for (const char* name : {"a.txt", "b.txt"})
        platform.AddFile(Path("/e") / name, name, kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    const Path places = DataFolderOf(platform) / std::string(kFolderIdentitiesFile);
    ASSERT_TRUE(platform.Exists(places));
    platform.AddFile(places, "garbage\n");
    platform.RemoveTree("/y/a.txt");
    platform.AddFile("/e/n.txt", "n", kT0);
    for (int run = 0; run < 2; ++run) {
        events.reports.clear();
        RecordDamageWatch watch;
        RunNow();
        EXPECT_THAT(events.reports, ::testing::Contains(ReportIs(ReportCode::PairSideMoved, "P")));
        EXPECT_TRUE(platform.Exists("/e/a.txt")) << run;
        EXPECT_FALSE(platform.Exists("/y/n.txt")) << run;
    }
    WriteHoldDecision(platform, ReportFeature::Twin, "P", HoldDecision::Confirm);
    RunNow();
    // Confirmed: started afresh there, a union that deletes nothing.
    EXPECT_TRUE(platform.Exists("/y/a.txt"));
    EXPECT_TRUE(platform.Exists("/y/n.txt"));
    EXPECT_TRUE(platform.Exists("/e/a.txt"));
}

} // namespace
} // namespace orv::test
