// The Forgets settings command run from the tray over a fake platform: what OK and Cancel leave
// behind in the settings, the ".hidden" file and the shortcuts, and the folders it refuses.

#include "SettingsHomeFixture.h"
#include "desktop/HiddenMark.h"
#include "ui/forgets/ForgetsFolderDlg.h"
#include "ui/tray/InstallCommands.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"

#include <QLineEdit>
#include <QSlider>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

// Each test starts from saved Forgets settings with the folder hidden, a tray dialog whose
// settings commands run through test hooks, and a loaded, armed core; a test sets during and calls
// Run, sometimes twice on the same fixture.
class ForgetsCommandTest : public FakeHome {
protected:
    ForgetsCommandTest() {
        SettingsStore store(fake);
        ForgetsSettings f = Sample();
        // With keepVisible off the folder counts as hidden, matching the forgets line put in
        // .hidden below; clicking folderShownCheck in a test turns it the other way.
        f.keepVisible = false;
        EXPECT_EQ(store.SaveForgetsSettings(f), 0);
        GeneralSettings g;
        // Both settings are saved before the tray exists, so LoadAtStart below reads them; a save
        // returns 0 on success.
        EXPECT_EQ(store.SaveGeneralSettings(g), 0);
        // Hidden, among other names, without a final line break.
        fake.AddFile("/home/ann/.hidden", "notes\nforgets\nsnap");
        // presenter is declared before tray, so it is built first and outlives the tray that
        // reports through it.
        tray = std::make_unique<COrvantaDlg>(fake, presenter);
        DialogCommands commands;
        SettingsCommandHooks hooks;
        // Stands in for the dialog's modal loop: it checks what must hold while the dialog is
        // open, runs the test's actions, and returns the result the command acts on.
        hooks.runForgets = [this](CForgetsFolderDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalForgetsSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            EXPECT_FALSE(IsHiddenMarked(fake, Path(tray->core().state().forgets.folder)))
                << "shown while open";
            if (during)
                during(d);
            // The result is not Accepted when during never accepts or when the dialog turned an
            // accept down; rejecting then plays the part of Cancel.
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        // Records every question and answers with answer, which stays false unless a test sets it,
        // so confirmations are declined by default.
        hooks.ask = [this](const QString& text, const QString&) {
            asked.push_back(text);
            return answer;
        };
        InstallSettingsCommands(*tray, presenter, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        // Arming leaves the timer running; the hook expects it stopped while the dialog is open,
        // and the tests expect it running again afterwards.
        tray->core().Arm(false, false);
    }

    void Run() { tray->RunCommand(kCmdForgetsSettings); }

    Recorder presenter;
    std::unique_ptr<COrvantaDlg> tray;
    // Acts on the open dialog; left empty, the run ends as a Cancel.
    std::function<void(CForgetsFolderDlg&)> during;
    std::vector<QString> asked;
    bool answer = false;
};

TEST_F(ForgetsCommandTest, CancelLeavesSettingsHiddenFileAndShortcutsAsTheyWere) {
    const std::string settings = SettingsFile();
    during = [](CForgetsFolderDlg& d) {
        Click(d, "folderShownCheck");
        Click(d, "favouritesLinkCheck");
        Find<QSlider>(d, "shareSlider")->setValue(80);
    };
    Run();
    EXPECT_EQ(SettingsFile(), settings);
    EXPECT_EQ(fake.ReadContent("/home/ann/.hidden"), "notes\nforgets\nsnap");
    EXPECT_FALSE(fake.Exists("/home/ann/Desktop/忘却フォルダ"));
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ForgetsCommandTest, OkSavesAppliesAndKeepsTheOtherHiddenLines) {
    during = [](CForgetsFolderDlg& d) {
        Find<QSlider>(d, "shareSlider")->setValue(40);
        // Only the slider moves; the desktop link checked below comes from the loaded settings.
        d.accept();
    };
    Run();
    SettingsStore store(fake);
    ForgetsSettings saved;
    store.LoadForgetsSettings(saved);
    EXPECT_EQ(saved.capacityPercent, 40u);
    EXPECT_EQ(tray->core().state().forgets.capacityPercent, 40u);
    EXPECT_TRUE(IsHiddenMarked(fake, "/home/ann/forgets"));
    const std::string hidden = fake.ReadContent("/home/ann/.hidden").value_or("");
    EXPECT_NE(hidden.find("notes"), std::string::npos);
    EXPECT_NE(hidden.find("snap"), std::string::npos);
    EXPECT_TRUE(fake.Exists("/home/ann/Desktop/忘却フォルダ")) << "desktop link made";
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
}

// With the folder shown, its line leaves .hidden and the file is written back with every remaining
// line ended by a line break, so the missing final break is added.
TEST_F(ForgetsCommandTest, OkWithTheFolderShownTakesItsLineAway) {
    during = [](CForgetsFolderDlg& d) {
        Click(d, "folderShownCheck");
        d.accept();
    };
    Run();
    EXPECT_FALSE(IsHiddenMarked(fake, "/home/ann/forgets"));
    EXPECT_EQ(fake.ReadContent("/home/ann/.hidden"), "notes\nsnap\n");
}

// Two runs on one fixture. The first path has a trailing slash and missing parents; OK makes every
// level and stores the path without the slash. The second turns the feature off and empties the
// folder, which passes with no message, unlike an empty folder with the feature on in the next
// test.
TEST_F(ForgetsCommandTest, OkMakesAMissingFolderAndAcceptsNoFolderWhileOff) {
    during = [](CForgetsFolderDlg& d) {
        Find<QLineEdit>(d, "forgetsFolderEdit")->setText(QStringLiteral("/home/ann/a/b/忘却/"));
        d.accept();
    };
    Run();
    EXPECT_TRUE(fake.Exists("/home/ann/a/b/忘却"));
    EXPECT_EQ(tray->core().state().forgets.folder, "/home/ann/a/b/忘却");

    during = [](CForgetsFolderDlg& d) {
        Click(d, "useForgetsCheck");
        Find<QLineEdit>(d, "forgetsFolderEdit")->clear();
        d.accept();
    };
    Run();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(tray->core().state().forgets.folder, "");
    EXPECT_FALSE(tray->core().state().forgets.enabled);
}

TEST_F(ForgetsCommandTest, FoldersThatHoldTheHomeFolderAreRefusedBeforeOkCloses) {
    // Each path is the home folder, a parent of it, the same folder spelled with a trailing slash
    // or a dot segment, or empty; each must raise one error, keep the dialog open and leave the
    // settings file alone.
    for (const char* folder : {"/", "/home", "/home/ann", "/home/ann/", "/home/./ann", ""}) {
        SCOPED_TRACE(folder);
        presenter.shown.clear();
        // Starts true so a refused accept shows as a change to false.
        bool closed = true;
        during = [&](CForgetsFolderDlg& d) {
            Find<QLineEdit>(d, "forgetsFolderEdit")->setText(QString::fromUtf8(folder));
            d.accept();
            closed = d.result() == QDialog::Accepted;
        };
        const std::string settings = SettingsFile();
        Run();
        EXPECT_FALSE(closed);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("忘却フォルダエラー"));
        EXPECT_EQ(presenter.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(SettingsFile(), settings);
    }
    // A folder inside the home folder is fine, also one whose name begins like it.
    during = [](CForgetsFolderDlg& d) {
        // Shares its first nine characters with the home folder yet is a sibling, so the check
        // compares whole path parts.
        Find<QLineEdit>(d, "forgetsFolderEdit")->setText(QStringLiteral("/home/annex"));
        d.accept();
    };
    presenter.shown.clear();
    Run();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(tray->core().state().forgets.folder, "/home/annex");
}

TEST_F(ForgetsCommandTest, AFolderThatCannotBeMadeShowsMessage118AndAppliesNothing) {
    fake.FailOn(FakeOp::CreateFolder, "/home/ann/new", 13);
    const std::string settings = SettingsFile();
    during = [](CForgetsFolderDlg& d) {
        Find<QLineEdit>(d, "forgetsFolderEdit")->setText(QStringLiteral("/home/ann/new"));
        // Showing the folder is asked for too, so the unchanged .hidden below shows that none of
        // the settings were applied.
        Click(d, "folderShownCheck");
        d.accept();
    };
    Run();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, QStringLiteral("忘却フォルダが作れませんでした。"));
    EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("忘却フォルダエラー"));
    EXPECT_EQ(presenter.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(SettingsFile(), settings);
    EXPECT_EQ(tray->core().state().forgets.folder, "/home/ann/forgets");
    EXPECT_EQ(fake.ReadContent("/home/ann/.hidden"), "notes\nforgets\nsnap");
    EXPECT_EQ(tray->modalFlags(), 0u);
}

TEST_F(ForgetsCommandTest, AFolderOnAnotherVolumeThanTheRecordedOneIsMadeOnlyWhenConfirmed) {
    // The stick was recorded, then unplugged: its mount folder is an empty folder of "/".
    fake.AddFolder("/media/stick");
    // These settings replace the fixture's before Run; the question naming STICK shows they reach
    // the volume check.
    SettingsStore store(fake);
    ForgetsSettings f = Sample();
    f.folder = "/media/stick/forgets";
    f.volumeName = "STICK";
    ASSERT_EQ(store.SaveForgetsSettings(f), 0);
    const std::string settings = SettingsFile();
    bool closed = true;
    during = [&](CForgetsFolderDlg& d) {
        d.accept();
        closed = d.result() == QDialog::Accepted;
    };
    // Declined: the dialog stays open, nothing is made and the settings file is unchanged.
    answer = false;
    Run();
    EXPECT_FALSE(closed);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("STICK")));
    EXPECT_FALSE(fake.Exists("/media/stick/forgets"));
    EXPECT_EQ(SettingsFile(), settings);

    // Confirmed: the same accept now closes the dialog and the folder is made under the mount
    // folder.
    answer = true;
    Run();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(fake.Exists("/media/stick/forgets"));
}

} // namespace
} // namespace orv::ui
