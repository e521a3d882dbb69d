// A worker's reports: queued with its feature and subject, cut short after the limit with one
// closing report, and handed to the user in the order they were made.

#include "sync/EngineTestSupport.h"
#include "sync/RunSupport.h"
#include "sync/WalkSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(WorkerReports, CarryTheFeatureAndSubjectAndStopAfterTheLimit) {
    ReportQueue queue;
    WorkerJob job;
    FakePlatform platform;
    CopyContext context(platform, job);
    context.report = MakeWorkerReporter(queue, ReportFeature::Twin, "P", 2);

    walk::ReportEntry(context, ReportCode::EntryStatusUnknown, "/y/a", EACCES);
    walk::ReportEntry(context, ReportCode::EntryOtherKind, "/y/b");
    walk::ReportEntry(context, ReportCode::EntryOtherKind, "/y/c");
    walk::ReportEntry(context, ReportCode::EntryOtherKind, "/y/d");

    EventRecorder events;
    PassOnReports(events, queue);
    EXPECT_THAT(events.reports, ElementsAre(ReportIs(ReportCode::EntryStatusUnknown, "P", "/y/a"),
                                            ReportIs(ReportCode::EntryOtherKind, "P", "/y/b"),
                                            ReportIs(ReportCode::FurtherEntriesLeftOut, "P", "")));
    for (const Report& report : events.reports)
        EXPECT_EQ(report.feature, ReportFeature::Twin);
    EXPECT_EQ(events.reports[0].error, EACCES);
    EXPECT_EQ(events.reports[2].error, 0);

    // Handed on once: the queue is empty afterwards.
    EventRecorder later;
    PassOnReports(later, queue);
    EXPECT_THAT(later.reports, IsEmpty());
}

} // namespace
} // namespace orv::test
