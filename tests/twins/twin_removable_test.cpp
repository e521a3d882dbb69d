// A pair with a side on a FAT stick: the stick keeps last-write times in two-second steps,
// rounded either way, so its copies never show their elder's time. The pair settles instead of
// copying every run, and a deletion on the elder side is still carried over to the stick.

#include "sync/TimeGranularity.h"
#include "twins/TwinFakeFixture.h"

#include <algorithm>

namespace orv::test {
namespace {

constexpr std::int64_t kMs = 1000000;
constexpr std::int64_t kEven = kT0 + 12 * kSecond; // FAT keeps even seconds
constexpr std::int64_t kElderTime = kEven + kSecond + 500 * kMs;

struct StickCase {
    const char* name;
    std::int64_t stickTime; // what FAT made of kElderTime
    bool historyOn;
};

void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.name;
}

class FatStickPairTest : public TwinFakeTest, public ::testing::WithParamInterface<StickCase> {
protected:
    FatStickPairTest() {
        FakeVolume stick;
        stick.fsType = "vfat";
        stick.foldsCase = true;
        platform.AddMount("/usb", stick);
        state.general.deletionGuardPercent = 0; // one deletion of two files
        state.twin.historyOn = GetParam().historyOn ? 1 : 0;
    }

    // Whether some history generation holds a file of that name.
    bool HistoryHolds(const std::string& name) {
        if (!platform.Exists("/hist"))
            return false;
        const Tree tree = platform.Tree("/hist");
        return std::any_of(tree.begin(), tree.end(), [&](const std::string& entry) {
            return entry.size() > name.size() && entry.compare(entry.size() - name.size() - 1,
                                                               std::string::npos, "/" + name) == 0;
        });
    }
};

TEST_P(FatStickPairTest, SettlesAndStillCarriesADeletionOver) {
    platform.AddFile("/e/a.txt", "same", kElderTime);
    platform.AddFile("/e/b.txt", "kept", kElderTime);
    AddPair("P", "/e", "/usb/y");
    RunNow();
    // The stick's rounding; the next run reads and records the copies as they stand.
    platform.SetMtime("/usb/y/a.txt", GetParam().stickTime);
    platform.SetMtime("/usb/y/b.txt", GetParam().stickTime);
    RunNow();
    RunNow();

    EXPECT_EQ(platform.Info("/e/a.txt")->mtimeNs, kElderTime) << "nothing copied back";
    EXPECT_EQ(platform.Info("/usb/y/a.txt")->mtimeNs, GetParam().stickTime) << "nor across";
    EXPECT_FALSE(HistoryHolds("a.txt"));

    platform.RemoveTree("/e/a.txt");
    RunNow();
    EXPECT_FALSE(platform.Exists("/usb/y/a.txt"));
    EXPECT_FALSE(platform.Exists("/e/a.txt"));
    EXPECT_EQ(platform.ReadContent("/usb/y/b.txt"), "kept");
    EXPECT_EQ(HistoryHolds("a.txt"), GetParam().historyOn)
        << ::testing::PrintToString(platform.Exists("/hist") ? platform.Tree("/hist") : Tree{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FatStickPairTest,
                         ::testing::Values(StickCase{"RoundedDown", kEven, false},
                                           StickCase{"RoundedUp", kEven + 2 * kSecond, false},
                                           StickCase{"RoundedDownHistoryOn", kEven, true},
                                           StickCase{"RoundedUpHistoryOn", kEven + 2 * kSecond,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The deletion check accepts a recorded second rounded one FAT step either way, nothing wider.
TEST(RoundedRecordTest, OneStepEitherWayAndNoMore) {
    using Seconds = std::vector<std::int64_t>;
    const std::int64_t s = kEven / kSecond;
    // A survivor on FAT at an even second: the elder's second was within a step below or above.
    EXPECT_EQ(RoundedRecordSeconds(kEven, true, false, 2 * kSecond),
              (Seconds{s - 2, s - 1, s, s + 1}));
    // A survivor off FAT whose time the record took from FAT: rounded down or up.
    EXPECT_EQ(RoundedRecordSeconds(kEven + kSecond + 500 * kMs, false, true, 2 * kSecond),
              (Seconds{s, s + 2}));
    // No FAT on either side, or a time FAT could not hold: nothing besides its own second.
    EXPECT_EQ(RoundedRecordSeconds(kEven, false, false, kSecond), Seconds{});
    EXPECT_EQ(RoundedRecordSeconds(kEven + kSecond, true, false, 2 * kSecond), Seconds{});
}

} // namespace
} // namespace orv::test
