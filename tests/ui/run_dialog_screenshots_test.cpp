// Screenshots of the progress dialog, with and without a hold, and of the held deletions,
// written as PNG into $ORVANTA_SCREENSHOT_DIR (scripts/screenshots.sh runs this at
// QT_SCALE_FACTOR 1 and 2); skipped when unset.

#include "RunDialogsFixture.h"
#include "ui/common/UiFont.h"
#include "ui/run/HeldDeletionsDlg.h"
#include "ui/run/MirrorExecDlg.h"
#include "ui/tray/TrayTexts.h"

#include <QDir>
#include <QPixmap>

#include <vector>

namespace orv::ui {
namespace {

// The test is skipped unless the directory is set, and it fails at once if no Japanese font can be
// chosen for the tray's texts.
TEST(RunDialogs, ScreenshotRunDialogs) {
    const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "ORVANTA_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)";
    ASSERT_TRUE(ChooseJapaneseFont(TrayTexts())) << "no Japanese font: install fonts-noto-cjk";
    // The scale only goes into the file name, for example progress-x2.png when QT_SCALE_FACTOR is
    // 2.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    // Shows each dialog at its minimum size and lets events run. It checks that no text is
    // clipped, then writes the grab as PNG and hides the dialog.
    auto save = [&](QDialog& dialog, const QString& name) {
        dialog.resize(dialog.minimumSize());
        dialog.show();
        QApplication::processEvents();
        ExpectNoTextClipped(dialog);
        dialog.show();
        QApplication::processEvents();
        const QPixmap picture = dialog.grab();
        EXPECT_TRUE(
            picture.save(QDir(dir).filePath(QStringLiteral("%1-x%2.png").arg(name, scale)), "PNG"));
        dialog.hide();
    };
    WorkerJob job;
    job.title = "ドキュメント";
    // A long, deeply nested item path, so the minimum-width picture shows how a long current item
    // is laid out.
    SetJobCurrentItem(job, "/home/ann/ドキュメント/2026/報告書/第3四半期の売上と今後の見通し.docx");
    AddJobFlags(job, kBusy | kJobOneWay);
    CMirrorExecDlg progress(ProgressMode::Mirror, job);
    progress.resize(progress.minimumSize());
    progress.show();
    // Waits until a refresh has filled the item line before taking the picture.
    ASSERT_TRUE(WaitUntil([&] { return !Full(progress, "itemText").empty(); }));
    save(progress, QStringLiteral("progress"));

    WorkerJob twinJob;
    CMirrorExecDlg held(ProgressMode::Twin, twinJob);
    FakePlatform fake;
    // A UTC offset of 9 × 3600 = 32400 seconds for the times in the hold's description.
    fake.SetUtcOffset(9 * 3600);
    const Hold work = TwinHold("仕事", 14);
    held.SetHoldsAtClose([&] { return std::vector<HeldChoice>{DescribeHold(fake, work)}; });
    held.show();
    // Asking to close while SetHoldsAtClose returns a hold switches the dialog to its hold view.
    // The test waits for that view before the picture.
    held.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return held.showingHolds(); }));
    save(held, QStringLiteral("progress-held"));
    held.show();
    // The later button dismisses the hold view once the picture is saved.
    Click(held, "holdLaterButton");

    CHeldDeletionsDlg list(DescribeHolds(fake, {work, MirrorHold("/home/ann/写真", 120)}));
    save(list, QStringLiteral("held-deletions"));
}

} // namespace
} // namespace orv::ui
