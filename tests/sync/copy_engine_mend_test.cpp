// The copy engine's guards: what it cannot see it leaves alone, it never mixes kinds of
// entries (a one-way copy's removal pass makes way for the source's new kind), never displaces a
// file before its replacement is safe, never collapses names on a filesystem that folds case, and
// never enters what the run writes or another filesystem.

#include "sync/CopyEngine.h"
#include "sync/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using Tree = std::vector<std::string>;

using CopyMendTest = CopyEngineTest;

// --- a vanished destination is never rebuilt -------------------------------------------------

TEST_F(CopyMendTest, ADestinationRootIsMadeOnlyBelowTheFolderTheRunMayCreateIn) {
    // The younger drive was unplugged during the run: its mount point stands empty. Rebuilding
    // the folder there would make the next run take every younger file made meanwhile as
    // deleted.
    platform.AddFile("/elder/sub/a.txt", "A", kT0);
    platform.AddFolder("/media/usb");
    CopyContext twin = Context(0);
    twin.createBelow.clear();
    CopyTree(twin, "/elder", "/media/usb/younger", "");
    EXPECT_FALSE(platform.Exists("/media/usb/younger"));
    EXPECT_FALSE(twin.wrote);

    // The Mirror folder: its copy folders are made level by level below it, and only below it.
    platform.AddFolder("/m");
    CopyContext mirror = Context(kJobOneWay);
    mirror.createBelow = "/m";
    CopyTree(mirror, "/elder", "/m/copies/elder", "");
    EXPECT_EQ(platform.ReadContent("/m/copies/elder/sub/a.txt"), "A");
    CopyTree(mirror, "/elder", "/elsewhere/elder", "");
    EXPECT_FALSE(platform.Exists("/elsewhere"));
}

TEST_F(CopyMendTest, ASourceThatGoesAwayDuringTheRemovalRemovesNothingMore) {
    // The source drive is unmounted after the first removal; its empty mount point then makes
    // every name look deleted.
    platform.AddMount("/src", FakeVolume{});
    platform.AddFile("/src/keep.txt", "k");
    for (const char* name : {"/d/gone1.txt", "/d/gone2.txt", "/d/keep.txt", "/d/x/y.txt"})
        platform.AddFile(name, "d");
    platform.SetExplicitOrder("/d", {"gone1.txt", "keep.txt", "gone2.txt", "x"});
    int removals = 0;
    platform.SetHook([&](FakeOp op, const Path&) {
        if (op == FakeOp::Rename && ++removals == 1) {
            platform.Unmount("/src");
            platform.AddFolder("/src");
        }
    });
    CopyContext context = Context(kJobOneWay);

    PruneTree(context, "/src", "/d", "/h");

    EXPECT_EQ(platform.Tree("/d"), (Tree{"gone2.txt", "keep.txt", "x/", "x/y.txt"}));
    EXPECT_THAT(reports, ElementsAre(ReportIs(ReportCode::SourceGoneDuringRemoval, "", "/src")));
}

// --- unknown is not absent -------------------------------------------------------------------

struct UnknownCase {
    const char* name;
    FakeOp op;
    const char* failing;
    bool twoWay;
    bool prune;
};

void PrintTo(const UnknownCase& c, std::ostream* os) {
    *os << c.name;
}

class UnknownStatusTest : public CopyMendTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownStatusTest, BothSidesStayAsTheyAre) {
    const UnknownCase& c = GetParam();
    // Each side newer in turn would be copied over the other, and the prune would remove the
    // copy's file, were the failing status taken as absence.
    platform.AddFile("/s/f.txt", "S", c.twoWay ? kT0 : kT0 + kMinute);
    platform.AddFile("/d/f.txt", "D", c.twoWay ? kT0 + kMinute : kT0);
    if (c.prune)
        platform.RemoveTree("/s/f.txt");
    platform.FailOn(c.op, c.failing, EACCES);
    CopyContext context = Context(c.twoWay ? 0 : kJobOneWay);

    if (c.prune)
        PruneTree(context, "/s", "/d", "/h");
    else
        CopyTree(context, "/s", "/d", "/h");

    if (!c.prune) {
        EXPECT_EQ(platform.ReadContent("/s/f.txt"), "S");
    }
    EXPECT_EQ(platform.ReadContent("/d/f.txt"), "D");
    EXPECT_FALSE(platform.Exists("/h"));
}

const UnknownCase kUnknownCases[] = {
    {"DestinationUnreadable", FakeOp::Status, "/d/f.txt", false, false},
    {"SourceEntryUnreadableTwoWay", FakeOp::EntryStatus, "/s/f.txt", true, false},
    {"CounterpartUnreadableInPrune", FakeOp::Status, "/s/f.txt", false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnknownStatusTest, ::testing::ValuesIn(kUnknownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- kinds are never mixed -------------------------------------------------------------------

TEST_F(CopyMendTest, SymbolicLinkWhereTheSourceHasAFolderIsNeverEnteredAndMakesWayOneWay) {
    platform.AddFile("/s/sub/new.txt", "n");
    platform.AddFile("/elsewhere/own.txt", "o");
    platform.AddSymlink("/d/sub", "/elsewhere");
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/d", "/h");
    const std::vector<std::string> replaced = PruneTree(context, "/s", "/d", "/h");

    EXPECT_EQ(platform.Tree("/elsewhere"), Tree{"own.txt"});
    EXPECT_EQ(platform.Tree("/d"), Tree{});
    EXPECT_EQ(platform.Tree("/h"), Tree{"sub -> /elsewhere"}) << "the link itself, not its target";
    EXPECT_EQ(replaced, std::vector<std::string>{"/sub"});
    EXPECT_TRUE(reports.empty());
}

TEST_F(CopyMendTest, EntriesOfAnotherKindAreLeftAloneTwoWayAndMakeWayOneWay) {
    platform.AddFile("/s/was-folder", "file now");
    platform.AddFile("/d/was-folder/inner.txt", "i", kT0 - kMinute);
    platform.AddFile("/s/was-file/inner.txt", "i");
    platform.AddFile("/d/was-file", "old file", kT0 - kMinute);
    platform.AddSymlink("/s/link", "target");
    platform.AddFile("/d/link", "a file", kT0 - kMinute);
    const Tree source = platform.Tree("/s");
    const Tree destination = platform.Tree("/d");

    CopyContext twoWay = Context(0);
    CopyTree(twoWay, "/s", "/d", "/h");
    EXPECT_EQ(platform.Tree("/d"), destination);
    EXPECT_EQ(platform.Tree("/s"), source);
    EXPECT_THAT(CodesOf(reports),
                ElementsAre(ReportCode::EntryOtherKind, ReportCode::EntryOtherKind,
                            ReportCode::EntryOtherKind));

    // One-way, the copy pass leaves them to the removal pass, which takes them out of the way.
    reports.clear();
    CopyContext oneWay = Context(kJobOneWay);
    CopyTree(oneWay, "/s", "/d", "/h");
    EXPECT_EQ(platform.Tree("/d"), destination);
    const std::vector<std::string> replaced = PruneTree(oneWay, "/s", "/d", "/h");
    EXPECT_THAT(replaced, ::testing::UnorderedElementsAre("/link", "/was-file", "/was-folder"));
    EXPECT_EQ(platform.Tree("/d"), Tree{});
    EXPECT_EQ(platform.Tree("/h"),
              (Tree{"link", "was-file", "was-folder/", "was-folder/inner.txt"}));
    EXPECT_EQ(platform.Tree("/s"), source);
    EXPECT_TRUE(reports.empty());
}

// --- nothing displaced without a safe replacement ---------------------------------------------

TEST_F(CopyMendTest, AnEditMadeSinceTheSourceWasReadIsNeverOverwritten) {
    // Two-way: the destination is newer, so the source is to receive it; but the user saves the
    // source after the walk read its status (the source is read ahead of the walk).
    platform.AddFile("/e/doc.txt", "old", kT0);
    platform.AddFile("/y/doc.txt", "theirs", kT0 + kMinute);
    platform.SetHook([this](FakeOp op, const Path& path) {
        if (op == FakeOp::Status && path == "/e/doc.txt")
            platform.AddFile("/e/doc.txt", "just saved", kT0 + 2 * kMinute);
    });
    CopyContext context = Context(0);
    CopyTree(context, "/e", "/y", "");
    platform.SetHook({});
    EXPECT_EQ(platform.ReadContent("/e/doc.txt"), "just saved");
}

TEST_F(CopyMendTest, FailedCopyLeavesTheOldFile) {
    platform.AddFile("/s/f.txt", "new", kT0 + kMinute);
    platform.AddFile("/d/f.txt", "old", kT0);
    platform.FailOn(FakeOp::CopyToTemporary, "/s/f.txt", ENOSPC);
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/d", "/h");

    EXPECT_EQ(platform.ReadContent("/d/f.txt"), "old");
    EXPECT_EQ(platform.Tree("/d"), Tree{"f.txt"});
    EXPECT_FALSE(platform.Exists("/h"));
}

TEST_F(CopyMendTest, FailedMoveToHistoryLeavesTheOldFileAndDropsTheCopy) {
    platform.AddFile("/s/f.txt", "new", kT0 + kMinute);
    platform.AddFile("/d/f.txt", "old", kT0);
    platform.AddFolder("/h");
    // The old version is kept by a second name in history, or moved there where links are
    // refused: neither can be made.
    platform.FailOn(FakeOp::CreateHardLink, "/h/f.txt", EIO);
    platform.FailOn(FakeOp::Rename, "/h/f.txt", EIO);
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/d", "/h");

    EXPECT_EQ(platform.ReadContent("/d/f.txt"), "old");
    EXPECT_EQ(platform.Tree("/d"), Tree{"f.txt"});
    EXPECT_EQ(platform.Tree("/h"), Tree{});
}

TEST_F(CopyMendTest, HistoryHoldingTheNameKeepsBothVersions) {
    platform.AddFile("/s/f.txt", "newest", kT0 + 2 * kMinute);
    platform.AddFile("/d/f.txt", "middle", kT0 + kMinute);
    platform.AddFile("/h/f.txt", "oldest", kT0);
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/d", "/h");

    EXPECT_EQ(platform.ReadContent("/d/f.txt"), "newest");
    EXPECT_EQ(platform.ReadContent("/h/f.txt"), "oldest");
    EXPECT_EQ(platform.ReadContent("/h/f-2.txt"), "middle");
}

// --- case-folding targets ----------------------------------------------------------------------

class CaseFoldingTest : public CopyMendTest {
protected:
    CaseFoldingTest() {
        FakeVolume volume;
        volume.fsType = "vfat";
        volume.foldsCase = true;
        platform.AddMount("/usb", volume);
    }
};

TEST_F(CaseFoldingTest, NameFoundUnderAnotherSpellingIsACollision) {
    platform.AddFile("/s/Readme.txt", "new", kT0 + kMinute);
    platform.AddFile("/usb/d/README.txt", "theirs", kT0);
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/usb/d", "/usb/h");

    EXPECT_EQ(platform.Tree("/usb/d"), Tree{"README.txt"});
    EXPECT_EQ(platform.ReadContent("/usb/d/README.txt"), "theirs");
    EXPECT_FALSE(platform.Exists("/usb/h"));
    EXPECT_THAT(reports,
                ElementsAre(ReportIs(ReportCode::EntryOtherSpelling, "", "/usb/d/Readme.txt")));
}

TEST_F(CaseFoldingTest, TwoSourceSpellingsDoNotCollapseIntoOne) {
    platform.AddFile("/s/A.txt", "upper", kT0 + kMinute);
    platform.AddFile("/s/a.txt", "lower", kT0);
    platform.SetExplicitOrder("/s", {"a.txt", "A.txt"});
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/usb/d", "");

    EXPECT_EQ(platform.Tree("/usb/d"), Tree{"a.txt"});
    EXPECT_EQ(platform.ReadContent("/usb/d/a.txt"), "lower");
    EXPECT_THAT(reports, ElementsAre(ReportIs(ReportCode::EntryOtherSpelling, "", "/usb/d/A.txt")));
}

// --- walks never enter what they write, nor another filesystem
// ------------------------------------

TEST_F(CopyMendTest, FencedFoldersAndMountPointsStayOutOfTheWalks) {
    platform.AddFile("/s/a.txt", "a");
    platform.AddFile("/s/mirror/copy.txt", "written by the run");
    platform.AddMount("/s/mnt", FakeVolume{});
    platform.AddFile("/s/mnt/other-fs.txt", "x");
    platform.AddFile("/d/history/kept.txt", "k");
    CopyContext context = Context(kJobOneWay);
    AddFence(context, "/s/mirror");
    AddFence(context, "/d/history");

    CopyTree(context, "/s", "/d", "");
    PruneTree(context, "/s", "/d", "");

    EXPECT_EQ(platform.Tree("/d"), (Tree{"a.txt", "history/", "history/kept.txt"}));
}

// --- an empty path acts on nothing
// ----------------------------------------------------------------

TEST_F(CopyMendTest, EmptyOrRelativePathsActOnNothing) {
    platform.AddFile("/s/a.txt", "a");
    platform.AddFile("/d/b.txt", "b");
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "", "/d", "");
    CopyTree(context, "/s", "", "");
    CopyTree(context, "/s", "/d", "relative/history");
    PruneTree(context, "", "/d", "");
    CopyFileEntry(context, "/s/a.txt", "", "", false);

    EXPECT_EQ(platform.Tree("/d"), Tree{"b.txt"});
    EXPECT_EQ(platform.Tree("/s"), Tree{"a.txt"});
}

} // namespace
} // namespace orv::test
