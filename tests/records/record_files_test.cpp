// The records table: which files of a folder are a record's.

#include "platform/fake/FakePlatform.h"
#include "records/HoldRecords.h"
#include "records/RecordFile.h"
#include "records/RecordFiles.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(RecordFiles, AFileOfARowIsItsNameItsTemporaryOrItsCopySetAside) {
    const RecordFileRow& holds = RecordFileTable()[0];
    ASSERT_EQ(holds.name, kHoldsFile);
    for (const char* name :
         {"holds.txt", ".holds.txt.orvanta-Ab12Cd", ".holds.txt.orvanta-abcdefghij12-Ab12Cd",
          "holds.txt.damaged-20251216T045500"})
        EXPECT_TRUE(IsFileOfRow(holds, name)) << name;
    for (const char* name : {"holds.txt.bak", "my holds.txt", ".holds.txt", "holds.txt~"})
        EXPECT_FALSE(IsFileOfRow(holds, name)) << name;
    EXPECT_EQ(PartOfFamily(kTwinListFiles, "SyncData(a b).txt"), "a b");
    EXPECT_EQ(PartOfFamily(kTwinListFiles, "SyncData(a).txt.new"), std::nullopt);
    EXPECT_EQ(FileOfFamily(kReportLogRotations, "2"), "orvanta.log.2");
}

// A damaged record is started afresh by the next change, and the damaged file is there to be
// found: the user is told of it, whatever else the folder holds.
TEST(RecordFiles, ADamagedRecordIsKeptAsideWhereItCanBeFound) {
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::DataHome, "/data");
    fake.SetLogonName("ann");
    fake.SetNow(1'765'860'900LL * 1'000'000'000);
    const Path data = DataFolderOf(fake);
    fake.AddFile(data / "holds.txt", "hold\ttwins\tP\t/e\t/y\tnot a time\n");
    fake.AddFile(data / "notes.txt.damaged-20251216T045500", "the user's");
    EXPECT_EQ(ReadHolds(fake).error(), kRecordDamaged);
    EXPECT_TRUE(LoadHolds(fake).empty());
    ASSERT_EQ(StoreHold(fake, ReportFeature::Mirror, "/src",
                        Hold{.feature = ReportFeature::Mirror,
                             .key = "/src",
                             .first = "/src",
                             .second = "/m/copy",
                             .sinceNs = 1,
                             .entries = {}}),
              0);
    EXPECT_EQ(ReadHolds(fake)->size(), 1u);
    EXPECT_EQ(SetAsideRecordFiles(fake, RecordFolder::Data, data),
              std::vector<Path>{data / "holds.txt.damaged-20251216T045500"});
    EXPECT_TRUE(SetAsideRecordFiles(fake, RecordFolder::State, data).empty());
}

} // namespace
} // namespace orv
