// The records table: which files of a folder are a record's.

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

} // namespace
} // namespace orv
