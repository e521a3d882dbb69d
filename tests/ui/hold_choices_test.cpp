// The tray's side of the held deletions over a fake platform: a restore refused for a Mirror
// source, reports found again among the stored holds, the notifications' keys and actions.

#include "RunDialogsFixture.h"

#include <cerrno>

namespace orv::ui {
namespace {

TEST(HoldChoicesTest, RestoreIsRefusedForAMirrorSourceAndReportsFindTheirHold) {
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
    fake.SetLogonName("ann");
    const Hold docs = MirrorHold("/home/ann/docs", 10);
    const Hold work = TwinHold("仕事", 10);
    ASSERT_EQ(StoreHold(fake, ReportFeature::Mirror, docs.key, docs), 0);
    ASSERT_EQ(StoreHold(fake, ReportFeature::Twin, work.key, work), 0);
    EXPECT_EQ(DecideHold(fake, docs, HoldDecision::Restore), EINVAL);
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Mirror, docs.key), HoldDecision::None);

    // As the runs report them: a source by its display name and mirror copy, a pair by name
    // and the side that lost the most.
    const orv::Report mirrorHeld{.code = ReportCode::SourceRemovalsHeld,
                                 .feature = ReportFeature::Mirror,
                                 .subject = "文書",
                                 .path = docs.second,
                                 .detail = "10"};
    const orv::Report twinHeld{.code = ReportCode::PairDeletionsHeld,
                               .feature = ReportFeature::Twin,
                               .subject = "仕事",
                               .path = work.second,
                               .detail = "10"};
    EXPECT_EQ(HoldOfReport(fake, mirrorHeld), docs);
    EXPECT_EQ(HoldOfReport(fake, twinHeld), work);
    orv::Report cleared = twinHeld;
    cleared.code = ReportCode::HoldCleared;
    cleared.path = work.first;
    EXPECT_EQ(HoldNotificationKey(cleared), HoldNotificationKey(twinHeld));
    EXPECT_EQ(HoldNotificationActions(ReportFeature::Mirror),
              (QStringList{"confirm", "確認", "later", "後で"}));
    EXPECT_EQ(HoldNotificationActions(ReportFeature::Twin),
              (QStringList{"confirm", "確認", "restore", "復元", "later", "後で"}));
}

} // namespace
} // namespace orv::ui
