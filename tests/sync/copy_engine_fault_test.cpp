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

enum class Walk : std::uint8_t { Copy, Prune };

struct FaultCase {
    const char* name;
    Walk walk;
    bool history;
    FakeOp op;
    const char* failing;
    ErrorCode error;
    ReportCode code;
    const char* path;   // the entry the report names
    const char* detail; // its second path
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyFaultTest : public CopyEngineTest, public ::testing::WithParamInterface<FaultCase> {
protected:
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
    platform.AddFile("/s/new.txt", "new", kT0);
    platform.AddFile("/s/sub/deep.txt", "deep", kT0);
    platform.AddFile("/s/changed.txt", "newer", kT0 + kMinute);
    platform.AddFile("/d/changed.txt", "older", kT0);
    platform.AddFile("/d/gone.txt", "gone", kT0);
    platform.FailOn(c.op, c.failing, c.error);

    Run(c);

    EXPECT_THAT(reports, ElementsAre(AllOf(ReportIs(c.code), Field(&Report::path, c.path),
                                           Field(&Report::detail, c.detail),
                                           Field(&Report::error, c.error))));
    // The name always holds a whole version, old or new.
    EXPECT_TRUE(platform.ReadContent("/d/changed.txt") == "older" ||
                platform.ReadContent("/d/changed.txt") == "newer");
    if (c.walk == Walk::Prune) {
        EXPECT_EQ(platform.ReadContent("/d/gone.txt"), "gone");
    }

    platform.ClearFailures();
    reports.clear();
    Run(c);
    EXPECT_THAT(reports, ElementsAre());
    if (c.walk == Walk::Copy) {
        EXPECT_EQ(platform.ReadContent("/d/new.txt"), "new");
        EXPECT_EQ(platform.ReadContent("/d/sub/deep.txt"), "deep");
        EXPECT_EQ(platform.ReadContent("/d/changed.txt"), "newer");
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

INSTANTIATE_TEST_SUITE_P(Operations, CopyFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopyEngineTest, ASourceRemovedMeanwhileOrANameTakenMeanwhileIsNoFailure) {
    platform.AddFile("/s/a.txt", "a", kT0);
    platform.AddFile("/s/b.txt", "b", kT0);
    // The user removes a.txt after the walk read the folder, and makes d/b.txt meanwhile.
    platform.SetHook([&](FakeOp op, const Path& path) {
        if (op != FakeOp::CopyToTemporary)
            return;
        if (path == "/s/a.txt")
            platform.RemoveTree("/s/a.txt");
        if (path == "/s/b.txt" && !platform.Exists("/d/b.txt"))
            platform.AddFile("/d/b.txt", "mine", kT0);
    });
    CopyContext context = Context(kJobOneWay);
    CopyTree(context, "/s", "/d", "");
    platform.SetHook({});
    EXPECT_THAT(reports, ElementsAre());
    EXPECT_EQ(platform.ReadContent("/d/b.txt"), "mine");
}

TEST_F(CopyEngineTest, AFlushThatFailsIsReported) {
    platform.AddFolder("/d");
    platform.FailOn(FakeOp::SyncFilesystem, "", EIO);
    CopyContext context = Context(kJobOneWay);
    SyncWrittenFilesystems(context, {"/d", "/d/not-there/x"});
    EXPECT_THAT(reports,
                ElementsAre(AllOf(ReportIs(ReportCode::FilesystemNotFlushed),
                                  Field(&Report::path, "/d"), Field(&Report::error, EIO))));
}

} // namespace
} // namespace orv::test
