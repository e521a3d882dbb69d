// The general settings' command run from the tray over a fake platform: the action shown, what
// OK and Cancel save, and the removal of everything stored ending the program.

#include "SettingsHomeFixture.h"
#include "ui/common/UiLanguage.h"
#include "ui/desktop/OtherSettingsCommand.h"
#include "ui/desktop/OthersSetupDlg.h"
#include "ui/tray/InstallCommands.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace orv::ui {
namespace {

// Each action value follows one flag in the cases traced here: 1 becomes 0 only when the first
// flag is false, 2 only when the second is, and 4 only when the third is. With the third flag off,
// actions 1 and 2 come back unchanged.
TEST(OtherSettingsCommandTest, TheActionShownIsZeroOnlyWhenItsOwnFeatureIsOff) {
    const FeatureFlags twinOff{true, true, false};
    EXPECT_EQ(ActionShownInDialog(1, twinOff), 1u) << "an unrelated feature is off";
    EXPECT_EQ(ActionShownInDialog(2, twinOff), 2u);
    EXPECT_EQ(ActionShownInDialog(4, twinOff), 0u);
    EXPECT_EQ(ActionShownInDialog(1, FeatureFlags{false, true, true}), 0u);
    EXPECT_EQ(ActionShownInDialog(2, FeatureFlags{true, false, true}), 0u);
}

class OthersCommandTest : public FakeHome {
protected:
    // Stores the sample forgets settings and general settings with action 1 and no startup link,
    // then builds the tray. The command hooks must be installed and handed to the tray before any
    // RunCommand, because the command finds its dialog runner only through them.
    OthersCommandTest() {
        SettingsStore store(fake);
        ForgetsSettings f = Sample();
        EXPECT_EQ(store.SaveForgetsSettings(f), 0);
        GeneralSettings g;
        g.doubleClick = 1;
        g.startupLink = false;
        EXPECT_EQ(store.SaveGeneralSettings(g), 0);
        tray = std::make_unique<COrvantaDlg>(fake, presenter);
        DialogCommands commands;
        SettingsCommandHooks hooks;
        // Stands in for the dialog's exec. While the dialog is up, the tray must carry the
        // other-settings modal flag and its timer must be stopped. `during` scripts the dialog,
        // and the dialog's result is returned as exec would return it. When `during` is unset,
        // QDialog's initial result is returned, which is Rejected.
        hooks.runOthers = [this](COthersSetupDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalOtherSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            if (during)
                during(d);
            return d.result();
        };
        // Counts exit requests instead of ending the test process, so the removal case can check
        // that exactly one was made.
        hooks.requestExit = [this] { ++exits; };
        InstallSettingsCommands(*tray, presenter, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        // Arming starts the timer. The hook can then see it stopped during the dialog, and the
        // tests can see it running again afterwards.
        tray->core().Arm(false, false);
    }

    void Run() { tray->RunCommand(kCmdOtherSettings); }

    Recorder presenter;
    std::unique_ptr<COrvantaDlg> tray;
    std::function<void(COthersSetupDlg&)> during;
    int exits = 0;
};

// The stored action 1 must come back as action 1 and show as the forgets radio, while the other
// edits made in the dialog are all saved on OK.
TEST_F(OthersCommandTest, TheStoredActionStaysWhenAnUnrelatedFeatureIsOff) {
    bool forgetsRadio = false;
    during = [&](COthersSetupDlg& d) {
        forgetsRadio = Find<QRadioButton>(d, "openForgetsRadio")->isChecked();
        Click(d, "startupLinkCheck");
        Find<QSpinBox>(d, "deletionGuardUpDown")->setValue(70);
        Find<QComboBox>(d, "languageCombo")->setCurrentIndex(2);
        d.accept();
    };
    Run();
    EXPECT_TRUE(forgetsRadio);
    SettingsStore store(fake);
    GeneralSettings saved;
    EXPECT_EQ(store.LoadGeneralSettings(saved), 100u);
    EXPECT_EQ(saved.doubleClick, 1u);
    EXPECT_TRUE(saved.startupLink);
    EXPECT_EQ(saved.deletionGuardPercent, 70u);
    // English from the next start, whatever the desktop's language.
    EXPECT_EQ(saved.language, 2u);
    EXPECT_EQ(ChooseUiLanguage(saved.language, {QStringLiteral("ja-JP")}), UiLanguage::English);
    // Ticking the startup check, which was stored as false, creates the autostart entry under the
    // fake home's config folder when OK is pressed.
    EXPECT_TRUE(fake.Exists("/home/ann/.config/autostart/Orvanta.desktop"));
    // Once the command returns, the modal flag is cleared and the timer runs again.
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
}

TEST_F(OthersCommandTest, CancelSavesNothing) {
    const std::string settings = SettingsFile();
    during = [](COthersSetupDlg& d) {
        Click(d, "startupLinkCheck");
        d.reject();
    };
    Run();
    // The settings file is compared byte for byte, so even a rewrite with equal values would fail
    // this check.
    EXPECT_EQ(SettingsFile(), settings);
    EXPECT_FALSE(fake.Exists("/home/ann/.config/autostart/Orvanta.desktop"));
    EXPECT_EQ(exits, 0);
}

// Both checks are ticked and accepted. The deletion choice wins: one exit is requested, the
// settings file stays identical, and no autostart entry appears even though the startup check was
// ticked.
TEST_F(OthersCommandTest, RemovalChosenEndsTheProgramAndAppliesNothingElse) {
    const std::string settings = SettingsFile();
    during = [](COthersSetupDlg& d) {
        Click(d, "startupLinkCheck");
        Click(d, "deleteSettingsCheck");
        d.accept();
    };
    Run();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(SettingsFile(), settings);
    EXPECT_FALSE(fake.Exists("/home/ann/.config/autostart/Orvanta.desktop"));
}

} // namespace
} // namespace orv::ui
