// What a killed run leaves behind: its record names the folders it wrote into, and a later run
// removes there exactly the temporaries carrying its id. A name alone proves nothing: a user's
// file that looks like a temporary is copied, kept and removed like any other.

#include "platform/TemporaryNames.h"
#include "sync/CopyEngine.h"
#include "sync/EngineTestSupport.h"
#include "sync/RunLedger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Tree = std::vector<std::string>;

// The ledger path under the DataHome the fixture sets; the tests expect the file to disappear once
// no record is left.
constexpr const char* kRunsFile = "/data/Orvanta/user/unfinished-runs.txt";

class RunLedgerTest : public CopyEngineTest {
protected:
    RunLedgerTest() {
        // The ledger lives under DataHome, so that folder must exist before any record is started.
        platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
        platform.AddFolder("/data");
    }

    // A run over `roots` that was killed: its record stays, nothing of it lives on.
    std::string KilledRun(ReportFeature feature, const std::vector<Path>& roots) {
        const std::string id = StartRunRecord(platform, feature, roots).id;
        // Ending with false leaves the record in the ledger, as a killed run would; with the
        // default argument, as for finished below, the record is removed.
        EndRunRecord(platform, id, false);
        return id;
    }

    static std::string Temporary(const std::string& name, const std::string& id) {
        // Builds a name in the temporary form: Temporary("a.txt", id) gives ".a.txt.orvanta-"
        // followed by the id and "-Ab12Cd".
        return "." + name + ".orvanta-" + id + "-Ab12Cd";
    }

    void Sweep(ReportFeature feature) {
        CopyContext context = Context(0);
        // Sweeps with a two-way context, for one feature's records only.
        SweepUnfinishedRuns(context, feature, std::string());
    }

    std::vector<std::string> RecordedIds() {
        std::vector<std::string> ids;
        // Assumes the ledger loads; the ids come back in ledger order.
        const std::vector<RunLedgerEntry> records = LoadRunLedger(platform).value();
        for (const RunLedgerEntry& record : records)
            ids.push_back(record.id);
        return ids;
    }
};

TEST_F(RunLedgerTest, TemporaryNamesCarryTheRunIdOfTheirThread) {
    platform.AddFile("/s/a.txt", "a");
    platform.AddFolder("/d");
    const std::string id = NewRunId();
    ASSERT_TRUE(IsRunId(id));
    {
        // Inside the scope, temporaries made on this thread carry the id; the copy made after the
        // scope ends carries none.
        const ScopedRunId scoped(id);
        auto temporary = platform.CopyToTemporary("/s/a.txt", "/d/a.txt");
        ASSERT_TRUE(temporary);
        EXPECT_EQ(TemporaryRunId(temporary->filename().native()), id);
    }
    auto outside = platform.CopyToTemporary("/s/a.txt", "/d/a.txt");
    ASSERT_TRUE(outside);
    EXPECT_EQ(TemporaryRunId(outside->filename().native()), std::nullopt);
    // Look-alikes a user may well have.
    for (const char* name : {".notes.txt.orvanta-Ab12Cd", ".n.orvanta-ABCDEFGHIJKL-Ab12Cd",
                             "n.orvanta-abcdefghijkl-Ab12Cd", ".n.orvanta-abcdefghijkl-Ab12C"})
        EXPECT_EQ(TemporaryRunId(name), std::nullopt) << name;
}

TEST_F(RunLedgerTest, ASweepRemovesOnlyTheTemporariesOfItsFeaturesUnfinishedRuns) {
    // Four records: a killed Twin run, a finished one whose record is already gone, a killed
    // Mirror run, and a Twin run still under way.
    const std::string killed = KilledRun(ReportFeature::Twin, {"/e", "/y"});
    const std::string finished = StartRunRecord(platform, ReportFeature::Twin, {"/e"}).id;
    EndRunRecord(platform, finished);
    const std::string mirror = KilledRun(ReportFeature::Mirror, {"/m"});
    const std::string running = StartRunRecord(platform, ReportFeature::Twin, {"/e"}).id;

    platform.AddFile("/e/a.txt", "a");
    platform.AddFile("/e/sub/" + Temporary("a.txt", killed), "half");
    platform.AddFile("/y/" + Temporary("b.txt", killed), "half");
    platform.AddFile("/e/.notes.txt.orvanta-Ab12Cd", "mine");
    platform.AddFile("/e/" + Temporary("c.txt", finished), "mine too");
    // An id held by no record, so its file is a user's file like any other.
    platform.AddFile("/e/" + Temporary("d.txt", "zzzzzzzzzzzz"), "and this");
    platform.AddFile("/e/" + Temporary("e.txt", running), "under way");
    // A folder bearing the killed id stays: only files are taken as temporaries.
    platform.AddFolder("/e/" + Temporary("folder", killed));
    platform.AddFile("/m/" + Temporary("m.txt", mirror), "half");

    Sweep(ReportFeature::Twin);

    EXPECT_EQ(
        platform.Tree("/e"),
        (Tree{".c.txt.orvanta-" + finished + "-Ab12Cd", ".d.txt.orvanta-zzzzzzzzzzzz-Ab12Cd",
              ".e.txt.orvanta-" + running + "-Ab12Cd", ".folder.orvanta-" + killed + "-Ab12Cd/",
              ".notes.txt.orvanta-Ab12Cd", "a.txt", "sub/"}));
    EXPECT_EQ(platform.Tree("/y"), Tree{});
    EXPECT_TRUE(platform.Exists("/m/" + Temporary("m.txt", mirror)));
    // The killed Twin record is dropped once its roots are swept; the Mirror record waits for its
    // own feature's sweep, and the running one is never touched.
    EXPECT_EQ(RecordedIds(), (std::vector<std::string>{mirror, running}));
    EXPECT_THAT(reports, IsEmpty());

    Sweep(ReportFeature::Mirror);
    EXPECT_EQ(platform.Tree("/m"), Tree{});
    EndRunRecord(platform, running);
    // Ending the last open run removes the ledger file itself rather than leaving it empty.
    EXPECT_FALSE(platform.Exists(kRunsFile));
}

TEST_F(RunLedgerTest, ARecordWaitsForARootOnADriveThatIsAwayAndComesBack) {
    platform.AddMount("/media/usb", FakeVolume{.label = "STICK"});
    platform.AddFolder("/media/usb/docs");
    const std::string id = KilledRun(ReportFeature::Twin, {"/e", "/media/usb/docs"});
    platform.AddFile("/e/" + Temporary("a.txt", id), "half");
    platform.Unmount("/media/usb");

    // The root on the absent drive cannot be swept yet, but /e can, so the record shrinks to that
    // one root instead of being dropped.
    Sweep(ReportFeature::Twin);
    EXPECT_EQ(platform.Tree("/e"), Tree{});
    ASSERT_EQ(RecordedIds(), std::vector<std::string>{id});
    ASSERT_EQ(LoadRunLedger(platform).value()[0].roots.size(), 1u);

    // Back, as the same filesystem, with what the killed run left on it.
    platform.AddMount("/media/usb", FakeVolume{.label = "STICK"});
    platform.AddFile("/media/usb/docs/" + Temporary("b.txt", id), "half");
    Sweep(ReportFeature::Twin);
    EXPECT_EQ(platform.Tree("/media/usb/docs"), Tree{});
    EXPECT_THAT(RecordedIds(), IsEmpty());
    EXPECT_FALSE(platform.Exists(kRunsFile));
}

// A root is dropped without sweeping when another volume, told apart here by its label, now stands
// at its mount point, or when the folder was never made, as with /m/shadow/gen and /m/copy; with
// none left, the record goes.
TEST_F(RunLedgerTest, ARootOnAnotherFilesystemOrNeverMadeIsGivenUp) {
    platform.AddMount("/media/usb", FakeVolume{.label = "STICK"});
    platform.AddFolder("/media/usb/docs");
    platform.AddFolder("/m/shadow");
    const std::string id =
        KilledRun(ReportFeature::Mirror, {"/media/usb/docs", "/m/shadow/gen", "/m/copy"});
    platform.Unmount("/media/usb");
    // Another drive in the same place: what stands there is not the run's.
    platform.AddMount("/media/usb", FakeVolume{.label = "OTHER"});
    platform.AddFile("/media/usb/docs/" + Temporary("a.txt", id), "someone's");

    Sweep(ReportFeature::Mirror);
    EXPECT_TRUE(platform.Exists("/media/usb/docs/" + Temporary("a.txt", id)));
    EXPECT_THAT(RecordedIds(), IsEmpty());
}

TEST_F(RunLedgerTest, WalksPassOverRunTemporariesAndTakeLookAlikesAsEntries) {
    const std::string id = KilledRun(ReportFeature::Mirror, {"/d"});
    platform.AddFile("/s/a.txt", "a", kT0);
    platform.AddFile("/s/" + Temporary("a.txt", id), "half", kT0);
    platform.AddFile("/s/.notes.txt.orvanta-Ab12Cd", "mine", kT0);
    CopyContext copy = Context(kJobOneWay);
    // RunIdsToSkip reads the killed run's id from the ledger, so the copy walk passes over its
    // temporary but copies the look-alike like any file.
    copy.runIds = RunIdsToSkip(platform);
    CopyTree(copy, "/s", "/d", "");
    EXPECT_EQ(platform.Tree("/d"), (Tree{".notes.txt.orvanta-Ab12Cd", "a.txt"}));

    // The removal pass keeps the user's file in the shadows; a temporary never goes there.
    platform.RemoveTree("/s/.notes.txt.orvanta-Ab12Cd");
    platform.AddFile("/d/" + Temporary("b.txt", id), "half", kT0);
    CopyContext prune = Context(kJobOneWay);
    prune.runIds = RunIdsToSkip(platform);
    // With the look-alike gone from the source, the prune moves it to history, while the run's
    // temporary in /d is neither moved nor removed.
    PruneTree(prune, "/s", "/d", "/h");
    EXPECT_EQ(platform.Tree("/h"), Tree{".notes.txt.orvanta-Ab12Cd"});
    EXPECT_EQ(platform.Tree("/d"), (Tree{Temporary("b.txt", id), "a.txt"}));
}

// --- a source that changes while it is copied ------------------------------------------------

class RecordingList final : public ListRecorder {
public:
    // Records the elder path of each appended entry in call order and always reports success, so
    // the test sees what was settled and when.
    bool Append(const Path& elder, const Path&) override {
        recorded.push_back(elder.native());
        return true;
    }
    bool AppendKnown(const Path& elder, const Path&, const EntryInfo&, const EntryInfo*) override {
        recorded.push_back(elder.native());
        return true;
    }
    std::vector<std::string> recorded;
};

struct TornCase {
    const char* name;
    bool destinationHolds; // an older version stands at the destination
    int changes;           // copies of the source that see it change
    bool twoWay;
};

void PrintTo(const TornCase& c, std::ostream* os) {
    *os << c.name;
}

class TornCopyTest : public CopyEngineTest, public ::testing::WithParamInterface<TornCase> {};

// ChangeDuringCopy makes the first `changes` copies of big.bin see it change; a single change is
// cured by the retry, while two leave the file reported and unsettled.
TEST_P(TornCopyTest, IsTriedOnceMoreThenReportedAndWholeAfterTheNextRun) {
    const TornCase& c = GetParam();
    platform.AddFile("/s/big.bin", "new", kT0 + 60 * kSecond);
    platform.AddFile("/s/other.txt", "o", kT0);
    if (c.destinationHolds)
        platform.AddFile("/d/big.bin", "old", kT0);
    else
        platform.AddFolder("/d");
    // A count of 1 spoils only the first try, and 2 spoils the retry too.
    platform.ChangeDuringCopy("/s/big.bin", c.changes);
    RecordingList list;
    // List recording is added on top of either direction.
    CopyContext context = Context((c.twoWay ? 0 : kJobOneWay) | kJobListRecording);
    context.list = &list;
    CopyTree(context, "/s", "/d", "/h");

    const auto source = platform.ReadContent("/s/big.bin");
    if (c.changes < 2) {
        // The second try, once the folder's other entries are done, gets a whole copy.
        EXPECT_EQ(platform.ReadContent("/d/big.bin"), source);
        EXPECT_THAT(reports, IsEmpty());
        // other.txt comes first because the retry waits until the folder's other entries are done.
        EXPECT_EQ(list.recorded, (std::vector<std::string>{"/d/other.txt", "/d/big.bin"}));
    } else {
        // Never a mixture: the previous version stays, and the entry is not recorded as
        // settled.
        EXPECT_EQ(platform.ReadContent("/d/big.bin"),
                  c.destinationHolds ? std::optional<std::string>("old") : std::nullopt);
        EXPECT_THAT(reports,
                    ElementsAre(ReportIs(ReportCode::EntryChangedWhileCopied, "", "/s/big.bin")));
        // The report names the source as its path and the destination in its detail.
        EXPECT_EQ(reports[0].detail, "/d/big.bin");
        EXPECT_EQ(list.recorded, (std::vector<std::string>{"/d/other.txt"}));
    }
    // Neither a torn try nor a retry may leave its temporary behind.
    for (const std::string& name : platform.Tree("/d"))
        EXPECT_EQ(name.find(".orvanta-"), std::string::npos) << name;

    reports.clear();
    // The counted changes are used up, so this run's copy is whole and brings the destination up
    // to date with no report.
    CopyContext next = Context(c.twoWay ? 0 : kJobOneWay);
    CopyTree(next, "/s", "/d", "/h");
    EXPECT_EQ(platform.ReadContent("/d/big.bin"), source);
    EXPECT_THAT(reports, IsEmpty());
}

// Covers a new file and a replaced file with one change and with two, plus a two-way run on a
// replaced file.
INSTANTIATE_TEST_SUITE_P(Cases, TornCopyTest,
                         ::testing::Values(TornCase{"NewFileChangedOnce", false, 1, false},
                                           TornCase{"NewFileChangedTwice", false, 2, false},
                                           TornCase{"ReplacedFileChangedOnce", true, 1, false},
                                           TornCase{"ReplacedFileChangedTwice", true, 2, false},
                                           TornCase{"TwoWayReplacedFileChangedTwice", true, 2,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::test
