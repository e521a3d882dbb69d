// The Twin engine's guards: a vanished or unmounted folder is not a deletion, a list file speaks
// only for its own pair, a stale or unsynced list is never trusted, what cannot be seen is not
// gone, nested pairs are refused, and what is reported finished is on disk.

#include "support/CaseName.h"
#include "twins/TwinFakeFixture.h"

#include <algorithm>

namespace orv::test {
namespace {

using ::testing::ElementsAre;

std::string ListBytes(FakePlatform& platform, const Path& list) {
    auto bytes = platform.ReadWholeFile(list);
    return bytes ? *bytes : std::string("(none)");
}

// --- a vanished or unmounted folder is not a deletion
// -----------------------------------------------

// An unmounted drive leaves its empty mount folder, whether it has a label or not.
enum class Vanish { Removed, Unmounted, UnmountedLabelled };

void PrintTo(Vanish vanish, std::ostream* os) {
    *os << (vanish == Vanish::Removed     ? "Removed"
            : vanish == Vanish::Unmounted ? "Unmounted"
                                          : "UnmountedLabelled");
}

class VanishedYoungerTest : public TwinFakeTest, public ::testing::WithParamInterface<Vanish> {
protected:
    VanishedYoungerTest() {
        // What keeps the elder's files here is not the mass-deletion guard.
        state.general.deletionGuardPercent = 0;
    }

    Path Younger() const { return GetParam() == Vanish::Removed ? "/y" : "/usb"; }

    void MountYounger() {
        if (GetParam() != Vanish::Removed)
            platform.AddMount(
                "/usb",
                FakeVolume{.label = GetParam() == Vanish::UnmountedLabelled ? "STICK" : ""});
    }

    void PutYoungerBack() {
        MountYounger();
        platform.AddFile(Younger() / "e1.txt", "1", kT0);
        platform.AddFile(Younger() / "e2.txt", "2", kT0);
    }
};

TEST_P(VanishedYoungerTest, PairWaitsUntilTheFolderIsBack) {
    MountYounger();
    platform.AddFile("/e/e1.txt", "1", kT0);
    platform.AddFile("/e/e2.txt", "2", kT0);
    AddPair("P", "/e", Younger().native());
    RunNow();
    ASSERT_EQ(platform.Tree(Younger()), (Tree{"e1.txt", "e2.txt"}));
    const std::string listAfterFirstRun = ListBytes(platform, ListOf("P"));

    if (GetParam() == Vanish::Removed)
        platform.RemoveTree("/y");
    else
        platform.Unmount("/usb");
    platform.AddFile("/e/new.txt", "n");
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"e1.txt", "e2.txt", "new.txt"}));
    EXPECT_FALSE(platform.Exists("/hist/弟0101-0001"));
    if (GetParam() == Vanish::Removed) {
        EXPECT_FALSE(platform.Exists("/y")) << "no stand-in folder is made";
    } else {
        EXPECT_EQ(platform.Tree("/usb"), Tree{});
    }
    EXPECT_EQ(ListBytes(platform, ListOf("P")), listAfterFirstRun);
    // The emptied mount point is no longer the drive the pair's last run found there.
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(GetParam() == Vanish::Removed ? ReportCode::PairFolderMissing
                                                                   : ReportCode::PairSideMoved,
                                     "P", Younger().native())));

    PutYoungerBack();
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"e1.txt", "e2.txt", "new.txt"}));
    EXPECT_EQ(platform.Tree(Younger()), (Tree{"e1.txt", "e2.txt", "new.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, VanishedYoungerTest,
                         ::testing::Values(Vanish::Removed, Vanish::Unmounted,
                                           Vanish::UnmountedLabelled),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// A drive formatted anew, or another one mounted in the pair's place, holds entries of its
// own: they do not make it the folder the list describes. Its filesystem is another one.
class ReformattedYoungerTest : public TwinFakeTest,
                               public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(ReformattedYoungerTest, ElderIsUntouchedAndTheListKept) {
    state.general.deletionGuardPercent = 0;
    platform.AddMount("/usb", FakeVolume{.label = "UUID=1111-AAAA"});
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/b.txt", "b", kT0);
    platform.AddFile("/e/dir/c.txt", "c", kT0);
    AddPair("P", "/e", "/usb");
    RunNow();
    ASSERT_EQ(platform.Tree("/usb"), (Tree{"a.txt", "b.txt", "dir/", "dir/c.txt"}));
    const std::string list = ListBytes(platform, ListOf("P"));

    platform.Unmount("/usb");
    platform.AddMount("/usb", FakeVolume{.label = "UUID=2222-BBBB"});
    for (const std::string& own : GetParam())
        platform.AddFolder(Path("/usb") / own);
    const Tree fresh = platform.Tree("/usb");
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"a.txt", "b.txt", "dir/", "dir/c.txt"}));
    EXPECT_EQ(platform.Tree("/usb"), fresh);
    EXPECT_FALSE(platform.Exists("/hist/弟0101-0001"));
    EXPECT_EQ(ListBytes(platform, ListOf("P")), list);
    EXPECT_THAT(events.reports, ElementsAre(ReportIs(ReportCode::PairSideMoved, "P", "/usb")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReformattedYoungerTest,
                         ::testing::Values(std::vector<std::string>{"lost+found"},
                                           std::vector<std::string>{".Trash-1000"},
                                           std::vector<std::string>{"lost+found", ".Trash-0"}),
                         [](const auto& info) {
                             std::string name;
                             for (const std::string& own : info.param)
                                 name += (name.empty() ? "" : "And") + CaseName(own);
                             return name;
                         });

// The same drive emptied but for a stray entry of its own, or another drive that cannot be told
// apart (no label, no UUID): the guard holds the loss of the whole top level, and only new
// entries go across.
TEST_F(TwinFakeTest, ASideEmptiedOnTheSameFilesystemIsHeldNotCarriedOver) {
    platform.AddMount("/usb", FakeVolume{});
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/b.txt", "b", kT0);
    platform.AddFile("/e/dir/c.txt", "c", kT0);
    AddPair("P", "/e", "/usb");
    RunNow();

    platform.Unmount("/usb");
    platform.AddMount("/usb", FakeVolume{});
    platform.AddFile("/usb/.directory", "[Desktop Entry]");
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{".directory", "a.txt", "b.txt", "dir/", "dir/c.txt"}));
    EXPECT_FALSE(platform.Exists("/hist/弟0101-0001"));
    EXPECT_THAT(events.reports, ElementsAre(ReportIs(ReportCode::PairDeletionsHeld, "P", "/usb")));
}

TEST_F(TwinFakeTest, ARecordedEntryLeftMakesTheOthersOrdinaryDeletions) {
    state.general.deletionGuardPercent = 0; // the mass-deletion guard is tested on its own
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/b.txt", "b", kT0);
    platform.AddFile("/e/dir/c.txt", "c", kT0);
    AddPair("P", "/e", "/y");
    RunNow();

    platform.RemoveTree("/y/a.txt");
    platform.RemoveTree("/y/dir");
    platform.AddFolder("/y/lost+found");
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"b.txt", "lost+found/"}));
    EXPECT_EQ(platform.Tree("/hist/弟0101-0001"), (Tree{"e/", "e/a.txt", "e/dir/", "e/dir/c.txt"}));
}

// --- a folder that goes away during the sync run ---------------------------------------------

enum class Loss { Removed, Unmounted };

void PrintTo(Loss loss, std::ostream* os) {
    *os << (loss == Loss::Removed ? "Removed" : "Unmounted");
}

class YoungerLostMidRunTest : public TwinFakeTest, public ::testing::WithParamInterface<Loss> {
protected:
    Path Younger() const { return GetParam() == Loss::Removed ? "/y" : "/usb"; }

    void LoseYounger() {
        if (GetParam() == Loss::Removed)
            platform.RemoveTree("/y");
        else
            platform.Unmount("/usb");
    }
};

TEST_P(YoungerLostMidRunTest, PassStopsAndThePairWaits) {
    if (GetParam() == Loss::Unmounted)
        platform.AddMount("/usb", FakeVolume{});
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        platform.AddFile(Path("/e") / name, name, kT0);
    AddPair("P", "/e", Younger().native());
    RunNow();
    const std::string list = ListBytes(platform, ListOf("P"));

    // One deletion to carry over; the drive goes while the first record's survivor moves.
    platform.RemoveTree(Younger() / "a.txt");
    ASSERT_TRUE(RunLosingOnce(
        [](FakeOp op, std::uint32_t flags) {
            return op == FakeOp::Rename && (flags & kJobTwinSync) != 0 &&
                   (flags & kJobFinished) == 0;
        },
        [&] { LoseYounger(); }));
    EXPECT_EQ(platform.Tree("/e"), (Tree{"b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(platform.Tree("/hist/弟0101-0001"), (Tree{"e/", "e/a.txt"}));
    EXPECT_EQ(CountOf(events.reports, ReportCode::PairFolderGoneDuringSync), 1);
    // No copy run fills the place the folder left, and the list still describes the pair.
    if (GetParam() == Loss::Unmounted)
        EXPECT_EQ(platform.Tree("/usb"), Tree{});
    else
        EXPECT_FALSE(platform.Exists("/y"));
    EXPECT_EQ(ListBytes(platform, ListOf("P")), list);
}

INSTANTIATE_TEST_SUITE_P(Cases, YoungerLostMidRunTest,
                         ::testing::Values(Loss::Removed, Loss::Unmounted),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

TEST_F(TwinFakeTest, TheHistoryFoldersCheckLeavesAUsersFileOfItsNameAlone) {
    platform.AddFile("/hist/.Orvanta probe", "the user's own", kT0);
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/b.txt", "b", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    platform.RemoveTree("/y/a.txt");
    RunNow();

    EXPECT_EQ(platform.ReadContent("/hist/.Orvanta probe"), "the user's own");
    EXPECT_EQ(platform.Tree("/e"), Tree{"b.txt"});
    EXPECT_EQ(platform.Tree("/hist"),
              (Tree{".Orvanta probe", "弟0101-0001/", "弟0101-0001/e/", "弟0101-0001/e/a.txt"}));
}

TEST_F(TwinFakeTest, ADriveGoneBetweenTheChecksAndTheSyncRunIsNoDeletion) {
    platform.AddMount("/usb", FakeVolume{});
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/b.txt", "b", kT0);
    AddPair("P", "/e", "/usb");
    RunNow();
    const std::string list = ListBytes(platform, ListOf("P"));

    // The pair passed its checks; the drive goes as the sync run opens the list.
    ASSERT_TRUE(RunLosingOnce(
        [](FakeOp op, std::uint32_t flags) {
            return op == FakeOp::OpenInput && (flags & kJobTwinSync) != 0;
        },
        [&] { platform.Unmount("/usb"); }));
    EXPECT_EQ(platform.Tree("/e"), (Tree{"a.txt", "b.txt"}));
    EXPECT_EQ(platform.Tree("/usb"), Tree{});
    EXPECT_EQ(ListBytes(platform, ListOf("P")), list);
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::PairFolderGoneBeforeSync, "P", "/e")));
}

TEST_F(TwinFakeTest, ADriveGoneBetweenTheSyncRunAndTheCopyRunIsNotFilled) {
    platform.AddMount("/usb", FakeVolume{});
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/usb");
    RunNow();

    // The drive goes once the sync run has ended, before the copy run opens the pair.
    platform.AddFile("/e/new.txt", "n", kT0 + kMinute);
    ASSERT_TRUE(RunLosingOnce(
        [&](FakeOp, std::uint32_t flags) {
            return (flags & kJobTwinSync) != 0 && !IsJobBusy(flags) &&
                   state.twin.runState == TwinRunState::Copy;
        },
        [&] { platform.Unmount("/usb"); }));
    EXPECT_EQ(platform.Tree("/usb"), Tree{});
    EXPECT_FALSE(platform.Exists(ListOf("P")));
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::PairFolderChangedBeforeCopy, "P", "/e")));
}

TEST_F(TwinFakeTest, AFolderLostDuringTheCopyRunLeavesNoListThatCouldDeleteLater) {
    platform.AddMount("/usb", FakeVolume{});
    platform.AddFile("/e/x.txt", "x", kT0);
    AddPair("P", "/e", "/usb");
    RunNow();

    // The drive goes just before the new file is copied; the run goes on into the empty
    // mount point and copies x.txt there again.
    platform.AddFile("/e/n.txt", "new", kT0 + kMinute);
    platform.SetExplicitOrder("/e", {"n.txt", "x.txt"});
    ASSERT_TRUE(RunLosingOnce(
        [](FakeOp op, std::uint32_t flags) {
            return op == FakeOp::CopyToTemporary && (flags & kJobTwinCopy) != 0;
        },
        [&] { platform.Unmount("/usb"); }));
    EXPECT_FALSE(platform.Exists(ListOf("P")));
    EXPECT_TRUE(events.Reported(ReportCode::PairFolderGoneDuringCopy));

    // The drive comes back as it was; what the run wrote into the mount point is hidden again.
    platform.RemoveTree("/usb");
    platform.AddMount("/usb", FakeVolume{});
    platform.AddFile("/usb/x.txt", "x", kT0);
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"n.txt", "x.txt"}));
    EXPECT_EQ(platform.Tree("/usb"), (Tree{"n.txt", "x.txt"}));
}

// --- a list file speaks only for its own pair ---------------------------------------------------

struct ForeignListCase {
    const char* name;
    const char* younger;  // the pair's younger folder
    const char* roots[2]; // as the list records them
    const char* record[2];
    const char* victim; // an unchanged file the record would have removed
};

void PrintTo(const ForeignListCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignListTest : public TwinFakeTest,
                        public ::testing::WithParamInterface<ForeignListCase> {};

TEST_P(ForeignListTest, RecordIsNotCarriedOver) {
    const ForeignListCase& c = GetParam();
    platform.AddFile(c.victim, "v", kT0);
    platform.AddFolder("/e");
    platform.AddFolder(c.younger);
    AddPair("P", "/e", c.younger);
    std::string text = "Orvanta\r\n" + BuildFolderRecord(c.roots[0], c.roots[1]) + "\r\n" +
                       BuildFileRecord(c.record[0], c.record[1], "20240101000000", 1) + "\r\n";
    ASSERT_EQ(platform.WriteFileAtomic(ListOf("P"), "\xFF\xFE" + *Utf8ToUtf16Le(text)), 0);

    RunNow();

    EXPECT_EQ(platform.ReadContent(c.victim), "v");
    EXPECT_EQ(platform.Tree("/hist"), Tree{});
}

const ForeignListCase kForeignListCases[] = {
    {"RecordOutsideThePair",
     "/y",
     {"/e", "/y"},
     {"/other/victim.txt", "/y/victim.txt"},
     "/other/victim.txt"},
    {"RecordClimbingOut",
     "/deep/y",
     {"/e", "/deep/y"},
     {"/e/../other/victim.txt", "/deep/y/../other/victim.txt"},
     "/other/victim.txt"},
    {"RecordNamingTwoPlaces",
     "/y",
     {"/e", "/y"},
     {"/e/victim.txt", "/y/elsewhere.txt"},
     "/e/victim.txt"},
    {"ListOfAnotherPairOfTheSameName",
     "/y",
     {"/e2", "/y2"},
     {"/e/victim.txt", "/y/victim.txt"},
     "/e/victim.txt"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ForeignListTest, ::testing::ValuesIn(kForeignListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwinFakeTest, FileNameHoldingSeparatorsTouchesNoOtherFile) {
    // Recorded without escaping, this name would read as a record of victim.txt.
    platform.AddFile("/e/victim.txt", "v", kT0);
    platform.AddFile("/y/victim.txt;20240101000000;1", "crafted", kT0);
    AddPair("P", "/e", "/y");
    RunNow();

    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"victim.txt", "victim.txt;20240101000000;1"}));
    EXPECT_EQ(platform.Tree("/y"), (Tree{"victim.txt", "victim.txt;20240101000000;1"}));
    EXPECT_EQ(platform.Tree("/hist"), Tree{});
}

// --- a stale or unsynced list is never trusted
// ------------------------------------------------------

TEST_F(TwinFakeTest, ListThatCannotBeRenewedIsRemoved) {
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/b.txt", "b", kT0);
    AddPair("P", "/e", "/y");
    RunNow();

    platform.FailOn(FakeOp::OpenOutput, ListOf("P").native() + ".new", EIO);
    RunNow();
    EXPECT_FALSE(platform.Exists(ListOf("P")));

    platform.ClearFailures();
    platform.RemoveTree("/y/b.txt");
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"a.txt", "b.txt"}));
    EXPECT_EQ(platform.Tree("/y"), (Tree{"a.txt", "b.txt"}));
}

TEST_F(TwinFakeTest, ListThatCanNeitherBeRenewedNorRemovedHoldsTheCopyRunBack) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    const std::string list = ListBytes(platform, ListOf("P"));

    platform.AddFile("/e/later.txt", "l");
    platform.FailOn(FakeOp::OpenOutput, ListOf("P").native() + ".new", EIO);
    platform.FailOn(FakeOp::RemoveFile, ListOf("P"), EIO);
    RunNow();

    EXPECT_EQ(platform.Tree("/y"), Tree{"a.txt"});
    EXPECT_EQ(ListBytes(platform, ListOf("P")), list);
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::PairListNotRenewed, "P", ListOf("P").native())));
    EXPECT_EQ(events.reports[0].error, EIO);
}

TEST_F(TwinFakeTest, ListThatDidNotReachTheDiskIsRemoved) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    platform.FailOn(FakeOp::OutputSync, DraftOf("P"), EIO);
    RunNow();
    EXPECT_FALSE(platform.Exists(ListOf("P")));

    platform.ClearFailures();
    platform.RemoveTree("/y/a.txt");
    RunNow();

    EXPECT_EQ(platform.Tree("/y"), Tree{"a.txt"}) << "no list, so nothing is carried over";
}

// --- a date from the future does not win
// ---------------------------------------------------------------------------

TEST_F(TwinFakeTest, AVersionDatedFarAheadNeverReplacesAnEdit) {
    state.twin.historyOn = 0; // where a replacement would lose the edit for good
    const std::int64_t year2099 = 4'070'908'800LL * kSecond;
    platform.AddFile("/e/photo.jpg", "camera", year2099);
    platform.AddFile("/e/keep.txt", "k", kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    ASSERT_EQ(platform.ReadContent("/y/photo.jpg"), "camera");
    EXPECT_EQ(CountOf(events.reports, ReportCode::EntryDatedAhead), 0) << "identical versions";

    platform.AddFile("/y/photo.jpg", "edited", platform.NowNs());
    RunNow();
    EXPECT_EQ(platform.ReadContent("/e/photo.jpg"), "camera");
    EXPECT_EQ(platform.ReadContent("/y/photo.jpg"), "edited");
    EXPECT_EQ(CountOf(events.reports, ReportCode::EntryDatedAhead), 1);

    // Deleting one of the two while they conflict is not carried over.
    platform.RemoveTree("/y/photo.jpg");
    RunNow();
    EXPECT_EQ(platform.ReadContent("/e/photo.jpg"), "camera");
    EXPECT_EQ(platform.ReadContent("/y/photo.jpg"), "camera");
}

// --- unknown is not absent
// -------------------------------------------------------------------------

TEST_F(TwinFakeTest, UnreadableTwinIsNotADeletion) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    RunNow();

    platform.RemoveTree("/y/a.txt");
    platform.FailOn(FakeOp::Status, "/y/a.txt", EACCES);
    RunNow();

    EXPECT_EQ(platform.ReadContent("/e/a.txt"), "a");
    EXPECT_EQ(platform.Tree("/hist"), Tree{});
}

// --- pairs that would read what they write
// -----------------------------------------------------------

struct NestedCase {
    const char* name;
    const char* elder;
    const char* younger;
    ReportCode code;
};

void PrintTo(const NestedCase& c, std::ostream* os) {
    *os << c.name;
}

class NestedPairTest : public TwinFakeTest, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedPairTest, PairIsSkippedAndReported) {
    const NestedCase& c = GetParam();
    platform.AddFile("/t/inner/a.txt", "a");
    AddPair("P", c.elder, c.younger);

    RunNow();

    EXPECT_EQ(platform.Tree("/t"), (Tree{"inner/", "inner/a.txt"}));
    EXPECT_THAT(events.reports, ElementsAre(ReportIs(c.code, "P")));
}

const NestedCase kNestedCases[] = {
    {"SameFolder", "/t", "/t/", ReportCode::PairFoldersOverlap},
    {"YoungerInsideElder", "/t", "/t/inner", ReportCode::PairFoldersOverlap},
    {"ElderInsideYounger", "/t/inner", "/t", ReportCode::PairFoldersOverlap},
    {"InsideTheHistoryFolder", "/hist/x", "/t", ReportCode::PairInsideHistoryFolder},
    {"InsideTheListFolder", "/data/Orvanta/user/x", "/t", ReportCode::PairInsideListFolder},
};

INSTANTIATE_TEST_SUITE_P(Cases, NestedPairTest, ::testing::ValuesIn(kNestedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwinFakeTest, EmptyFolderTextActsOnNothing) {
    platform.AddFile("/e/a.txt", "a");
    AddPair("P", "/e", "");

    RunNow();

    EXPECT_EQ(platform.Tree("/"), (Tree{"e/", "e/a.txt"}));
    EXPECT_TRUE(events.reports.empty());
}

// --- what is reported finished is on disk
// -----------------------------------------------------------

TEST_F(TwinFakeTest, CopiesAreSyncedBeforeTheListAndBothBeforeFinishing) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    std::vector<std::string> order;
    bool finishedSeen = false;
    platform.SetHook([&](FakeOp op, const Path& path) {
        const std::uint32_t flags = GetJobState(state.twinJob);
        if ((flags & kJobTwinCopy) == 0)
            return;
        if (op == FakeOp::SyncFilesystem)
            order.push_back("filesystem");
        else if (op == FakeOp::OutputSync && path == DraftOf("P"))
            order.push_back("list");
        else
            return;
        finishedSeen = finishedSeen || (flags & kJobFinished) != 0;
    });

    RunNow();

    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.back(), "list");
    EXPECT_EQ(order.front(), "filesystem");
    EXPECT_FALSE(finishedSeen);
}

// --- one offset per run
// -------------------------------------------------------------------------------

TEST_F(TwinFakeTest, ChangedOffsetCarriesNoFileDeletionButEmptyFoldersGo) {
    state.general.deletionGuardPercent = 0; // the mass-deletion guard is tested on its own
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/e/keep.txt", "k", kT0);
    platform.AddFolder("/e/empty");
    AddPair("P", "/e", "/y");
    RunNow();

    platform.RemoveTree("/y/a.txt");
    platform.RemoveTree("/y/empty");
    platform.SetUtcOffset(3600);
    RunNow();

    EXPECT_EQ(platform.Tree("/e"), (Tree{"a.txt", "keep.txt"}));
    EXPECT_EQ(platform.Tree("/y"), (Tree{"a.txt", "keep.txt"}));
}

} // namespace
} // namespace orv::test
