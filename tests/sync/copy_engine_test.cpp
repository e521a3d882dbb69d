// The copy engine on the fake platform: which side of a file pair wins, how trees are brought
// across and pruned, list recording, and the cancel check.

#include "sync/CopyEngine.h"
#include "sync/EngineTestSupport.h"
#include "twins/ListFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::test {
namespace {

using Tree = std::vector<std::string>;

// One row of the file-pair table: source and destination modification times in nanoseconds, the
// mode flags, and the content each of the source, destination and history path must hold
// afterwards, where a null historyAfter means no history file may exist.
struct FilePairCase {
    const char* name;
    std::int64_t sourceNs;
    std::optional<std::int64_t> destinationNs; // nothing: no destination file
    bool twoWay;
    bool withHistory;
    bool destinationReadOnly;
    const char* sourceAfter;
    const char* destinationAfter;
    std::optional<std::string> historyAfter;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FilePairCase& c, std::ostream* os) {
    *os << c.name;
}

class FilePairTest : public CopyEngineTest, public ::testing::WithParamInterface<FilePairCase> {};

// The source always holds "S" and the destination "D", so each expected content shows which side
// won and which old version, if any, went to history.
TEST_P(FilePairTest, NewerSideWins) {
    const FilePairCase& c = GetParam();
    platform.AddFile("/s/f.txt", "S", c.sourceNs);
    // With no destination file, /d is still made as a folder, so the copy has a place to land and
    // only the missing file is tested.
    if (c.destinationNs)
        platform.AddFile("/d/f.txt", "D", *c.destinationNs);
    else
        platform.AddFolder("/d");
    if (c.destinationReadOnly)
        platform.SetReadOnly("/d/f.txt");
    CopyContext context = Context(c.twoWay ? 0 : kJobOneWay);

    // An empty history path means there is no history, so a displaced version must simply be
    // replaced.
    CopyFileEntry(context, "/s/f.txt", "/d/f.txt", c.withHistory ? "/h/f.txt" : "", c.twoWay);

    EXPECT_EQ(platform.ReadContent("/s/f.txt"), c.sourceAfter);
    EXPECT_EQ(platform.ReadContent("/d/f.txt"), c.destinationAfter);
    EXPECT_EQ(platform.ReadContent("/h/f.txt"), c.historyAfter);
    // Catches a temporary that a copy wrote and then failed to rename or remove.
    EXPECT_EQ(platform.Tree("/d"), Tree{"f.txt"}) << "no temporary file may stay behind";
}

// In SameSecondOtherContent the times are 0.2 s and 0.7 s after kT0, the same second, so neither
// side counts as newer and "D" stays despite the differing content; in TwoWayDestinationNewer the
// destination is a minute newer, so "D" goes back to the source and the source's "S" goes to
// history.
const FilePairCase kFilePairCases[] = {
    {"MissingDestination", kT0, std::nullopt, false, true, false, "S", "S", std::nullopt},
    {"SourceNewerOldGoesToHistory", kT0 + kMinute, kT0, false, true, false, "S", "S", "D"},
    {"SourceNewerReadOnlyWithoutHistory", kT0 + kMinute, kT0, false, false, true, "S", "S",
     std::nullopt},
    {"SameSecondOtherContent", kT0 + 200000000, kT0 + 700000000, false, true, false, "S", "D",
     std::nullopt},
    {"OneWayDestinationNewer", kT0, kT0 + kMinute, false, true, false, "S", "D", std::nullopt},
    {"TwoWayDestinationNewer", kT0, kT0 + kMinute, true, true, false, "D", "D", "S"},
    {"TwoWaySameSecond", kT0, kT0, true, true, false, "S", "D", std::nullopt},
};

// Names each instantiated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, FilePairTest, ::testing::ValuesIn(kFilePairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopyEngineTest, CopyTreeBringsFoldersAfterTheirContents) {
    platform.AddFile("/s/a.txt", "a");
    platform.AddFile("/s/sub/b.txt", "b");
    platform.AddFolder("/s/empty");
    platform.AddFile("/s/deep/x/y.txt", "y");
    platform.AddFolder("/quiet");
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/d", "");
    CopyTree(context, "/quiet", "/d2", "");

    EXPECT_EQ(platform.Tree("/d"),
              (Tree{"a.txt", "deep/", "deep/x/", "deep/x/y.txt", "empty/", "sub/", "sub/b.txt"}));
    // The second call copies a source folder with no entries and must leave /d2 uncreated.
    EXPECT_FALSE(platform.Exists("/d2")) << "an empty source root makes no destination root";
}

// Records while copying the younger tree /y into the elder /e: each file's line holds its own time
// stamp and byte count (1 for "a", 2 for "bb"), and the folder's line comes after its file, with
// size 0.
TEST_F(CopyEngineTest, ListRecordingWritesEachEntryAfterItsSubtree) {
    platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
    platform.AddFile("/y/a.txt", "a", kT0);
    platform.AddFile("/y/sub/b.txt", "bb", kT0);
    platform.AddFolder("/e");
    const Path list = WriteListHeader(platform, "P", "/e", "/y", 0);
    ASSERT_FALSE(list.empty());
    auto writer = ListWriter::Open(platform, list, 0);
    ASSERT_TRUE(writer);
    CopyContext context = Context(kJobListRecording);
    context.list = writer.get();

    CopyTree(context, "/y", "/e", "");
    // Both Finish and Commit must succeed before the list is read back, so a half-written list is
    // never what the reader checks.
    ASSERT_TRUE(writer->Finish());
    ASSERT_TRUE(writer->Commit());

    auto reader = ListReader::Open(platform, list);
    ASSERT_TRUE(reader);
    std::vector<std::string> recorded;
    ListRecord record;
    while (reader->Next(record))
        recorded.push_back(record.elderPath + ";" + record.youngerPath + ";" + record.timeStamp +
                           ";" + std::to_string(record.size));
    EXPECT_EQ(recorded, (std::vector<std::string>{
                            "/e/a.txt;/y/a.txt;20240101000000;1",
                            "/e/sub/b.txt;/y/sub/b.txt;20240101000000;2",
                            "/e/sub;/y/sub;10100101;0",
                        }));
}

// Entries of /d missing from /s move into /h under the same relative paths; sub survives because
// the source has it, but its old.txt goes.
TEST_F(CopyEngineTest, PruneTreeRemovesWhatTheSourceLacksIntoHistory) {
    platform.AddFile("/s/keep.txt", "k");
    platform.AddFolder("/s/sub");
    platform.AddFile("/s/other", "a file in the source");
    platform.AddFile("/d/keep.txt", "k");
    platform.AddFile("/d/gone.txt", "g");
    platform.AddFile("/d/sub/old.txt", "o");
    platform.AddFile("/d/dir/x.txt", "x");
    platform.AddFile("/d/dir/deeper/y.txt", "y");
    platform.AddFile("/d/held/unseen.txt", "u");
    platform.AddFile("/d/other/inner.txt", "a folder in the copy");
    // The unreadable entry status leaves held's contents unknown, so held and unseen.txt must both
    // stay in place.
    platform.FailOn(FakeOp::EntryStatus, "/d/held/unseen.txt", EIO);
    CopyContext context = Context(kJobOneWay);

    const std::vector<std::string> replaced = PruneTree(context, "/s", "/d", "/h");

    EXPECT_EQ(platform.Tree("/d"), (Tree{"held/", "held/unseen.txt", "keep.txt", "sub/"}));
    // The folder where the source now has a file makes way for it, like a removed one.
    EXPECT_EQ(platform.Tree("/h"),
              (Tree{"dir/", "dir/deeper/", "dir/deeper/y.txt", "dir/x.txt", "gone.txt", "other/",
                    "other/inner.txt", "sub/", "sub/old.txt"}));
    // Only the folder that changed kind is returned, as a root-relative path; plain removals such
    // as gone.txt are not listed.
    EXPECT_EQ(replaced, std::vector<std::string>{"/other"});
}

TEST_F(CopyEngineTest, PruneTreeWithoutSourceFolderRemovesNothing) {
    platform.AddFile("/d/a.txt", "a");
    CopyContext context = Context(kJobOneWay);

    // A source root that does not exist must not make every destination entry look deleted.
    PruneTree(context, "/missing", "/d", "");

    EXPECT_EQ(platform.Tree("/d"), Tree{"a.txt"});
}

TEST_F(CopyEngineTest, CancelStopsEveryLevelOfTheWalk) {
    for (const char* path : {"/s/a/1.txt", "/s/a/2.txt", "/s/a/b/3.txt", "/s/4.txt", "/s/c/5.txt"})
        platform.AddFile(path, "x");
    CopyContext context = Context(kJobOneWay);
    // Cancel is raised at the first file copy, so 1.txt still completes; 2.txt, b, 4.txt and c are
    // never reached, at any level of the walk.
    platform.SetHook([this](FakeOp op, const Path&) {
        if (op == FakeOp::CopyToTemporary)
            AddJobFlags(job, kJobCancel);
    });

    CopyTree(context, "/s", "/d", "");

    EXPECT_TRUE(context.cancelled);
    EXPECT_EQ(platform.Tree("/d"), (Tree{"a/", "a/1.txt"}));
}

TEST_F(CopyEngineTest, WatchedJobShowsTheFileAtHand) {
    platform.AddFile("/s/sub/only.txt", "x");
    CopyContext context = Context(kJobOneWay | kJobWatched);

    CopyTree(context, "/s", "/d", "");

    // The current item is the file's bare name, without its sub folder.
    EXPECT_EQ(GetJobCurrentItem(job), "only.txt");
}

} // namespace
} // namespace orv::test
