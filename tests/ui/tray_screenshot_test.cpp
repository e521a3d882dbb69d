// Screenshots of the menu in its main states and of the About box, written as PNG into
// $ORVANTA_SCREENSHOT_DIR (scripts/screenshots.sh); skipped when that is not set.

#include "platform/fake/FakePlatform.h"
#include "settings/SettingsStore.h"
#include "ui/common/UiFont.h"
#include "ui/tray/AboutDlg.h"
#include "ui/tray/OrvantaDlg.h"
#include "ui/tray/TrayTexts.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

// Presenter that drops every message, so no box comes up while the pictures are taken.
class SilentPresenter final : public MessagePresenter {
public:
    void ShowMessage(const QString&, const QString&, MessageIcon) override {}
};

// Sizes the widget to its contents, grabs it and writes it as PNG into the folder; false when the
// grab is empty or the file cannot be written.
bool Save(QWidget* widget, const QString& dir, const QString& name) {
    widget->adjustSize();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(QDir(dir).filePath(name), "PNG");
}

// Saves settings with Forgets and Mirror on and Twin off, then pictures the idle menu, the menu
// during a Mirror run, the menu while a settings dialog is open, and the About box.
TEST(ScreenshotTest, MenuStatesAndAboutBox) {
    const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "ORVANTA_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)";
    // Fails at once when no installed font covers the tray texts, since the pictures would not
    // show them.
    ASSERT_TRUE(ChooseJapaneseFont(TrayTexts())) << "no Japanese font: install fonts-noto-cjk";
    QDir().mkpath(dir);

    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
    SettingsStore store(fake);
    ForgetsSettings f;
    f.enabled = 1;
    f.folder = "/home/ann/forgets";
    f.favouritesLink = 0;
    store.SaveForgetsSettings(f);
    MirrorSettings m;
    m.enabled = 1;
    m.folder = "/home/ann/mirror";
    store.SaveMirrorSettings(m);
    TwinSettings t;
    t.enabled = 0;
    store.SaveTwinSettings(t);
    GeneralSettings g;
    g.doubleClick = 2;
    store.SaveGeneralSettings(g);

    SilentPresenter presenter;
    COrvantaDlg tray(fake, presenter);
    DialogCommands all;
    // Every settings dialog present as a no-op, so that no settings item is grey merely for want
    // of a dialog.
    all.forgetsSettings = all.mirrorSettings = all.twinSettings = all.otherSettings = [] {};
    tray.SetDialogCommands(all);
    tray.Start({});
    QMenu* menu = tray.menu();

    tray.RefreshMenu();
    EXPECT_TRUE(Save(menu, dir, QStringLiteral("menu-idle.png")));

    // The busy word is set straight into the state and cleared afterwards, so that the later
    // pictures show the idle menu again.
    tray.core().state().busyWord = kBusyMirror;
    tray.RefreshMenu();
    EXPECT_TRUE(Save(menu, dir, QStringLiteral("menu-mirror-running.png")));
    tray.core().state().busyWord = 0;

    DialogCommands greyed = all;
    // The picture is taken from inside the dialog command, because that is while the command runs
    // and the menu shows its items greyed.
    greyed.mirrorSettings = [&] {
        tray.RefreshMenu();
        EXPECT_TRUE(Save(menu, dir, QStringLiteral("menu-dialog-open.png")));
    };
    tray.SetDialogCommands(greyed);
    tray.RunCommand(kCmdMirrorSettings);

    CAboutDlg about;
    EXPECT_TRUE(Save(&about, dir, QStringLiteral("about.png")));
    tray.Shutdown();
}

} // namespace
} // namespace orv::ui
