// Every operation of the copy, replace, removal and flush paths that fails is reported with the
// entry, the operation (its code) and the error; the walk goes on, and a run without the fault
// converges with nothing lost.

#include "sync/CopyEngine.h"
#include "sync/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using Tree = std::vector<std::string>;

// Copy runs CopyTree from /s to /d, and Prune runs PruneTree over the same pair.
enum class Walk : std::uint8_t { Copy, Prune };

// One case: the fake operation that fails, the path it fails on, the error it gives, and the
// single report the walk must make for it.
struct FaultCase {
    const char* name;
    Walk walk;
    // When true, the walk is given /h as its history folder; when false, it is given an empty
    // path.
    bool history;
    FakeOp op;
    const char* failing;
    ErrorCode error;
    ReportCode code;
    const char* path;   // the entry the report names
    // For the copy cases this is the source; for moves into history it is the history target; for
    // the rest it is empty.
    const char* detail; // its second path
};

// gtest finds this through the argument's namespace, so a failing case is printed as its name.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyFaultTest : public CopyEngineTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Each test calls this twice on the same fake tree: once with the fault armed and once after
    // the fault is cleared.
    void Run(const FaultCase& c) {
        CopyContext context = Context(kJobOneWay);
        const Path history = c.history ? Path("/h") : Path();
        if (c.walk == Walk::Copy)
            CopyTree(context, "/s", "/d", history);
        else
            PruneTree(context, "/s", "/d", history);
    }
};

TEST_P(CopyFaultTest, TheFailureIsReportedAndTheNextRunConverges) {
    const FaultCase& c = GetParam();
    // new.txt exists only in the source, sub/deep.txt needs a new folder, changed.txt is newer in
    // the source (kT0 plus one minute against kT0), and gone.txt exists only in the destination.
    // Each case's failing path therefore hits one of these entries.
    platform.AddFile("/s/new.txt", "new", kT0);
    platform.AddFile("/s/sub/deep.txt", "deep", kT0);
    platform.AddFile("/s/changed.txt", "newer", kT0 + kMinute);
    platform.AddFile("/d/changed.txt", "older", kT0);
    platform.AddFile("/d/gone.txt", "gone", kT0);
    platform.FailOn(c.op, c.failing, c.error);

    Run(c);

    // Exactly one report is expected, matched on code, path, second path and error, never on its
    // wording.
    EXPECT_THAT(reports, ElementsAre(AllOf(ReportIs(c.code), Field(&Report::path, c.path),
                                           Field(&Report::detail, c.detail),
                                           Field(&Report::error, c.error))));
    // The name always holds a whole version, old or new.
    EXPECT_TRUE(platform.ReadContent("/d/changed.txt") == "older" ||
                platform.ReadContent("/d/changed.txt") == "newer");
    // A prune whose move or delete failed must leave the destination's copy untouched.
    if (c.walk == Walk::Prune) {
        EXPECT_EQ(platform.ReadContent("/d/gone.txt"), "gone");
    }

    // The fault is removed, so the same walk must now finish everything the first run left undone,
    // without a report.
    platform.ClearFailures();
    reports.clear();
    Run(c);
    EXPECT_THAT(reports, ElementsAre());
    if (c.walk == Walk::Copy) {
        EXPECT_EQ(platform.ReadContent("/d/new.txt"), "new");
        EXPECT_EQ(platform.ReadContent("/d/sub/deep.txt"), "deep");
        EXPECT_EQ(platform.ReadContent("/d/changed.txt"), "newer");
        // With history, replacing changed.txt keeps the old contents under the same name in /h.
        if (c.history) {
            EXPECT_EQ(platform.ReadContent("/h/changed.txt"), "older");
        }
    } else {
        EXPECT_FALSE(platform.Exists("/d/gone.txt"));
        if (c.history) {
            EXPECT_EQ(platform.ReadContent("/h/gone.txt"), "gone");
        }
    }
}

// Example: in OldVersionNotKeptInHistory, making /h fails with EROFS. The copy walk then reports
// changed.txt as EntryNotReplaced, with /d/changed.txt as the path and /s/changed.txt as the
// detail, and the name still holds a whole version.
const FaultCase kFaultCases[] = {
    {"NewCopyNotMade", Walk::Copy, true, FakeOp::CopyToTemporary, "/s/new.txt", EIO,
     ReportCode::EntryNotCopied, "/d/new.txt", "/s/new.txt"},
    {"NewCopyNotRenamedIntoPlace", Walk::Copy, true, FakeOp::Rename, "/d/new.txt", EIO,
     ReportCode::EntryNotCopied, "/d/new.txt", "/s/new.txt"},
    {"FolderNotMade", Walk::Copy, true, FakeOp::CreateFolder, "/d/sub", EROFS,
     ReportCode::FolderNotMade, "/d/sub", ""},
    {"ReplacementNotCopied", Walk::Copy, true, FakeOp::CopyToTemporary, "/s/changed.txt", ENOSPC,
     ReportCode::EntryNotReplaced, "/d/changed.txt", "/s/changed.txt"},
    {"ReplacementNotCopiedWithoutHistory", Walk::Copy, false, FakeOp::CopyToTemporary,
     "/s/changed.txt", ENOSPC, ReportCode::EntryNotReplaced, "/d/changed.txt", "/s/changed.txt"},
    {"OldVersionNotKeptInHistory", Walk::Copy, true, FakeOp::CreateFolder, "/h", EROFS,
     ReportCode::EntryNotReplaced, "/d/changed.txt", "/s/changed.txt"},
    {"ReplacementNotRenamedWithoutHistory", Walk::Copy, false, FakeOp::Rename, "/d/changed.txt",
     EIO, ReportCode::EntryNotReplaced, "/d/changed.txt", "/s/changed.txt"},
    {"RemovalNotMovedIntoShadows", Walk::Prune, true, FakeOp::Rename, "/h/gone.txt", EACCES,
     ReportCode::EntryNotMoved, "/d/gone.txt", "/h/gone.txt"},
    {"ShadowFolderNotMade", Walk::Prune, true, FakeOp::CreateFolder, "/h", EROFS,
     ReportCode::EntryNotMoved, "/d/gone.txt", "/h/gone.txt"},
    {"RemovalNotDeleted", Walk::Prune, false, FakeOp::RemoveFile, "/d/gone.txt", EACCES,
     ReportCode::EntryNotDeleted, "/d/gone.txt", ""},
};

// The name generator uses each case's own name, so test lists show, for example,
// Operations/CopyFaultTest.NewCopyNotMade instead of an index.
INSTANTIATE_TEST_SUITE_P(Operations, CopyFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's changes happen during the walk, so neither a vanished source nor a destination name
// made meanwhile may produce a report, and the user's file must not be overwritten.
TEST_F(CopyEngineTest, ASourceRemovedMeanwhileOrANameTakenMeanwhileIsNoFailure) {
    platform.AddFile("/s/a.txt", "a", kT0);
    platform.AddFile("/s/b.txt", "b", kT0);
    // The user removes a.txt after the walk read the folder, and makes d/b.txt meanwhile.
    platform.SetHook([&](FakeOp op, const Path& path) {
        if (op != FakeOp::CopyToTemporary)
            return;
        if (path == "/s/a.txt")
            platform.RemoveTree("/s/a.txt");
        // The Exists check stops the hook from replacing the user's file again on a later copy of
        // b.txt.
        if (path == "/s/b.txt" && !platform.Exists("/d/b.txt"))
            platform.AddFile("/d/b.txt", "mine", kT0);
    });
    CopyContext context = Context(kJobOneWay);
    CopyTree(context, "/s", "/d", "");
    // The hook is cleared before the checks.
    platform.SetHook({});
    EXPECT_THAT(reports, ElementsAre());
    EXPECT_EQ(platform.ReadContent("/d/b.txt"), "mine");
}

TEST_F(CopyEngineTest, AFlushThatFailsIsReported) {
    platform.AddFolder("/d");
    platform.FailOn(FakeOp::SyncFilesystem, "", EIO);
    CopyContext context = Context(kJobOneWay);
    // The second path lies under a folder that does not exist. Only /d is expected in the reports.
    SyncWrittenFilesystems(context, {"/d", "/d/not-there/x"});
    EXPECT_THAT(reports,
                ElementsAre(AllOf(ReportIs(ReportCode::FilesystemNotFlushed),
                                  Field(&Report::path, "/d"), Field(&Report::error, EIO))));
}

// --- a replaced file never leaves its place ---------------------------------------------------

struct LayoutCase {
    const char* name;
    // The folder that holds f.txt and its new version.
    const char* destination;
    const char* history; // empty: none
    // When set, /vol is mounted as exfat, and both the destination and history lie on it.
    bool linksRefused;   // the destination's filesystem has no hard links
    // When set, /other is a separate mount, so the history lies on another filesystem than the
    // destination.
    bool otherFilesystem;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceTest : public CopyEngineTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override {
        const LayoutCase& c = GetParam();
        if (c.linksRefused) {
            FakeVolume exfat;
            exfat.fsType = "exfat";
            platform.AddMount("/vol", exfat);
        }
        if (c.otherFilesystem)
            platform.AddMount("/other", FakeVolume{});
        destination = c.destination;
        history = c.history;
        platform.AddFile("/s/f.txt", "newer", kT0 + kMinute);
        // The destination starts with an older f.txt, so every run must replace it.
        platform.AddFile(destination / "f.txt", "older", kT0);
    }

    void Run() {
        CopyContext context = Context(kJobOneWay);
        CopyTree(context, "/s", destination, history);
    }

    Path destination;
    Path history;
};

TEST_P(ReplaceTest, AFinalRenameThatFailsLeavesTheOldVersionUnderItsName) {
    // Only the rename that would put the new copy under the name fails.
    platform.SetHook([&](FakeOp op, const Path& path) {
        // Only the rename of a temporary in the destination whose name starts with .f.txt.orvanta-
        // is made to fail; renames into history still go through.
        if (op == FakeOp::Rename && path.parent_path() == destination &&
            path.filename().native().starts_with(".f.txt.orvanta-"))
            platform.FailOn(FakeOp::Rename, path, EIO, 1);
    });
    Run();
    platform.SetHook({});

    EXPECT_EQ(platform.ReadContent(destination / "f.txt"), "older");
    // The temporary copy must be removed after the failed rename, leaving only f.txt in the
    // destination.
    EXPECT_EQ(platform.Tree(destination), Tree{"f.txt"}) << "no temporary is left";
    if (!history.empty()) {
        EXPECT_FALSE(platform.Exists(history / "f.txt")) << "nothing is left in history";
    }
    EXPECT_THAT(reports, ElementsAre(AllOf(ReportIs(ReportCode::EntryNotReplaced),
                                           Field(&Report::path, (destination / "f.txt").native()),
                                           Field(&Report::error, EIO))));

    reports.clear();
    // With the hook gone, a second run must complete the replacement and, where there is a
    // history, keep the old version there.
    Run();
    EXPECT_THAT(reports, ElementsAre());
    EXPECT_EQ(platform.ReadContent(destination / "f.txt"), "newer");
    if (!history.empty()) {
        EXPECT_EQ(platform.ReadContent(history / "f.txt"), "older");
    }
}

// When the history already holds an f.txt, the old version goes to f-2.txt instead. The earlier
// entry keeps its contents.
TEST_P(ReplaceTest, AnOldVersionAlreadyInHistoryIsNeverOverwritten) {
    if (history.empty())
        GTEST_SKIP() << "no history";
    platform.AddFile(history / "f.txt", "kept before", kT0);
    Run();
    EXPECT_EQ(platform.ReadContent(destination / "f.txt"), "newer");
    EXPECT_EQ(platform.ReadContent(history / "f.txt"), "kept before");
    EXPECT_EQ(platform.ReadContent(history / "f-2.txt"), "older");
    EXPECT_THAT(reports, ElementsAre());
}

// The four layouts: history on the same filesystem, a filesystem that refuses hard links, history
// on another mount, and no history.
const LayoutCase kLayouts[] = {
    {"HistoryOnTheSameFilesystem", "/d", "/h", false, false},
    {"LinksRefused", "/vol/d", "/vol/h", true, false},
    {"HistoryOnAnotherFilesystem", "/d", "/other/h", false, true},
    {"NoHistory", "/d", "", false, false},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ReplaceTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The hook runs on each fake operation and checks that /d/f.txt holds a whole version at that
// moment. The equal inode afterwards shows that history got the same file by a link, not a copy.
TEST_F(CopyEngineTest, TheOldVersionIsLinkedIntoHistoryBeforeTheNewOneTakesItsName) {
    platform.AddFile("/s/f.txt", "newer", kT0 + kMinute);
    platform.AddFile("/d/f.txt", "older", kT0);
    const auto inode = platform.Info("/d/f.txt")->inode;
    bool nameHeldAWholeVersion = true;
    platform.SetHook([&](FakeOp, const Path&) {
        const auto content = platform.ReadContent("/d/f.txt");
        nameHeldAWholeVersion = nameHeldAWholeVersion && (content == "older" || content == "newer");
    });
    CopyContext context = Context(kJobOneWay);
    CopyTree(context, "/s", "/d", "/h");
    platform.SetHook({});
    EXPECT_TRUE(nameHeldAWholeVersion);
    EXPECT_EQ(platform.Info("/h/f.txt")->inode, inode);
    EXPECT_EQ(platform.ReadContent("/d/f.txt"), "newer");
}

} // namespace
} // namespace orv::test
