// Twin runs on real temporary folders: the first run's union with the newer file winning,
// deletions on either side carried over, a changed survivor kept and copied back, and the
// history generations that keep what runs displaced.

#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "platform/linux_test_child.h"
#include "support/TempDir.h"
#include "sync/EngineTestSupport.h"
#include "twins/ListFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using Tree = std::vector<std::string>;

Tree Listing(const fs::path& root) {
    Tree out;
    if (!fs::exists(root))
        return out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it)
        out.push_back(it->path().lexically_relative(root).native() +
                      (it->is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

class TwinEndToEndTest : public ::testing::Test {
protected:
    TwinEndToEndTest() {
        platform.dataHome = dir / "data";
        fs::create_directories(elder);
        fs::create_directories(younger);
        state.twin.enabled = 1;
        state.twin.intervalHours = 1;
        state.twin.historyOn = 1;
        state.twin.folder = history.native();
        state.twin.keepCount = 3;
        state.twin.pairs = {{"Docs", {elder.native(), ""}, "Docs", {younger.native(), ""}}};
    }

    static void Put(const fs::path& path, const std::string& content, std::int64_t mtimeNs) {
        WriteFile(path, content);
        SetMtime(path, mtimeNs);
    }

    void RunNow() {
        ArmTwin(state, true);
        const DrivenRun run = DriveRun(state, TwinTimerStep, state.twin.runState, state.twinJob);
        ASSERT_EQ(run.lastResult, 1);
        ASSERT_EQ(state.twin.runState, TwinRunState::Idle);
        platform.nowNs += kMinute;
    }

    TempDir dir;
    fs::path elder = dir / "elder";
    fs::path younger = dir / "younger";
    fs::path history = dir / "hist";
    ClockedLinuxPlatform platform;
    EventRecorder events;
    AppState state{platform, events};
};

TEST_F(TwinEndToEndTest, RunsKeepBothFoldersIdenticalAndCarryDeletionsOver) {
    Put(elder / "a.txt", "a", kT0);
    Put(elder / "both.txt", "elder's", kT0 + kMinute);
    Put(elder / "dir" / "x.txt", "x", kT0);
    Put(younger / "b.txt", "b", kT0);
    Put(younger / "both.txt", "younger's", kT0);

    RunNow(); // 0101-0000: the union, the newer both.txt on both sides
    const Tree everything{"a.txt", "b.txt", "both.txt", "dir/", "dir/x.txt"};
    EXPECT_EQ(Listing(elder), everything);
    EXPECT_EQ(Listing(younger), everything);
    EXPECT_EQ(ReadFile(younger / "both.txt"), "elder's");
    EXPECT_EQ(ReadFile(history / "弟0101-0000" / "elder" / "both.txt"), "younger's");
    EXPECT_TRUE(fs::exists(GetListFilePath(platform, "Docs")));

    fs::remove(younger / "a.txt");                         // deleted on the younger side
    fs::remove(elder / "b.txt");                           // deleted on the elder side
    fs::remove(younger / "both.txt");                      // deleted here, but changed there:
    Put(elder / "both.txt", "changed", kT0 + 5 * kMinute); // it stays and comes back
    RunNow();                                              // 0101-0001

    const Tree survivors{"both.txt", "dir/", "dir/x.txt"};
    EXPECT_EQ(Listing(elder), survivors);
    EXPECT_EQ(Listing(younger), survivors);
    EXPECT_EQ(ReadFile(younger / "both.txt"), "changed");
    EXPECT_EQ(Listing(history / "弟0101-0001"), (Tree{"elder/", "elder/a.txt", "elder/b.txt"}));

    fs::remove_all(younger / "dir"); // a folder holding only unchanged files
    RunNow();                        // 0101-0002

    EXPECT_EQ(Listing(elder), Tree{"both.txt"});
    EXPECT_EQ(Listing(younger), Tree{"both.txt"});
    EXPECT_EQ(Listing(history),
              (Tree{"弟0101-0000/", "弟0101-0000/elder/", "弟0101-0000/elder/both.txt",
                    "弟0101-0001/", "弟0101-0001/elder/", "弟0101-0001/elder/a.txt",
                    "弟0101-0001/elder/b.txt", "弟0101-0002/", "弟0101-0002/elder/",
                    "弟0101-0002/elder/dir/", "弟0101-0002/elder/dir/x.txt"}))
        << "one generation per run that displaced something";
    EXPECT_TRUE(events.reports.empty());
}

TEST_F(TwinEndToEndTest, FolderWithANewFileStaysAndIsMadeAgainOnTheOtherSide) {
    Put(elder / "dir" / "old.txt", "o", kT0);
    Put(elder / "keep.txt", "k", kT0);
    RunNow();

    fs::remove_all(younger / "dir");
    Put(elder / "dir" / "new.txt", "n", kT0 + kMinute);
    RunNow();

    EXPECT_EQ(Listing(elder), (Tree{"dir/", "dir/new.txt", "keep.txt"}));
    EXPECT_EQ(Listing(younger), (Tree{"dir/", "dir/new.txt", "keep.txt"}));
}

TEST_F(TwinEndToEndTest, APairFolderMetAgainThroughABindMountIsNotWalkedInto) {
    ORV_RUN_IN_MOUNT_NAMESPACE();
    Put(elder / "a.txt", "a", kT0);
    const fs::path view = elder / "view";
    fs::create_directories(view);
    // Same filesystem, so only the folder's identity tells that the walk would enter the
    // younger folder while it copies into it.
    ASSERT_EQ(::mount(younger.c_str(), view.c_str(), nullptr, MS_BIND, nullptr), 0) << errno;

    RunNow();

    EXPECT_EQ(Listing(younger), Tree{"a.txt"});
    ::umount2(view.c_str(), MNT_DETACH);
}

} // namespace
} // namespace orv::test
