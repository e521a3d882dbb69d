// The Forgets folder's settings dialog offscreen over a fake platform: values in and out, the
// enabling rules, the drive information and the folder's size as it is counted, the layout.

#include "SettingsHomeFixture.h"
#include "filesvc/DriveInfo.h"
#include "support/CaseName.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/UiFont.h"
#include "ui/forgets/ForgetsFolderDlg.h"
#include "ui/tray/TrayTexts.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

using ForgetsDialogTest = FakeHome;

// The dialog is built from Sample() and read straight back from its widgets, so these checks pin
// what Sample holds: the months unit, the ten-minute interval, a share of 60 and a count of 6. The
// count's maximum of 12 is the months range, as UnitSwitchResetsRangeAndCount shows. The read-only
// line edit mirrors the spin box as text.
TEST_F(ForgetsDialogTest, ValuesInShowInTheControls) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("忘却フォルダの設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "useForgetsCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "favouritesLinkCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "retentionCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "folderShownCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "desktopLinkCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "deleteDirectCheck")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "monthsRadio")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "tenMinutesRadio")->isChecked());
    EXPECT_EQ(Find<QSlider>(dialog, "shareSlider")->value(), 60);
    auto* count = Find<QSpinBox>(dialog, "retentionCountUpDown");
    EXPECT_EQ(count->value(), 6);
    EXPECT_EQ(count->maximum(), 12);
    auto* buddy = Find<QLineEdit>(dialog, "retentionCountField");
    EXPECT_TRUE(buddy->isReadOnly());
    EXPECT_EQ(buddy->text(), QStringLiteral("6"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "forgetsFolderEdit")->text(),
              QStringLiteral("/home/ann/forgets"));
    EXPECT_TRUE(Find<QPushButton>(dialog, "okButton")->isDefault());
    EXPECT_EQ(Find<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("キャンセル"));
}

TEST_F(ForgetsDialogTest, StoredValuesOutOfRangeShowTheirNearestChoice) {
    ForgetsSettings f = Sample();
    f.intervalChoice = 9;  // any other value is the hourly choice
    f.retentionPeriod = 0; // no count yet: 1 month
    CForgetsFolderDlg dialog(fake, job, f);
    EXPECT_TRUE(Find<QRadioButton>(dialog, "oneHourRadio")->isChecked());
    EXPECT_EQ(Find<QSpinBox>(dialog, "retentionCountUpDown")->value(), 1);
    // Values() gives back 3, not the stored 9, so reading the dialog normalises an out-of-range
    // choice instead of passing it through.
    EXPECT_EQ(dialog.Values().intervalChoice, 3u);
}

// One parameter of ForgetsEditTest: edit acts on the live dialog, expect changes a copy of
// Sample() into the values that should come out, and name labels the generated test through
// CaseName.
struct EditCase {
    std::string name;
    std::function<void(QWidget&)> edit;
    std::function<void(ForgetsSettings&)> expect;
};

// googletest finds this by argument-dependent lookup and prints the case by its name in failure
// output, since the std::function members have nothing useful to print.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class ForgetsEditTest : public FakeHome, public ::testing::WithParamInterface<EditCase> {};

// Every field is compared against Sample() with only the case's own changes applied, so an edit
// that also alters some other field fails here. volumeName is not compared; the drive test covers
// it.
TEST_P(ForgetsEditTest, EditsGiveTheValuesOut) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    GetParam().edit(dialog);
    ForgetsSettings expected = Sample();
    GetParam().expect(expected);
    const ForgetsSettings out = dialog.Values();
    EXPECT_EQ(out.enabled, expected.enabled);
    EXPECT_EQ(out.favouritesLink, expected.favouritesLink);
    EXPECT_EQ(out.retentionOn, expected.retentionOn);
    EXPECT_EQ(out.keepVisible, expected.keepVisible);
    EXPECT_EQ(out.desktopLink, expected.desktopLink);
    EXPECT_EQ(out.deleteDirect, expected.deleteDirect);
    EXPECT_EQ(out.periodInDays, expected.periodInDays);
    EXPECT_EQ(out.retentionPeriod, expected.retentionPeriod);
    EXPECT_EQ(out.intervalChoice, expected.intervalChoice);
    EXPECT_EQ(out.capacityPercent, expected.capacityPercent);
    EXPECT_EQ(out.folder, expected.folder);
}

// Each case makes one edit. "count stepped up" goes from 6 to 7 in one step. "share at the top"
// sets the slider to 95 and expects 80 out, so 80 is the highest share the dialog reports.
INSTANTIATE_TEST_SUITE_P(
    Controls, ForgetsEditTest,
    ::testing::Values(
        EditCase{"feature off", [](QWidget& d) { Click(d, "useForgetsCheck"); },
                 [](ForgetsSettings& f) { f.enabled = false; }},
        EditCase{"favourites on", [](QWidget& d) { Click(d, "favouritesLinkCheck"); },
                 [](ForgetsSettings& f) { f.favouritesLink = true; }},
        EditCase{"retention off", [](QWidget& d) { Click(d, "retentionCheck"); },
                 [](ForgetsSettings& f) { f.retentionOn = false; }},
        EditCase{"folder hidden", [](QWidget& d) { Click(d, "folderShownCheck"); },
                 [](ForgetsSettings& f) { f.keepVisible = false; }},
        EditCase{"desktop link off", [](QWidget& d) { Click(d, "desktopLinkCheck"); },
                 [](ForgetsSettings& f) { f.desktopLink = false; }},
        EditCase{"trash used", [](QWidget& d) { Click(d, "deleteDirectCheck"); },
                 [](ForgetsSettings& f) { f.deleteDirect = false; }},
        EditCase{"days reset the count to 30", [](QWidget& d) { Click(d, "daysRadio"); },
                 [](ForgetsSettings& f) {
                     // Switching to days also resets the count, so both fields change, not only
                     // the unit.
                     f.periodInDays = true;
                     f.retentionPeriod = 30;
                 }},
        EditCase{"count stepped up",
                 [](QWidget& d) { Find<QSpinBox>(d, "retentionCountUpDown")->stepUp(); },
                 [](ForgetsSettings& f) { f.retentionPeriod = 7; }},
        EditCase{"ten seconds", [](QWidget& d) { Click(d, "tenSecondsRadio"); },
                 [](ForgetsSettings& f) { f.intervalChoice = 0; }},
        EditCase{"one minute", [](QWidget& d) { Click(d, "oneMinuteRadio"); },
                 [](ForgetsSettings& f) { f.intervalChoice = 1; }},
        EditCase{"one hour", [](QWidget& d) { Click(d, "oneHourRadio"); },
                 [](ForgetsSettings& f) { f.intervalChoice = 3; }},
        EditCase{"share at the top",
                 [](QWidget& d) { Find<QSlider>(d, "shareSlider")->setValue(95); },
                 [](ForgetsSettings& f) { f.capacityPercent = 80; }},
        EditCase{"folder typed",
                 [](QWidget& d) {
                     auto* edit = Find<QLineEdit>(d, "forgetsFolderEdit");
                     edit->setText(QStringLiteral("/home/ann/忘却"));
                     // The dialog takes a typed folder on editingFinished, which setText does not
                     // emit, so the test emits it by hand as a finished edit would.
                     emit edit->editingFinished();
                 },
                 [](ForgetsSettings& f) { f.folder = "/home/ann/忘却"; }}),
    [](const auto& info) { return test::CaseName(info.param.name); });

TEST_F(ForgetsDialogTest, TheFeatureSwitchGreysEverythingButItselfAndTheButtons) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    Click(dialog, "useForgetsCheck");
    // Every control of the table but the switch, OK, Cancel and the share's group box.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // Widgets whose id is -1 carry no id from the control table and are skipped. The four ids
        // that follow are the exceptions listed above, in the same order.
        const int id = ControlIdOf(w);
        if (id == -1 || id == 1001 || id == 1 || id == 2 || id == 1035)
            continue;
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(Find<QCheckBox>(dialog, "useForgetsCheck")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dialog, "okButton")->isEnabled());

    Click(dialog, "retentionCheck"); // greyed: no effect
    Click(dialog, "useForgetsCheck");
    EXPECT_TRUE(Find<QSlider>(dialog, "shareSlider")->isEnabled());
    EXPECT_TRUE(Find<QSpinBox>(dialog, "retentionCountUpDown")->isEnabled())
        << "retention still on";
    // Turning retention off greys the count and both unit radios, but the interval radios stay
    // enabled, so each group is enabled on its own rule.
    Click(dialog, "retentionCheck");
    EXPECT_FALSE(Find<QSpinBox>(dialog, "retentionCountUpDown")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(dialog, "daysRadio")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(dialog, "monthsRadio")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "tenSecondsRadio")->isEnabled());
    // Turning retention back on enables the count and the unit radios again; nothing else has to
    // be set for that.
    Click(dialog, "retentionCheck");
    EXPECT_TRUE(Find<QSpinBox>(dialog, "retentionCountUpDown")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "monthsRadio")->isEnabled());
}

// Each unit has its own range and a reset value: days run from 3 to 35 and reset to 30, months run
// from 1 to 12 and reset to 1. Going back to months gives 1, not the earlier 6, so the count is
// reset rather than remembered.
TEST_F(ForgetsDialogTest, UnitSwitchResetsRangeAndCount) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    auto* count = Find<QSpinBox>(dialog, "retentionCountUpDown");
    Click(dialog, "daysRadio");
    EXPECT_EQ(count->minimum(), 3);
    EXPECT_EQ(count->maximum(), 35);
    EXPECT_EQ(count->value(), 30);
    Click(dialog, "monthsRadio");
    EXPECT_EQ(count->minimum(), 1);
    EXPECT_EQ(count->maximum(), 12);
    EXPECT_EQ(count->value(), 1);
}

// The drive is mounted before the dialog is built, so the first reading already shows it. The
// capacity label shows the first DiskSpace figure and the free-space label the third. The allowed
// size follows the slider: 50 percent of the 100 GByte drive reads 50.0 GByte.
TEST_F(ForgetsDialogTest, DriveInformationAndAllowedBytesFollowFolderAndSlider) {
    fake.AddFolder("/media/stick");
    fake.AddMount("/media/stick", FakeVolume{.label = "STICK",
                                             .fsType = "vfat",
                                             .driveType = kDriveRemovable,
                                             .totalBytes = 100'000'000'000});
    fake.SetDiskSpace("/media/stick", DiskSpace{100ull << 30, 40ull << 30, 30ull << 30});
    fake.AddFolder("/media/stick/forgets");
    ForgetsSettings f = Sample();
    f.folder = "/media/stick/forgets";
    CForgetsFolderDlg dialog(fake, job, f);
    EXPECT_EQ(Find<QLabel>(dialog, "volumeNameText")->text(), QStringLiteral("STICK"));
    EXPECT_EQ(Find<QLabel>(dialog, "driveTypeText")->text(),
              QStringLiteral("リムーバブルディスク"));
    EXPECT_EQ(Find<QLabel>(dialog, "capacityText")->text().toStdString(), FormatSize(100ull << 30));
    EXPECT_EQ(Find<QLabel>(dialog, "freeSpaceText")->text().toStdString(), FormatSize(30ull << 30));
    Find<QSlider>(dialog, "shareSlider")->setValue(50);
    EXPECT_EQ(Find<QLabel>(dialog, "allowedSizeText")->text(), QStringLiteral("50.0 GByte"));
    EXPECT_EQ(dialog.Values().volumeName, "STICK");

    // Another folder: the information of its drive, the sizes of the last drive read kept
    // where none can be read.
    auto* edit = Find<QLineEdit>(dialog, "forgetsFolderEdit");
    // Moving to a folder on the fake's fixed drive reloads the label and the type. The empty
    // volume name also reaches Values(), so the output follows whatever drive the folder is on.
    edit->setText(QStringLiteral("/home/ann/forgets"));
    emit edit->editingFinished();
    EXPECT_EQ(Find<QLabel>(dialog, "volumeNameText")->text(), QString());
    EXPECT_EQ(Find<QLabel>(dialog, "driveTypeText")->text(), QStringLiteral("固定ディスク"));
    EXPECT_EQ(dialog.Values().volumeName, "");
}

// The two files hold 3000 and 1234 bytes, one of them in a sub-folder, so the expected total of
// 4234 shows that the count descends into sub-folders.
TEST_F(ForgetsDialogTest, CurrentSizeCountsUpToTheFolderTotal) {
    fake.AddFile("/home/ann/forgets/a.bin", std::string(3000, 'a'));
    fake.AddFolder("/home/ann/forgets/sub");
    fake.AddFile("/home/ann/forgets/sub/b.bin", std::string(1234, 'b'));
    CForgetsFolderDlg dialog(fake, job, Sample());
    // Counting starts at construction on a 100 ms timer, and the timer stops itself once the total
    // is reached.
    EXPECT_TRUE(dialog.sizeTimer()->isActive());
    EXPECT_EQ(dialog.sizeTimer()->interval(), 100);
    // Events are pumped in passes of up to 50 ms until the timer stops. The 10 s deadline keeps a
    // count that never finishes from hanging the test.
    const QDeadlineTimer deadline(10000);
    while (dialog.sizeTimer()->isActive() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(dialog.sizeTimer()->isActive());
    EXPECT_EQ(Find<QLabel>(dialog, "currentSizeText")->text().toStdString(), FormatSize(4234));

    // A path that is no folder measures nothing.
    auto* edit = Find<QLineEdit>(dialog, "forgetsFolderEdit");
    // A file path gives a size of 0. It is checked right after editingFinished without waiting for
    // the timer, so this result is set at once.
    edit->setText(QStringLiteral("/home/ann/forgets/a.bin"));
    emit edit->editingFinished();
    EXPECT_EQ(Find<QLabel>(dialog, "currentSizeText")->text().toStdString(), FormatSize(0));
}

TEST_F(ForgetsDialogTest, BrowseTakesTheChosenFolderAndIgnoresACancel) {
    fake.AddFolder("/home/ann/other");
    CForgetsFolderDlg dialog(fake, job, Sample());
    QString title;
    QString chosen;
    // The injected chooser stands in for the folder dialog. It records the title, checks that it
    // starts at the current folder, and returns chosen.
    dialog.SetFolderChooser([&](QWidget*, const QString& initial, const QString& t) {
        title = t;
        EXPECT_EQ(initial, QStringLiteral("/home/ann/forgets"));
        return chosen;
    });
    // chosen is still an empty QString here, which the dialog treats as a cancel, so the folder
    // stays as it was.
    Click(dialog, "browseButton");
    EXPECT_EQ(title, QStringLiteral("フォルダの選択"));
    EXPECT_EQ(dialog.Values().folder, "/home/ann/forgets");
    chosen = QStringLiteral("/home/ann/other");
    Click(dialog, "browseButton");
    EXPECT_EQ(dialog.Values().folder, "/home/ann/other");
}

TEST_F(ForgetsDialogTest, TabFollowsTheControlTableAndTheSizeIsAtLeastItsDialogUnits) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    // Control ids in the expected tab sequence: OK and Cancel first, then the feature switch and
    // the rest of the table.
    const std::vector<int> order{1,    2,    1001, 1025, 1008, 1017, 1003, 1028, 1019,
                                 1020, 1021, 1022, 1023, 1024, 1005, 1002, 1004, 1007};
    EXPECT_EQ(TabOrder(dialog, 1, order.size()), order);
    // The minimum size is the 316 by 226 dialog-unit box converted through the dialog's own font,
    // so a larger font must give a larger minimum.
    const QSize units = DialogUnitsToPixels(dialog.font(), 316, 226);
    EXPECT_GE(dialog.minimumWidth(), units.width());
    EXPECT_GE(dialog.minimumHeight(), units.height());
}

TEST_F(ForgetsDialogTest, NoTextIsClippedAtTheMinimumSize) {
    // The Japanese font is chosen before the dialog is built, so the layout is measured with the
    // font its texts will actually be drawn in.
    ChooseJapaneseFont(TrayTexts());
    ForgetsSettings f = Sample();
    CForgetsFolderDlg dialog(fake, job, f);
    // The slider is set to 80, the top share, before the check, so the allowed-size label holds
    // the text of the largest share when clipping is measured.
    Find<QSlider>(dialog, "shareSlider")->setValue(80);
    ExpectNoTextClipped(dialog);
}

} // namespace
} // namespace orv::ui
