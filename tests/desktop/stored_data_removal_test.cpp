// Removing the stored data at exit goes by the records table: every record the program writes
// goes, with the folders it leaves empty, and nothing of a name the table does not know.

#include "desktop/StoredDataRemoval.h"
#include "platform/fake/FakePlatform.h"
#include "records/AdditionsOnlyRecord.h"
#include "records/FolderIdentityRecord.h"
#include "records/HoldRecords.h"
#include "records/RecordFiles.h"
#include "records/ReportLog.h"
#include "records/RunRecords.h"
#include "records/TimeStepRecord.h"
#include "sync/RunLedger.h"
#include "twins/ListFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using Tree = std::vector<std::string>;

// kData is kRoot joined with the logon name set in the fixture, so the per-user records sit one
// level below kRoot while the log and last-run records sit under kState; removal has to clear both
// trees yet keep their parents.
const Path kRoot = "/home/ann/.local/share/Orvanta";
const Path kData = kRoot / "ann";
const Path kState = "/home/ann/.local/state/Orvanta";

class StoredDataRemovalTest : public ::testing::Test {
protected:
    // The fake's home, config and data folders and logon name point the record writers at the
    // paths above. The clock is fixed, in nanoseconds, so every writer that stamps a time sees the
    // same value on each run.
    StoredDataRemovalTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
        fake.SetLogonName("ann");
        fake.SetNow(1'765'860'900LL * 1'000'000'000);
    }

    // Every kind of record, each through the code that writes it.
    void StoreEveryKind() {
        // ASSERT_EQ in a void helper returns from the helper only, so a failed store still lets
        // the test go on to removal; the size check in the first test catches a fixture that
        // stopped short. Each writer returns 0 on success.
        ASSERT_EQ(StoreHold(fake, ReportFeature::Twin, "P",
                            Hold{.feature = ReportFeature::Twin,
                                 .key = "P",
                                 .first = "/e",
                                 .second = "/y",
                                 .entries = {{HeldSide::Elder, "/a"}}}),
                  0);
        // The decision and the keep choice are written for the same key as the hold stored just
        // above.
        ASSERT_EQ(WriteHoldDecision(fake, ReportFeature::Twin, "P", HoldDecision::Confirm), 0);
        ASSERT_EQ(WriteKeepChoice(fake, "P", {"/b", HeldSide::Younger}), 0);
        fake.AddFolder("/m");
        // /m is added first so the run names a folder that exists. Its id is then used to end the
        // run with false; the user folder itself must survive removal.
        const RunStart killed = StartRunRecord(fake, ReportFeature::Mirror, {"/m"});
        ASSERT_EQ(killed.recordError, 0);
        EndRunRecord(fake, killed.id, false);
        // Written straight under the name kEarlierRunLedgerFile, so removal can only find it by
        // that table name.
        fake.AddFile(kData / std::string(kEarlierRunLedgerFile), "run\tabcdefghij12\tmirror\t1\n");
        ASSERT_EQ(StoreFolderIdentity(fake, ReportFeature::Twin, "P", 'E', {"/e", "mount:/", "/"}),
                  0);
        // A damaged record is set aside by the next store.
        fake.AddFile(kData / std::string(kTimeStepsFile),
                     "orvanta-record\ttime-steps\t1\nbroken\n");
        // Storing over the damaged file sets it aside, as the comment above says, so removal meets
        // both the set-aside file and the fresh record.
        ASSERT_EQ(StoreProbedStep(fake, "mount:/", 1), 0);
        // The callback adds one entry and returns true, which the test expects the update to
        // accept with 0; the path lies under the user folder /m.
        ASSERT_EQ(UpdateAdditionsOnly(fake,
                                      [](std::vector<AdditionsOnlyEntry>& entries) {
                                          entries.push_back(
                                              {.subject = "Docs",
                                               .reason = ReportCode::SourceShadowUnavailable,
                                               .path = "/m/影身",
                                               .sinceNs = 1});
                                          return true;
                                      }),
                  0);
        // Every name derived from the list path gets a file: the list, its draft, its change-times
        // file and that file's ".new" sibling. The path must not be empty, or the derived names
        // would be meaningless.
        const Path list = GetListFilePath(fake, "P");
        ASSERT_FALSE(list.empty());
        for (const Path& file : {list, ListDraftOf(list), ChangeTimesFileOf(list),
                                 Path(ChangeTimesFileOf(list).native() + ".new")})
            fake.AddFile(file, "list");
        // What a write cut short by a crash leaves.
        fake.AddFile(kData / ".holds.txt.orvanta-Ab12Cd", "half");
        // A file directly in kRoot rather than kData; kRoot can only vanish if removal clears this
        // too.
        fake.AddFile(kRoot / "Orvanta - Pelmoro", "");

        // Six appends are enough to produce a second rotated file, as the assert checks, so
        // removal has rotated logs under kState to clear.
        ReportLog log(fake, kState, 80, 2);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(log.Append("a report of some length"), 0);
        ASSERT_TRUE(fake.Exists(log.RotatedFile(2)));
        ASSERT_EQ(SaveLastRun(fake, RunRecordFile(kState), LastRun{.by = "tray"}), 0);
    }

    FakePlatform fake;
};

TEST_F(StoredDataRemovalTest, EveryRecordGoesWithTheFoldersItLeavesEmpty) {
    StoreEveryKind();
    // At least 12 entries show the fixture really stored every kind before removal runs.
    ASSERT_GE(fake.Tree(kData).size(), 12u) << "the fixture stores every kind";
    RemoveStoredData(fake, {.forgetsFolder = {}, .logFolder = kState});
    // The folders must go too, not only their files, since the whole of kRoot is expected gone.
    EXPECT_FALSE(fake.Exists(kRoot)) << testing::PrintToString(fake.Tree(kRoot));
    EXPECT_FALSE(fake.Exists(kState)) << testing::PrintToString(fake.Tree(kState));
    // Removal climbs only as far as its own folders; the shared data folder above kRoot stays.
    EXPECT_TRUE(fake.Exists("/home/ann/.local/share"));
    EXPECT_TRUE(fake.Exists("/m"));
}

// Unknown names sit beside known ones: a user file, a ".bak" copy of a known record name, a known
// record name in another user's folder under kRoot, and an editor backup in kState. The known
// records around them still go, but the folders that hold the unknown names stay.
TEST_F(StoredDataRemovalTest, NamesTheTableDoesNotKnowStayWithTheirFolders) {
    StoreEveryKind();
    fake.AddFile(kData / "notes.txt", "the user's");
    fake.AddFile(kData / "SyncData(P).txt.bak", "a copy the user made");
    fake.AddFile(kRoot / "bob/holds.txt", "another user's data folder");
    fake.AddFile(kState / "orvanta.log~", "an editor's backup");
    RemoveStoredData(fake, {.forgetsFolder = {}, .logFolder = kState});
    EXPECT_EQ(fake.Tree(kRoot),
              (Tree{"ann/", "ann/SyncData(P).txt.bak", "ann/notes.txt", "bob/", "bob/holds.txt"}));
    EXPECT_EQ(fake.Tree(kState), Tree{"orvanta.log~"});
}

} // namespace
} // namespace orv
