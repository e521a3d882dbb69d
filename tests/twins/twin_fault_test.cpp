// Failures during a Twin run: each is reported, and none leaves the pair in a state the user
// did not ask for.

#include "twins/TwinFakeFixture.h"

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

using TwinFaultTest = TwinFakeTest;

TEST_F(TwinFaultTest, AListThatCannotBeSavedSaysSoAndIsNotLeftHalf) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    platform.FailOn(FakeOp::OutputSync, ListOf("P"), EIO);
    RunNow();
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::PairListNotSaved, "P", ListOf("P").native())));
    EXPECT_FALSE(platform.Exists(ListOf("P")));

    platform.ClearFailures();
    events.reports.clear();
    RunNow();
    EXPECT_THAT(events.reports, ElementsAre());
    EXPECT_TRUE(platform.Exists(ListOf("P")));
}

TEST_F(TwinFaultTest, AListThatCannotBeMadeSaysSo) {
    platform.AddFile("/e/a.txt", "a", kT0);
    AddPair("P", "/e", "/y");
    platform.FailOn(FakeOp::OpenOutput, ListOf("P").native() + ".new", EROFS);
    RunNow();
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::PairListNotSaved, "P")));
    EXPECT_EQ(platform.ReadContent("/y/a.txt"), "a");
}

} // namespace
} // namespace orv::test
