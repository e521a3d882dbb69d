// The general settings' dialog offscreen: values in and out, the share of the mass-deletion
// question, the layout.

#include "DialogTestSupport.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/UiFont.h"
#include "ui/desktop/OthersSetupDlg.h"
#include "ui/tray/TrayTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <vector>

namespace orv::ui {
namespace {

TEST(OthersDialogTest, ValuesInShowAndEditsComeOut) {
    GeneralSettings g;
    g.startupLink = true;
    g.animation = false;
    g.volumeCheck = true;
    g.doubleClick = 2;
    g.deletionGuardPercent = 30;
    g.language = 2;
    // The mask leaves out the twins feature, so its radio is disabled while the forgets and mirror
    // radios stay enabled. The stored action 2 shows as the mirror radio.
    COthersSetupDlg dialog(g, kMaskForgets | kMaskMirror, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("その他の設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "startupLinkCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "animationCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "volumeNameCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "deleteSettingsCheck")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "runMirrorRadio")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "openForgetsRadio")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(dialog, "runTwinsRadio")->isEnabled());
    EXPECT_EQ(Find<QSpinBox>(dialog, "deletionGuardUpDown")->value(), 30);
    EXPECT_EQ(Find<QComboBox>(dialog, "languageCombo")->currentIndex(), 2);
    EXPECT_TRUE(Find<QPushButton>(dialog, "okButton")->isDefault());

    Click(dialog, "volumeNameCheck"); // only the volume check changes
    // Values reads the controls on each call, so it reflects every click made since the dialog was
    // built.
    GeneralSettings out = dialog.Values();
    EXPECT_FALSE(out.volumeCheck);
    EXPECT_TRUE(out.startupLink);
    EXPECT_FALSE(out.animation);
    Click(dialog, "animationCheck");
    Click(dialog, "startupLinkCheck");
    // Choosing the forgets radio turns the action into 1, as the check below shows.
    Click(dialog, "openForgetsRadio");
    out = dialog.Values();
    EXPECT_TRUE(out.animation);
    EXPECT_FALSE(out.startupLink);
    EXPECT_EQ(out.doubleClick, 1u);
    EXPECT_EQ(out.language, 2u);
    Find<QComboBox>(dialog, "languageCombo")->setCurrentIndex(0);
    EXPECT_EQ(dialog.Values().language, 0u);
    // The removal choice is not part of GeneralSettings. It is read on its own through
    // DeleteSettingsAtExit.
    EXPECT_FALSE(dialog.DeleteSettingsAtExit());
    Click(dialog, "deleteSettingsCheck");
    EXPECT_TRUE(dialog.DeleteSettingsAtExit());
}

// The spin box allows 0 or 10 to 100. Stepping down from 10 gives 0, which shows a text instead of
// a number. A value set between 0 and 10 snaps to one end: 5 becomes 10 and 3 becomes 0.
TEST(OthersDialogTest, TheShareIsNoneOrTenToAHundred) {
    GeneralSettings g;
    g.deletionGuardPercent = 10;
    COthersSetupDlg dialog(g, 7, false);
    auto* share = Find<QSpinBox>(dialog, "deletionGuardUpDown");
    share->stepDown();
    EXPECT_EQ(share->value(), 0);
    EXPECT_EQ(share->text(), QStringLiteral("確認しない"));
    share->setValue(5);
    EXPECT_EQ(share->value(), 10);
    share->setValue(3);
    EXPECT_EQ(share->value(), 0);
    share->setValue(100);
    EXPECT_EQ(dialog.Values().deletionGuardPercent, 100u);
}

// The tab order is read as control ids starting from id 1, and it must match the listed sequence
// exactly. The minimum size is checked against dialog units converted with the dialog's own font.
TEST(OthersDialogTest, TabFollowsTheControlTableAndTheSizeIsAtLeastItsDialogUnits) {
    COthersSetupDlg dialog(GeneralSettings{}, 7, false);
    const std::vector<int> order{1, 2, 1002, 1004, 1003, 1060, 1062, 1019, 1020, 1021, 1001};
    EXPECT_EQ(TabOrder(dialog, 1, order.size()), order);
    const QSize units = DialogUnitsToPixels(dialog.font(), 243, 174);
    EXPECT_GE(dialog.minimumWidth(), units.width());
    EXPECT_GE(dialog.minimumHeight(), units.height());
}

TEST(OthersDialogTest, NoTextIsClippedAtTheMinimumSize) {
    // The Japanese font is chosen first, so clipping is measured with the font the dialog's texts
    // are drawn in.
    ChooseJapaneseFont(TrayTexts());
    GeneralSettings g;
    COthersSetupDlg dialog(g, 7, false);
    ExpectNoTextClipped(dialog);
}

} // namespace
} // namespace orv::ui
