// What a Mirror run over a copy that needs nothing costs: each entry's status read at most
// once on each side, the removal pass reading none again; and where the copy walk passes a
// part over, the mass-removal guard still weighs the removals against the whole copy.

#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "mirror/MirrorEngine.h"
#include "sync/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orv::test {
namespace {

using Tree = std::vector<std::string>;

class MirrorNoOpTest : public ::testing::Test {
protected:
    MirrorNoOpTest() {
        platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
        platform.AddFolder("/m");
        state.mirror.enabled = 1;
        state.mirror.intervalHours = 1;
        state.mirror.folder = "/m";
        state.mirror.shadowOn = 1;
        state.mirror.keepCount = 3;
        state.mirror.sources = {MirrorSource{"A", "/src/a"}};
    }

    void RunNow() {
        ArmMirror(state, true);
        DriveRun(state, MirrorTimerStep, state.mirror.runState, state.mirrorJob);
        platform.Advance(kMinute);
    }

    FakePlatform platform;
    EventRecorder events;
    AppState state{platform, events};
};

TEST_F(MirrorNoOpTest, EachEntryIsReadAtMostOnceOnEachSide) {
    platform.AddFile("/src/a/1.txt", "1", kT0);
    platform.AddFile("/src/a/docs/2.txt", "22", kT0);
    platform.AddFile("/src/a/docs/deep/3.txt", "333", kT0);
    platform.AddFolder("/src/a/docs/empty");
    platform.AddSymlink("/src/a/docs/link", "2.txt");
    RunNow();
    const Tree source = platform.Tree("/src/a");
    ASSERT_EQ(platform.Tree("/m/移身/a"), source);

    std::map<std::string, int> reads;
    std::vector<FakeOp> listings;
    platform.SetHook([&](FakeOp op, const Path& path) {
        const std::string& p = path.native();
        for (const std::string root : {"/src/a/", "/m/移身/a/"})
            if ((op == FakeOp::Status || op == FakeOp::EntryStatus) && p.starts_with(root))
                ++reads[p];
    });
    RunNow();
    platform.SetHook({});

    for (const auto& [path, count] : reads)
        EXPECT_LE(count, 1) << path;
    for (const std::string& entry : source) {
        const std::string name = entry.substr(0, entry.find(" -> "));
        const std::string relative = name.ends_with("/") ? name.substr(0, name.size() - 1) : name;
        EXPECT_EQ(reads.count("/src/a/" + relative), 1u) << relative;
        EXPECT_EQ(reads.count("/m/移身/a/" + relative), 1u) << relative;
    }
    EXPECT_EQ(platform.Tree("/m/移身/a"), source);
    EXPECT_TRUE(events.reports.empty());
}

// Eleven of a hundred files gone from one folder: held at a tenth of the copy, carried out at
// a fifth, whichever folders the walk found matched and passed over.
TEST_F(MirrorNoOpTest, TheGuardWeighsRemovalsAgainstTheWholeCopy) {
    for (const int percent : {10, 20}) {
        SCOPED_TRACE(percent);
        platform.RemoveTree("/src");
        platform.RemoveTree("/m");
        platform.AddFolder("/m");
        for (int i = 0; i < 100; ++i)
            platform.AddFile("/src/a/" + std::string(i < 50 ? "kept/" : "part/") + "sub" +
                                 std::to_string(i % 5) + "/f" + std::to_string(i) + ".txt",
                             "x", kT0);
        state.general.deletionGuardPercent = percent;
        RunNow();
        for (int i = 50; i < 61; ++i)
            platform.RemoveTree("/src/a/part/sub" + std::to_string(i % 5) + "/f" +
                                std::to_string(i) + ".txt");
        events.reports.clear();
        RunNow();

        const bool held = CountOf(events.reports, ReportCode::SourceRemovalsHeld) > 0;
        EXPECT_EQ(held, percent == 10);
        EXPECT_EQ(platform.Tree("/m/移身/a/part").size(), held ? 5u + 50u : 5u + 39u);
        EXPECT_EQ(platform.Tree("/m/移身/a/kept").size(), 5u + 50u);
    }
}

} // namespace
} // namespace orv::test
