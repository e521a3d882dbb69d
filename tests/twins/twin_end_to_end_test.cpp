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
        platform.home = dir.path();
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
    // A side losing its only top-level folder is held for the user: that guard has tests of
    // its own.
    state.general.deletionGuardPercent = 0;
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

// An edit that keeps the size and the last-write second (an editor restoring the time, a
// second save within the second) is still an edit: a deletion on the other side does not take
// it. History off, where taking it would lose it for good.
TEST_F(TwinEndToEndTest, AnEditKeepingSizeAndSecondSurvivesADeletionOnTheOtherSide) {
    state.twin.historyOn = false;
    Put(elder / "notes.txt", "first", kT0);
    Put(elder / "other.txt", "o", kT0);
    Put(elder / "keep.txt", "k", kT0);
    RunNow();
    ASSERT_EQ(ReadFile(younger / "notes.txt"), "first");

    Put(elder / "notes.txt", "FIRST", kT0);
    fs::remove(younger / "notes.txt");
    fs::remove(younger / "other.txt");
    events.reports.clear();
    RunNow();

    EXPECT_EQ(ReadFile(elder / "notes.txt"), "FIRST");
    EXPECT_EQ(ReadFile(younger / "notes.txt"), "FIRST") << "copied back";
    EXPECT_FALSE(fs::exists(elder / "other.txt")) << "an untouched one is carried over";
    EXPECT_EQ(CountOf(events.reports, ReportCode::SurvivorChanged), 1);
}

TEST_F(TwinEndToEndTest, FolderWithANewFileStaysAndIsMadeAgainOnTheOtherSide) {
    // A side losing its only top-level folder is held for the user: that guard has tests of
    // its own.
    state.general.deletionGuardPercent = 0;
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

// Each folder of the Twin settings named through links: the pair runs as on the folders the
// links name, while its list file keeps the paths the user wrote.
struct LinkedCase {
    std::string name;
    std::string elder; // relative to the temporary folder
    std::string younger;
    std::string history;
    std::string data;
};

void PrintTo(const LinkedCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinThroughLinksTest : public TwinEndToEndTest,
                             public ::testing::WithParamInterface<LinkedCase> {};

TEST_P(TwinThroughLinksTest, RunsAsOnTheFoldersTheLinksName) {
    const LinkedCase& c = GetParam();
    fs::create_directories(dir / "up");
    fs::create_directories(history);
    fs::create_directories(dir / "data2");
    fs::create_directory_symlink(dir.path(), dir / "up" / "via");
    fs::create_directory_symlink(elder, dir / "elink");
    fs::create_directory_symlink(history, dir / "hlink");
    fs::create_directory_symlink(dir / "data2", dir / "dlink");
    platform.dataHome = dir / c.data;
    state.twin.folder = (dir / c.history).native();
    state.twin.pairs = {
        {"Docs", {(dir / c.elder).native(), ""}, "Docs", {(dir / c.younger).native(), ""}}};
    Put(elder / "a.txt", "a", kT0);
    Put(elder / "both.txt", "elder's", kT0 + kMinute);
    Put(younger / "b.txt", "b", kT0);
    Put(younger / "both.txt", "younger's", kT0);

    RunNow();
    fs::remove(younger / "a.txt");
    RunNow();

    EXPECT_EQ(Listing(elder), (Tree{"b.txt", "both.txt"}));
    EXPECT_EQ(Listing(younger), (Tree{"b.txt", "both.txt"}));
    EXPECT_EQ(ReadFile(younger / "both.txt"), "elder's");
    EXPECT_EQ(Listing(history),
              (Tree{"弟0101-0000/", "弟0101-0000/elder/", "弟0101-0000/elder/both.txt",
                    "弟0101-0001/", "弟0101-0001/elder/", "弟0101-0001/elder/a.txt"}));
    auto list = ListReader::Open(platform, GetListFilePath(platform, "Docs"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->elderRoot(), (dir / c.elder).native());
    EXPECT_EQ(list->youngerRoot(), (dir / c.younger).native());
    EXPECT_TRUE(events.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, TwinThroughLinksTest,
    ::testing::Values(LinkedCase{"Plain", "elder", "younger", "hist", "data"},
                      LinkedCase{"ElderIsALink", "elink", "younger", "hist", "data"},
                      LinkedCase{"YoungerBelowALink", "elder", "up/via/younger", "hist", "data"},
                      LinkedCase{"HistoryIsALink", "elder", "younger", "hlink", "data"},
                      LinkedCase{"HistoryBelowALink", "elder", "younger", "up/via/hlink", "data"},
                      LinkedCase{"DataFolderIsALink", "elder", "younger", "hist", "dlink"},
                      LinkedCase{"EverythingThroughLinks", "up/via/elink", "up/via/younger",
                                 "up/via/hlink", "up/via/dlink"}),
    [](const auto& info) { return info.param.name; });

// History on, its folder unusable: the pair only gains what one side lacks and the list does
// not record as deleted; nothing is replaced, removed or carried over, the list stays as it
// is, and no history folder appears anywhere.
struct UnavailableCase {
    std::string name;
    std::string folder; // absolute below the temporary folder unless it starts with "="
    std::string volumeName;
    bool homeElsewhere = false;
};

void PrintTo(const UnavailableCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinHistoryUnavailableTest : public TwinEndToEndTest,
                                   public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(TwinHistoryUnavailableTest, CopiesAdditionsOnly) {
    const UnavailableCase& c = GetParam();
    Put(elder / "changed.txt", "first", kT0);
    Put(elder / "deleted.txt", "d", kT0);
    RunNow(); // with the history folder at hand: the list records both files
    const Path listFile = GetListFilePath(platform, "Docs");
    const std::string listBefore = ReadFile(listFile);

    WriteFile(dir / "histfile", "not a folder");
    fs::create_directories(dir / "mnt" / "usb"); // a drive's mount folder, the drive away
    fs::create_directory_symlink(dir / "nowhere", dir / "deadlink");
    state.twin.folder = c.folder.starts_with("=") ? c.folder.substr(1) : (dir / c.folder).native();
    state.twin.volumeName = c.volumeName;
    if (c.homeElsewhere)
        platform.home = "/proc";
    Put(elder / "changed.txt", "second", kT0 + 5 * kMinute);
    fs::remove(younger / "deleted.txt");
    Put(younger / "new.txt", "n", kT0);
    Put(elder / "sub" / "f.txt", "f", kT0);
    events.reports.clear();

    RunNow();

    EXPECT_EQ(Listing(elder), (Tree{"changed.txt", "deleted.txt", "new.txt", "sub/", "sub/f.txt"}));
    EXPECT_EQ(Listing(younger), (Tree{"changed.txt", "new.txt", "sub/", "sub/f.txt"}));
    EXPECT_EQ(ReadFile(younger / "changed.txt"), "first") << "nothing replaced";
    EXPECT_EQ(ReadFile(listFile), listBefore) << "the list stays as it is";
    ASSERT_EQ(events.reports.size(), 1u);
    EXPECT_EQ(events.reports[0].code, ReportCode::PairHistoryUnavailable);
    EXPECT_EQ(Listing(dir / "mnt"), Tree{"usb/"}) << "no history folder made in a mount folder";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TwinHistoryUnavailableTest,
    ::testing::Values(UnavailableCase{"EmptyText", "=", ""},
                      UnavailableCase{"RelativeText", "=hist", ""},
                      UnavailableCase{"AFileInItsPlace", "histfile", ""},
                      UnavailableCase{"ALinkToNowhere", "deadlink", ""},
                      UnavailableCase{"MissingOnAnotherVolume", "mnt/usb/hist", "USBSTICK"},
                      UnavailableCase{"MissingOffTheHomeFilesystem", "mnt/usb/hist", "", true}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace orv::test
