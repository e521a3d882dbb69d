// What a Twin run over a pair that needs nothing costs: each entry's status read at most once
// on each side, and the list with its change times left as they are.

#include "twins/TwinFakeFixture.h"

#include <map>

namespace orv::test {
namespace {

class TwinNoOpTest : public TwinFakeTest {
protected:
    TwinNoOpTest() {
        platform.AddFile("/e/a.txt", "a", kT0);
        platform.AddFile("/e/docs/b.txt", "bb", kT0);
        platform.AddFile("/e/docs/deep/c.txt", "ccc", kT0);
        platform.AddFolder("/e/docs/empty");
        platform.AddSymlink("/e/docs/link", "b.txt");
        platform.AddFile("/y/only-younger.txt", "y", kT0);
        platform.AddFile("/y/docs/deep/d.txt", "dddd", kT0);
        AddPair("P", "/e", "/y");
        RunNow(); // the first run copies both ways
        RunNow(); // and the next finds nothing to do
    }

    // The status reads of one run, by entry below either folder of the pair.
    std::map<std::string, int> StatusReadsOfARun() {
        std::map<std::string, int> reads;
        platform.SetHook([&](FakeOp op, const Path& path) {
            const std::string& p = path.native();
            if ((op == FakeOp::Status || op == FakeOp::EntryStatus) &&
                (p.starts_with("/e/") || p.starts_with("/y/")))
                ++reads[p];
        });
        RunNow();
        platform.SetHook({});
        return reads;
    }
};

TEST_F(TwinNoOpTest, EachEntryIsReadAtMostOnceOnEachSide) {
    const Tree elder = platform.Tree("/e");
    ASSERT_EQ(elder, platform.Tree("/y"));

    const std::map<std::string, int> reads = StatusReadsOfARun();

    for (const auto& [path, count] : reads)
        EXPECT_LE(count, 1) << path;
    // Every entry was read on both sides: the run decided from what is there now.
    for (const std::string& entry : elder) {
        const std::string name = entry.substr(0, entry.find(" -> "));
        const std::string relative = name.ends_with("/") ? name.substr(0, name.size() - 1) : name;
        EXPECT_EQ(reads.count("/e/" + relative), 1u) << relative;
        EXPECT_EQ(reads.count("/y/" + relative), 1u) << relative;
    }
    EXPECT_EQ(platform.Tree("/e"), elder);
    EXPECT_EQ(platform.Tree("/y"), elder);
}

TEST_F(TwinNoOpTest, TheListAndItsChangeTimesAreLeftAsTheyAre) {
    const Path list = ListOf("P");
    const auto listBefore = platform.ReadContent(list);
    const auto timesBefore = platform.ReadContent(ChangeTimesFileOf(list));
    ASSERT_TRUE(listBefore && timesBefore);
    platform.Advance(kMinute); // a list written anew would carry this run's time
    events.reports.clear();

    std::vector<std::string> written;
    platform.SetHook([&](FakeOp op, const Path& path) {
        if ((op == FakeOp::Rename || op == FakeOp::OpenOutput) &&
            path.native().starts_with(list.native()))
            written.push_back(path.native());
    });
    RunNow();
    platform.SetHook({});

    EXPECT_EQ(platform.ReadContent(list), listBefore);
    EXPECT_EQ(platform.ReadContent(ChangeTimesFileOf(list)), timesBefore);
    EXPECT_FALSE(platform.Exists(DraftOf("P")));
    EXPECT_FALSE(platform.Exists(ChangeTimesFileOf(list).native() + ".new"));
    // The draft was begun, and is all that was written.
    for (const std::string& path : written)
        EXPECT_EQ(path, DraftOf("P").native());
    EXPECT_TRUE(events.reports.empty());

    // A change after such a run is carried over from the list as it was left.
    platform.RemoveTree("/y/docs/b.txt");
    RunNow();
    EXPECT_FALSE(platform.Exists("/e/docs/b.txt"));
}

} // namespace
} // namespace orv::test
