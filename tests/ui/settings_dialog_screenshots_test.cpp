// Screenshots of the settings dialogs and the dialogs they open, written as PNG into
// $ORVANTA_SCREENSHOT_DIR (scripts/screenshots.sh runs these at QT_SCALE_FACTOR 1 and 2);
// skipped when unset.

#include "FolderDialogsFixture.h"
#include "SettingsHomeFixture.h"
#include "ui/common/UiFont.h"
#include "ui/desktop/OthersSetupDlg.h"
#include "ui/forgets/ForgetsFolderDlg.h"
#include "ui/mirror/MirrorFolderDlg.h"
#include "ui/mirror/Name1Dlg.h"
#include "ui/tray/TrayTexts.h"
#include "ui/twins/Name2Dlg.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QTimer>

#include <string>

namespace orv::ui {
namespace {

// Where the pictures go; empty when no screenshots are wanted.
QString ScreenshotDir() {
    return qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
}

// Resizes to the minimum size and processes events so that layout and painting are done before the
// grab. The scale goes into the file name.
void Save(QDialog& dialog, const QString& name) {
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    dialog.resize(dialog.minimumSize());
    dialog.show();
    QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    EXPECT_TRUE(picture.save(
        QDir(ScreenshotDir()).filePath(QStringLiteral("%1-x%2.png").arg(name, scale)), "PNG"));
    dialog.hide();
}

TEST_F(FolderHome, ScreenshotSettingsDialogs) {
    // Skipped when no directory is given, and it fails without a Japanese font.
    if (ScreenshotDir().isEmpty())
        GTEST_SKIP() << "ORVANTA_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)";
    ASSERT_TRUE(ChooseJapaneseFont(TrayTexts())) << "no Japanese font: install fonts-noto-cjk";
    fake.AddFolder("/fixture/user/mirror");
    // Three disk sizes of 500, 200 and 180 GiB, since a shift by 30 multiplies by 2^30: 500ull <<
    // 30 is 536870912000 bytes.
    fake.SetDiskSpace("/", DiskSpace{500ull << 30, 200ull << 30, 180ull << 30});
    // Three sources, two with Japanese titles, so the source list in the picture holds mixed
    // scripts.
    MirrorSettings m = MirrorSample();
    m.sources = {{"ドキュメント", "/fixture/user/ドキュメント"},
                 {"Docs", "/fixture/user/docs"},
                 {"写真", "/fixture/user/photos"}};
    CMirrorFolderDlg mirror(fake, m, seams);
    Save(mirror, QStringLiteral("mirror-settings"));
    CName1Dlg rename(QStringLiteral("写真"), QStringLiteral("/fixture/user/photos"));
    Save(rename, QStringLiteral("rename"));
    TwinSettings t = TwinSample();
    // One extra pair is added to the sample, from a home folder to a removable stick.
    t.pairs.push_back(MakePairRecord("仕事", "/fixture/user/projects", "/media/stick/projects"));
    CSyncFolderDlg twins(fake, t, seams);
    Save(twins, QStringLiteral("twin-settings"));
    // The pair registration dialog opens with a default-style name and both folders filled in.
    CName2Dlg pair(QStringLiteral("New Name04"), QStringLiteral("/fixture/user/music"),
                   QStringLiteral("/media/stick/music"));
    Save(pair, QStringLiteral("pair-registration"));
}

TEST_F(FakeHome, ScreenshotSettingsDialogs) {
    if (ScreenshotDir().isEmpty())
        GTEST_SKIP() << "ORVANTA_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)";
    ASSERT_TRUE(ChooseJapaneseFont(TrayTexts())) << "no Japanese font: install fonts-noto-cjk";
    // A file of 123456 bytes, so the forgets folder has a non-zero size to show.
    fake.AddFile("/home/ann/forgets/photo.jpg", std::string(123456, 'p'));
    fake.SetDiskSpace("/", DiskSpace{500ull << 30, 200ull << 30, 180ull << 30});
    ForgetsSettings f = Sample();
    f.capacityPercent = 50;
    CForgetsFolderDlg forgets(fake, job, f);
    // Waits up to 10000 ms while the size timer is active, processing events in 50 ms slices. This
    // lets the folder size settle before the picture.
    const QDeadlineTimer deadline(10000);
    while (forgets.sizeTimer()->isActive() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    Save(forgets, QStringLiteral("forgets-settings"));

    GeneralSettings g;
    g.startupLink = true;
    g.doubleClick = 1;
    // The other settings with the startup link on and double click set to 1, under the forgets and
    // mirror mask.
    COthersSetupDlg others(g, kMaskForgets | kMaskMirror, false);
    Save(others, QStringLiteral("other-settings"));
}

} // namespace
} // namespace orv::ui
