// The last-run and next-run records in the state folder.

#include "platform/fake/FakePlatform.h"
#include "records/RunRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

const Path kState = "/home/ann/.local/state/Orvanta";
constexpr std::int64_t kNowS = 1'765'860'900; // 2025-12-16 04:55:00 UTC

TEST(RunRecords, GoThroughTheFileWithWhateverCountsTheyHold) {
    FakePlatform fake;
    const Path file = RunRecordFile(kState);
    LastRun mirror{.feature = ReportFeature::Mirror,
                   .startedS = kNowS - 60,
                   .endedS = kNowS,
                   .result = RunResult::Failures,
                   .by = "daemon"};
    // Counts are kept in the order they were set, zero included, as the file text below shows.
    mirror.SetCount("held", 0);
    mirror.SetCount("failed", 2);
    mirror.SetCount("copied", 120); // a count a later version adds is kept by name
    const LastRun forgets{.feature = ReportFeature::Forgets,
                          .startedS = kNowS,
                          .endedS = kNowS,
                          .result = RunResult::Completed,
                          .by = "run",
                          .counts = {{"trashed", 3}}};
    const NextRun twins{
        .feature = ReportFeature::Twin, .dueS = kNowS + 3600, .everyS = 0, .by = "tray"};
    // Each save keeps what it does not change, so three saves build one file holding all three
    // records.
    ASSERT_EQ(SaveLastRun(fake, file, mirror), 0);
    ASSERT_EQ(SaveLastRun(fake, file, forgets), 0);
    ASSERT_EQ(SaveSchedule(fake, file, {twins}), 0);
    const auto back = LoadRunRecords(fake, file);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->LastOf(ReportFeature::Mirror), mirror);
    EXPECT_EQ(*back->LastOf(ReportFeature::Forgets), forgets);
    EXPECT_EQ(*back->NextOf(ReportFeature::Twin), twins);
    // Forgets comes first in the file, then Mirror; the next runs after the last ones.
    EXPECT_EQ(fake.ReadContent(file), "orvanta-record\truns\t1\n"
                                      "last\tforgets\t1765860900\t1765860900\tcompleted\trun\t"
                                      "trashed\t3\n"
                                      "last\tmirror\t1765860840\t1765860900\tfailures\tdaemon\t"
                                      "held\t0\tfailed\t2\tcopied\t120\n"
                                      "next\ttwins\t1765864500\t0\ttray\n");
}

// The form earlier versions wrote ("name=value" fields) is read, passing over fields and
// lines of another version and damaged lines as those versions did, and written anew.
TEST(RunRecords, TheEarlierFormIsReadAsItWasAndWrittenAnew) {
    FakePlatform fake;
    const Path file = RunRecordFile(kState);
    fake.AddFile(file, "last\tmirror\tended=5\tresult=completed\tby=run\tnote=a b\n"
                       "last\ttwins\tended=x\tresult=completed\n"
                       "last\tforgets\tresult=exploded\n"
                       "later\tmirror\tdue=1\n"
                       "next\tforgets\tdue=7\tevery=10\tby=daemon\n");
    const auto back = LoadRunRecords(fake, file);
    ASSERT_TRUE(back);
    // Only mirror's line survives: twins has ended=x, forgets an unknown result, and the later
    // line an unknown word.
    ASSERT_EQ(back->last.size(), 1u);
    // ended=5 is taken; the missing started defaults to 0, as the rewritten line shows.
    EXPECT_EQ(back->last[0].endedS, 5);
    // The note field is passed over and is not a count, so no counts come through.
    EXPECT_TRUE(back->last[0].counts.empty());
    ASSERT_EQ(back->next.size(), 1u);
    EXPECT_EQ(back->next[0].everyS, 10);
    // The same schedule changes nothing, yet the file takes the current form.
    ASSERT_EQ(SaveSchedule(fake, file, back->next), 0);
    // Same content, new form: header first, then the fields by position.
    EXPECT_EQ(fake.ReadContent(file), "orvanta-record\truns\t1\n"
                                      "last\tmirror\t0\t5\tcompleted\trun\n"
                                      "next\tforgets\t7\t10\tdaemon\n");
    // The rewritten file reads back equal to what the earlier form gave.
    EXPECT_EQ(LoadRunRecords(fake, file).value(), *back);
}

TEST(RunRecords, SavingOneFeatureKeepsTheOthers) {
    FakePlatform fake;
    const Path file = RunRecordFile(kState);
    // Each LastRun here sets only feature and endedS; the rest keep their defaults.
    ASSERT_EQ(SaveLastRun(fake, file, LastRun{.feature = ReportFeature::Mirror, .endedS = 1}), 0);
    ASSERT_EQ(SaveLastRun(fake, file, LastRun{.feature = ReportFeature::Twin, .endedS = 2}), 0);
    ASSERT_EQ(SaveSchedule(fake, file, {NextRun{.feature = ReportFeature::Mirror, .dueS = 9}}), 0);
    // A second save for Mirror replaces only its own last run; Twin's last run and the schedule
    // stay.
    ASSERT_EQ(SaveLastRun(fake, file, LastRun{.feature = ReportFeature::Mirror, .endedS = 3}), 0);
    const RunRecords records = LoadRunRecords(fake, file).value();
    EXPECT_EQ(records.LastOf(ReportFeature::Mirror)->endedS, 3);
    EXPECT_EQ(records.LastOf(ReportFeature::Twin)->endedS, 2);
    EXPECT_EQ(records.NextOf(ReportFeature::Mirror)->dueS, 9);
    // An empty schedule clears every next run.
    ASSERT_EQ(SaveSchedule(fake, file, {}), 0);
    EXPECT_TRUE(LoadRunRecords(fake, file)->next.empty());
}

TEST(RunRecords, ANextCheckSteppedOnFromAnOldRecordIsNotInThePast) {
    const NextRun forgets{
        .feature = ReportFeature::Forgets, .dueS = 1000, .everyS = 600, .by = "daemon"};
    // Not yet due: 900 is before 1000, so due stays.
    EXPECT_EQ(NextDueFrom(forgets, 900), 1000);
    EXPECT_EQ(NextDueFrom(forgets, 1000), 1000);
    // One second late steps once by 600, to 1600.
    EXPECT_EQ(NextDueFrom(forgets, 1001), 1600);
    // 4000 is 1000 plus five steps of 600, exactly due, so it stays; one second later it moves on
    // to 4600.
    EXPECT_EQ(NextDueFrom(forgets, 4000), 4000);
    EXPECT_EQ(NextDueFrom(forgets, 4001), 4600);
    // everyS 0 gives no step to take, so due stays at 1000 however late it is.
    const NextRun mirror{.feature = ReportFeature::Mirror, .dueS = 1000, .everyS = 0};
    EXPECT_EQ(NextDueFrom(mirror, 5000), 1000); // overdue: its run works now
}

} // namespace
} // namespace orv
