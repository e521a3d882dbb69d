// The Forgets and the general settings dialogs, and the commands around them, offscreen over a
// fake platform: values in and out, the enabling rules, what OK and Cancel leave behind.

#include "DialogTestSupport.h"
#include "desktop/HiddenMark.h"
#include "filesvc/DriveInfo.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"
#include "ui/SettingsCommands.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/UiFont.h"
#include "ui/desktop/OthersSetupDlg.h"
#include "ui/forgets/ForgetsFolderDlg.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

// Fixture that gives every test its own fake platform with the special folders, a logon name and
// the Desktop and forgets folders already made, plus a worker job for the Forgets dialog. Because
// gtest builds a fresh fixture per test, nothing written to the fake in one test is seen by
// another.
class FakeHome : public ::testing::Test {
protected:
    // The special folders are set before any store, tray or dialog is built in a test body, so
    // every path they ask the fake for resolves under the fake home folder.
    FakeHome() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
        fake.SetSpecialFolder(SpecialFolder::Autostart, "/home/ann/.config/autostart");
        fake.SetSpecialFolder(SpecialFolder::Desktop, "/home/ann/Desktop");
        fake.SetLogonName("ann");
        fake.AddFolder("/home/ann/Desktop");
        fake.AddFolder("/home/ann/forgets");
    }

    std::string SettingsFile() {
        return fake.ReadContent(SettingsStore::DefaultFilePath(fake)).value_or("<none>");
    }

    FakePlatform fake;
    WorkerJob job;
};

// Baseline settings that the tests vary one field at a time. Most switches are on and
// favouritesLink is off, so a single click on any check box flips a known value; periodInDays
// false means the count of 6 is in months, and intervalChoice 2 selects one of the four interval
// radios.
ForgetsSettings Sample() {
    ForgetsSettings f;
    f.enabled = true;
    f.folder = "/home/ann/forgets";
    f.capacityPercent = 60;
    f.retentionOn = true;
    f.periodInDays = false;
    f.retentionPeriod = 6;
    f.intervalChoice = 2;
    f.desktopLink = true;
    f.keepVisible = true;
    f.deleteDirect = true;
    f.favouritesLink = false;
    return f;
}

// --- the Forgets dialog --------------------------------------------------------------------

using ForgetsDialogTest = FakeHome;

// Traces Sample into the controls: periodInDays false checks c1020 and sets the count's maximum to
// 12, intervalChoice 2 checks c1023, and the read-only c1026 repeats the spin box value as text
// ("6"). c1 is the default button, so Enter in the dialog presses it.
TEST_F(ForgetsDialogTest, ValuesInShowInTheControls) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("忘却フォルダの設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1001")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "c1002")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1003")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1004")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1005")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1007")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "c1020")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "c1023")->isChecked());
    EXPECT_EQ(Find<QSlider>(dialog, "c1017")->value(), 60);
    auto* count = Find<QSpinBox>(dialog, "c1028");
    EXPECT_EQ(count->value(), 6);
    EXPECT_EQ(count->maximum(), 12);
    auto* buddy = Find<QLineEdit>(dialog, "c1026");
    EXPECT_TRUE(buddy->isReadOnly());
    EXPECT_EQ(buddy->text(), QStringLiteral("6"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "c1025")->text(), QStringLiteral("/home/ann/forgets"));
    EXPECT_TRUE(Find<QPushButton>(dialog, "c1")->isDefault());
    EXPECT_EQ(Find<QPushButton>(dialog, "c2")->text(), QStringLiteral("キャンセル"));
}

// Out-of-range stored values are mapped, not kept: interval 9 shows as the c1024 radio and comes
// back out of Values as 3, and a period of 0 shows as a count of 1, so saving the dialog unchanged
// rewrites both as valid values.
TEST_F(ForgetsDialogTest, StoredValuesOutOfRangeShowTheirNearestChoice) {
    ForgetsSettings f = Sample();
    f.intervalChoice = 9;  // any other value is the hourly choice
    f.retentionPeriod = 0; // no count yet: 1 month
    CForgetsFolderDlg dialog(fake, job, f);
    EXPECT_TRUE(Find<QRadioButton>(dialog, "c1024")->isChecked());
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1028")->value(), 1);
    EXPECT_EQ(dialog.Values().intervalChoice, 3u);
}

// One parameterised case: name becomes the test name through CaseName, edit acts on the dialog,
// and expect changes a copy of Sample into the values the dialog must give back.
struct EditCase {
    std::string name;
    std::function<void(QWidget&)> edit;
    std::function<void(ForgetsSettings&)> expect;
};

class ForgetsEditTest : public FakeHome, public ::testing::WithParamInterface<EditCase> {};

// Compares the fields one by one instead of the whole struct, so a failure names the field;
// volumeName is not among them because it depends on the drive, not on the edit.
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

// Each case changes one control and expects exactly one or two fields to differ from Sample.
// Worked values: stepping the count up turns 6 into 7; setting the slider to 95 gives 80 because
// QSlider clamps to its maximum, so the share cannot exceed 80.
INSTANTIATE_TEST_SUITE_P(
    Controls, ForgetsEditTest,
    ::testing::Values(EditCase{"feature off", [](QWidget& d) { Click(d, "c1001"); },
                               [](ForgetsSettings& f) { f.enabled = false; }},
                      EditCase{"favourites on", [](QWidget& d) { Click(d, "c1002"); },
                               [](ForgetsSettings& f) { f.favouritesLink = true; }},
                      EditCase{"retention off", [](QWidget& d) { Click(d, "c1003"); },
                               [](ForgetsSettings& f) { f.retentionOn = false; }},
                      EditCase{"folder hidden", [](QWidget& d) { Click(d, "c1004"); },
                               [](ForgetsSettings& f) { f.keepVisible = false; }},
                      EditCase{"desktop link off", [](QWidget& d) { Click(d, "c1005"); },
                               [](ForgetsSettings& f) { f.desktopLink = false; }},
                      EditCase{"trash used", [](QWidget& d) { Click(d, "c1007"); },
                               [](ForgetsSettings& f) { f.deleteDirect = false; }},
                      EditCase{"days reset the count to 30", [](QWidget& d) { Click(d, "c1019"); },
                               [](ForgetsSettings& f) {
                                   // Choosing days does not convert the 6 months; the count is
                                   // reset to the days default of 30.
                                   f.periodInDays = true;
                                   f.retentionPeriod = 30;
                               }},
                      EditCase{"count stepped up",
                               [](QWidget& d) { Find<QSpinBox>(d, "c1028")->stepUp(); },
                               [](ForgetsSettings& f) { f.retentionPeriod = 7; }},
                      EditCase{"ten seconds", [](QWidget& d) { Click(d, "c1021"); },
                               [](ForgetsSettings& f) { f.intervalChoice = 0; }},
                      EditCase{"one minute", [](QWidget& d) { Click(d, "c1022"); },
                               [](ForgetsSettings& f) { f.intervalChoice = 1; }},
                      EditCase{"one hour", [](QWidget& d) { Click(d, "c1024"); },
                               [](ForgetsSettings& f) { f.intervalChoice = 3; }},
                      EditCase{"share at the top",
                               [](QWidget& d) { Find<QSlider>(d, "c1017")->setValue(95); },
                               [](ForgetsSettings& f) { f.capacityPercent = 80; }},
                      EditCase{"folder typed",
                               [](QWidget& d) {
                                   auto* edit = Find<QLineEdit>(d, "c1025");
                                   edit->setText(QStringLiteral("/home/ann/忘却"));
                                   // QLineEdit::setText does not emit editingFinished, so it is
                                   // emitted by hand to run the dialog's folder handling as a
                                   // typed edit would.
                                   emit edit->editingFinished();
                               },
                               [](ForgetsSettings& f) { f.folder = "/home/ann/忘却"; }}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// With the feature switched off, every child whose object name starts with 'c' is checked as
// greyed except the switch itself, c1, c2 and c1035. The second half shows that a click on a
// greyed button does nothing (QAbstractButton::click ignores disabled buttons), so retention stays
// on and the count comes back enabled with the feature.
TEST_F(ForgetsDialogTest, TheFeatureSwitchGreysEverythingButItselfAndTheButtons) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    Click(dialog, "c1001");
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.startsWith('c') || name == "c1001" || name == "c1" || name == "c2" ||
            name == "c1035")
            continue;
        EXPECT_FALSE(w->isEnabled()) << name.toStdString();
    }
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1001")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dialog, "c1")->isEnabled());

    Click(dialog, "c1003"); // greyed: no effect
    Click(dialog, "c1001");
    EXPECT_TRUE(Find<QSlider>(dialog, "c1017")->isEnabled());
    EXPECT_TRUE(Find<QSpinBox>(dialog, "c1028")->isEnabled()) << "retention still on";
    // Retention off greys the count and both unit radios but leaves the interval radios such as
    // c1021 enabled, since the interval does not depend on retention.
    Click(dialog, "c1003");
    EXPECT_FALSE(Find<QSpinBox>(dialog, "c1028")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(dialog, "c1019")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(dialog, "c1020")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "c1021")->isEnabled());
    Click(dialog, "c1003");
    EXPECT_TRUE(Find<QSpinBox>(dialog, "c1028")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "c1020")->isEnabled());
}

// Each unit has its own range and reset value: days run 3 to 35 and reset to 30, months run 1 to
// 12 and reset to 1. From Sample's 6 months, choosing days gives 30, and going back to months
// gives 1 rather than the earlier 6.
TEST_F(ForgetsDialogTest, UnitSwitchResetsRangeAndCount) {
    CForgetsFolderDlg dialog(fake, job, Sample());
    auto* count = Find<QSpinBox>(dialog, "c1028");
    Click(dialog, "c1019");
    EXPECT_EQ(count->minimum(), 3);
    EXPECT_EQ(count->maximum(), 35);
    EXPECT_EQ(count->value(), 30);
    Click(dialog, "c1020");
    EXPECT_EQ(count->minimum(), 1);
    EXPECT_EQ(count->maximum(), 12);
    EXPECT_EQ(count->value(), 1);
}

// A removable mount with a label: the label, the drive type text and two of the three disk-space
// figures are shown through FormatSize, so the check holds whatever the size format is. At a 50
// percent share of this drive the allowed size reads "50.0 GByte", and Values picks up the label
// as volumeName.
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
    EXPECT_EQ(Find<QLabel>(dialog, "c1015")->text(), QStringLiteral("STICK"));
    EXPECT_EQ(Find<QLabel>(dialog, "c1016")->text(), QStringLiteral("リムーバブルディスク"));
    EXPECT_EQ(Find<QLabel>(dialog, "c1011")->text().toStdString(), FormatSize(100ull << 30));
    EXPECT_EQ(Find<QLabel>(dialog, "c1012")->text().toStdString(), FormatSize(30ull << 30));
    Find<QSlider>(dialog, "c1017")->setValue(50);
    EXPECT_EQ(Find<QLabel>(dialog, "c1013")->text(), QStringLiteral("50.0 GByte"));
    EXPECT_EQ(dialog.Values().volumeName, "STICK");

    // Another folder: the information of its drive, the sizes of the last drive read kept
    // where none can be read.
    auto* edit = Find<QLineEdit>(dialog, "c1025");
    // The home folder's drive has no mount of its own in the fake, so after the edit the label is
    // empty and the type is the fixed-disk text; the volume name that comes out of Values follows
    // it and becomes empty.
    edit->setText(QStringLiteral("/home/ann/forgets"));
    emit edit->editingFinished();
    EXPECT_EQ(Find<QLabel>(dialog, "c1015")->text(), QString());
    EXPECT_EQ(Find<QLabel>(dialog, "c1016")->text(), QStringLiteral("固定ディスク"));
    EXPECT_EQ(dialog.Values().volumeName, "");
}

// The size is counted through subfolders: 3000 bytes plus 1234 in sub give 4234. Counting runs on
// a 100 ms timer started by the constructor, so the test pumps events until the timer stops or ten
// seconds pass; once counting is finished the timer is no longer active.
TEST_F(ForgetsDialogTest, CurrentSizeCountsUpToTheFolderTotal) {
    fake.AddFile("/home/ann/forgets/a.bin", std::string(3000, 'a'));
    fake.AddFolder("/home/ann/forgets/sub");
    fake.AddFile("/home/ann/forgets/sub/b.bin", std::string(1234, 'b'));
    CForgetsFolderDlg dialog(fake, job, Sample());
    EXPECT_TRUE(dialog.sizeTimer()->isActive());
    EXPECT_EQ(dialog.sizeTimer()->interval(), 100);
    const QDeadlineTimer deadline(10000);
    while (dialog.sizeTimer()->isActive() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(dialog.sizeTimer()->isActive());
    EXPECT_EQ(Find<QLabel>(dialog, "c1014")->text().toStdString(), FormatSize(4234));

    // A path that is no folder measures nothing.
    auto* edit = Find<QLineEdit>(dialog, "c1025");
    // A file path instead of a folder resets the current size to FormatSize(0) and does not keep
    // the 4234 measured before.
    edit->setText(QStringLiteral("/home/ann/forgets/a.bin"));
    emit edit->editingFinished();
    EXPECT_EQ(Find<QLabel>(dialog, "c1014")->text().toStdString(), FormatSize(0));
}

// The chooser is injected so no real file dialog opens. It is called with the current folder as
// its start, and an empty return counts as a cancel that leaves the folder unchanged; only the
// second click, which returns a path, replaces it.
TEST_F(ForgetsDialogTest, BrowseTakesTheChosenFolderAndIgnoresACancel) {
    fake.AddFolder("/home/ann/other");
    CForgetsFolderDlg dialog(fake, job, Sample());
    QString title;
    QString chosen;
    dialog.SetFolderChooser([&](QWidget*, const QString& initial, const QString& t) {
        title = t;
        EXPECT_EQ(initial, QStringLiteral("/home/ann/forgets"));
        return chosen;
    });
    Click(dialog, "c1008");
    EXPECT_EQ(title, QStringLiteral("フォルダの選択"));
    EXPECT_EQ(dialog.Values().folder, "/home/ann/forgets");
    chosen = QStringLiteral("/home/ann/other");
    Click(dialog, "c1008");
    EXPECT_EQ(dialog.Values().folder, "/home/ann/other");
}

// --- the Forgets command -------------------------------------------------------------------

class ForgetsCommandTest : public FakeHome {
protected:
    // Stores Sample with keepVisible false, so the folder begins hidden, together with default
    // general settings, and then builds the tray. The order matters: the commands are installed
    // and handed to the tray before LoadAtStart reads the store and Arm starts the timer the tests
    // later expect to be running again.
    ForgetsCommandTest() {
        SettingsStore store(fake);
        ForgetsSettings f = Sample();
        f.keepVisible = false;
        EXPECT_EQ(store.SaveForgetsSettings(f), 0);
        GeneralSettings g;
        EXPECT_EQ(store.SaveGeneralSettings(g), 0);
        // Hidden, among other names, without a final line break.
        fake.AddFile("/home/ann/.hidden", "notes\nforgets\nsnap");
        tray = std::make_unique<COrvantaDlg>(fake, presenter);
        DialogCommands commands;
        SettingsCommandHooks hooks;
        // Stands in for running the dialog modally. It checks what the command has set up before
        // showing it: the Forgets modal flag is set, the timer is stopped and the folder is no
        // longer marked hidden.
        hooks.runForgets = [this](CForgetsFolderDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalForgetsSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            EXPECT_FALSE(IsHiddenMarked(fake, Path(tray->core().state().forgets.folder)))
                << "shown while open";
            if (during)
                during(d);
            // A dialog still open has result 0, so reject() is called to close it as a Cancel
            // would and to report Rejected to the command.
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        // Records each question the command asks and answers with answer, which tests set before
        // Run.
        hooks.ask = [this](const QString& text, const QString&) {
            asked.push_back(text);
            return answer;
        };
        InstallSettingsCommands(*tray, presenter, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        tray->core().Arm(false, false);
    }

    void Run() { tray->RunCommand(kCmdForgetsSettings); }

    // Records the messages the command shows instead of displaying them; tests read and clear
    // shown.
    Recorder presenter;
    std::unique_ptr<COrvantaDlg> tray;
    // Actions a test performs inside the open dialog; when empty, the dialog is cancelled by the
    // hook.
    std::function<void(CForgetsFolderDlg&)> during;
    std::vector<QString> asked;
    bool answer = false;
};

// Edits followed by a cancel must leave no trace: the settings file is byte-identical, the hidden
// file is restored exactly, still without a final line break, no desktop link is made, and the
// modal flag and timer are back as they were.
TEST_F(ForgetsCommandTest, CancelLeavesSettingsHiddenFileAndShortcutsAsTheyWere) {
    const std::string settings = SettingsFile();
    during = [](CForgetsFolderDlg& d) {
        Click(d, "c1004");
        Click(d, "c1002");
        Find<QSlider>(d, "c1017")->setValue(80);
    };
    Run();
    EXPECT_EQ(SettingsFile(), settings);
    EXPECT_EQ(fake.ReadContent("/home/ann/.hidden"), "notes\nforgets\nsnap");
    EXPECT_FALSE(fake.Exists("/home/ann/Desktop/忘却フォルダ"));
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
    EXPECT_TRUE(presenter.shown.empty());
}

// OK saves the new share to the store and into the running state. With keepVisible false the
// folder is marked hidden again while the other names in the hidden file are kept, and Sample's
// desktopLink makes the desktop link.
TEST_F(ForgetsCommandTest, OkSavesAppliesAndKeepsTheOtherHiddenLines) {
    during = [](CForgetsFolderDlg& d) {
        Find<QSlider>(d, "c1017")->setValue(40);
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

// Making the folder visible removes only its line; the file is written back with a line break
// after each remaining name, so "notes\nforgets\nsnap" becomes "notes\nsnap\n".
TEST_F(ForgetsCommandTest, OkWithTheFolderShownTakesItsLineAway) {
    during = [](CForgetsFolderDlg& d) {
        Click(d, "c1004");
        d.accept();
    };
    Run();
    EXPECT_FALSE(IsHiddenMarked(fake, "/home/ann/forgets"));
    EXPECT_EQ(fake.ReadContent("/home/ann/.hidden"), "notes\nsnap\n");
}

// OK creates a missing folder with all its missing parents and stores the path without the
// trailing slash. In the second run the feature is off, so an empty folder is accepted without any
// message and stored as empty.
TEST_F(ForgetsCommandTest, OkMakesAMissingFolderAndAcceptsNoFolderWhileOff) {
    during = [](CForgetsFolderDlg& d) {
        Find<QLineEdit>(d, "c1025")->setText(QStringLiteral("/home/ann/a/b/忘却/"));
        d.accept();
    };
    Run();
    EXPECT_TRUE(fake.Exists("/home/ann/a/b/忘却"));
    EXPECT_EQ(tray->core().state().forgets.folder, "/home/ann/a/b/忘却");

    during = [](CForgetsFolderDlg& d) {
        Click(d, "c1001");
        Find<QLineEdit>(d, "c1025")->clear();
        d.accept();
    };
    Run();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(tray->core().state().forgets.folder, "");
    EXPECT_FALSE(tray->core().state().forgets.enabled);
}

// Each path either is the home folder or contains it once "/." segments and trailing slashes are
// taken into account, and the empty path is refused too while the feature is on. OK then leaves
// the dialog open with a single error message and nothing saved; the hook's reject closes it
// afterwards.
TEST_F(ForgetsCommandTest, FoldersThatHoldTheHomeFolderAreRefusedBeforeOkCloses) {
    for (const char* folder : {"/", "/home", "/home/ann", "/home/ann/", "/home/./ann", ""}) {
        SCOPED_TRACE(folder);
        presenter.shown.clear();
        bool closed = true;
        during = [&](CForgetsFolderDlg& d) {
            Find<QLineEdit>(d, "c1025")->setText(QString::fromUtf8(folder));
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
        Find<QLineEdit>(d, "c1025")->setText(QStringLiteral("/home/annex"));
        d.accept();
    };
    presenter.shown.clear();
    Run();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(tray->core().state().forgets.folder, "/home/annex");
}

// The fake fails creating this folder with the given error number. The error message is shown, and
// neither the store, the running state nor the hidden file changes, even though the visibility
// switch was also flipped in the dialog.
TEST_F(ForgetsCommandTest, AFolderThatCannotBeMadeShowsMessage118AndAppliesNothing) {
    fake.FailOn(FakeOp::CreateFolder, "/home/ann/new", 13);
    const std::string settings = SettingsFile();
    during = [](CForgetsFolderDlg& d) {
        Find<QLineEdit>(d, "c1025")->setText(QStringLiteral("/home/ann/new"));
        Click(d, "c1004");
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

// The folder is recorded on the volume labelled STICK, but in the fake the mount folder is a plain
// folder with no volume of its own, so the folder's drive no longer matches the record. The
// command asks a question naming STICK: a "no" keeps the dialog open and creates nothing, a "yes"
// closes it and makes the folder.
TEST_F(ForgetsCommandTest, AFolderOnAnotherVolumeThanTheRecordedOneIsMadeOnlyWhenConfirmed) {
    // The stick was recorded, then unplugged: its mount folder is an empty folder of "/".
    fake.AddFolder("/media/stick");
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
    answer = false;
    Run();
    EXPECT_FALSE(closed);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("STICK")));
    EXPECT_FALSE(fake.Exists("/media/stick/forgets"));
    EXPECT_EQ(SettingsFile(), settings);

    answer = true;
    Run();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(fake.Exists("/media/stick/forgets"));
}

// --- the general settings ------------------------------------------------------------------

TEST(OthersDialogTest, ValuesInShowAndEditsComeOut) {
    // Stored values go in and the edited values come out through Values, with each control tested
    // separately. With the two feature masks given, radio c1019 is enabled and c1021 is greyed;
    // doubleClick 2 checks c1020, and clicking c1019 gives 1. The c1001 box does not go into
    // GeneralSettings and is read through DeleteSettingsAtExit.
    GeneralSettings g;
    g.startupLink = true;
    g.animation = false;
    g.volumeCheck = true;
    g.doubleClick = 2;
    g.deletionGuardPercent = 30;
    COthersSetupDlg dialog(g, kMaskForgets | kMaskMirror, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("その他の設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1002")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "c1003")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1004")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "c1001")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "c1020")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "c1019")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(dialog, "c1021")->isEnabled());
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1060")->value(), 30);
    EXPECT_TRUE(Find<QPushButton>(dialog, "c1")->isDefault());

    Click(dialog, "c1004"); // only the volume check changes
    GeneralSettings out = dialog.Values();
    EXPECT_FALSE(out.volumeCheck);
    EXPECT_TRUE(out.startupLink);
    EXPECT_FALSE(out.animation);
    Click(dialog, "c1003");
    Click(dialog, "c1002");
    Click(dialog, "c1019");
    out = dialog.Values();
    EXPECT_TRUE(out.animation);
    EXPECT_FALSE(out.startupLink);
    EXPECT_EQ(out.doubleClick, 1u);
    EXPECT_FALSE(dialog.DeleteSettingsAtExit());
    Click(dialog, "c1001");
    EXPECT_TRUE(dialog.DeleteSettingsAtExit());
}

// The share is either 0, shown as the text of its special value, or between 10 and 100. Worked
// values: stepping down from 10 gives 0, setting 5 gives 10 and setting 3 gives 0, so no value
// from 1 to 9 is kept.
TEST(OthersDialogTest, TheShareIsNoneOrTenToAHundred) {
    GeneralSettings g;
    g.deletionGuardPercent = 10;
    COthersSetupDlg dialog(g, 7, false);
    auto* share = Find<QSpinBox>(dialog, "c1060");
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

// Each action is paired with one feature flag: 1 with the first, 2 with the second and 4 with the
// third. The action is returned as it is unless its own flag is off, in which case 0 is returned;
// a flag that belongs to another action makes no difference.
TEST(OthersDialogTest, TheActionShownIsZeroOnlyWhenItsOwnFeatureIsOff) {
    const FeatureFlags twinOff{true, true, false};
    EXPECT_EQ(ActionShownInDialog(1, twinOff), 1u) << "an unrelated feature is off";
    EXPECT_EQ(ActionShownInDialog(2, twinOff), 2u);
    EXPECT_EQ(ActionShownInDialog(4, twinOff), 0u);
    EXPECT_EQ(ActionShownInDialog(1, FeatureFlags{false, true, true}), 0u);
    EXPECT_EQ(ActionShownInDialog(2, FeatureFlags{true, false, true}), 0u);
}

class OthersCommandTest : public FakeHome {
protected:
    // Stores doubleClick 1 and no startup link. Unlike the Forgets hook, this one does not reject
    // an open dialog, it only returns its result; requestExit is replaced by a counter so that an
    // exit request does not end the test process.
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
        hooks.runOthers = [this](COthersSetupDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalOtherSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            if (during)
                during(d);
            return d.result();
        };
        hooks.requestExit = [this] { ++exits; };
        InstallSettingsCommands(*tray, presenter, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        tray->core().Arm(false, false);
    }

    void Run() { tray->RunCommand(kCmdOtherSettings); }

    Recorder presenter;
    std::unique_ptr<COrvantaDlg> tray;
    std::function<void(COthersSetupDlg&)> during;
    int exits = 0;
};

// The stored action 1 shows as c1019 and is saved back unchanged. OK also saves the startup link
// and the share of 70, and creates the autostart entry under the fake's autostart folder.
TEST_F(OthersCommandTest, TheStoredActionStaysWhenAnUnrelatedFeatureIsOff) {
    bool forgetsRadio = false;
    during = [&](COthersSetupDlg& d) {
        forgetsRadio = Find<QRadioButton>(d, "c1019")->isChecked();
        Click(d, "c1002");
        Find<QSpinBox>(d, "c1060")->setValue(70);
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
    EXPECT_TRUE(fake.Exists("/home/ann/.config/autostart/Orvanta.desktop"));
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
}

// After a cancel the settings file is unchanged and no autostart entry has been created, although
// the startup box was ticked; no exit is requested.
TEST_F(OthersCommandTest, CancelSavesNothing) {
    const std::string settings = SettingsFile();
    during = [](COthersSetupDlg& d) {
        Click(d, "c1002");
        d.reject();
    };
    Run();
    EXPECT_EQ(SettingsFile(), settings);
    EXPECT_FALSE(fake.Exists("/home/ann/.config/autostart/Orvanta.desktop"));
    EXPECT_EQ(exits, 0);
}

// With the removal box ticked, OK requests exactly one exit. The startup-link change made in the
// same dialog is then neither saved nor applied.
TEST_F(OthersCommandTest, RemovalChosenEndsTheProgramAndAppliesNothingElse) {
    const std::string settings = SettingsFile();
    during = [](COthersSetupDlg& d) {
        Click(d, "c1002");
        Click(d, "c1001");
        d.accept();
    };
    Run();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(SettingsFile(), settings);
    EXPECT_FALSE(fake.Exists("/home/ann/.config/autostart/Orvanta.desktop"));
}

// --- layout --------------------------------------------------------------------------------

TEST_F(ForgetsDialogTest, TabFollowsTheControlTableAndTheSizeIsAtLeastItsDialogUnits) {
    // TabOrder walks focus from c1 and must visit the controls in the listed order. The minimum
    // size is compared with dialog units converted to pixels using the dialog's own font, so the
    // check holds at any font size.
    CForgetsFolderDlg dialog(fake, job, Sample());
    const std::vector<std::string> order{"c1",    "c2",    "c1001", "c1025", "c1008", "c1017",
                                         "c1003", "c1028", "c1019", "c1020", "c1021", "c1022",
                                         "c1023", "c1024", "c1005", "c1002", "c1004", "c1007"};
    EXPECT_EQ(TabOrder(dialog, "c1", order.size()), order);
    const QSize units = DialogUnitsToPixels(dialog.font(), 316, 226);
    EXPECT_GE(dialog.minimumWidth(), units.width());
    EXPECT_GE(dialog.minimumHeight(), units.height());

    COthersSetupDlg others(GeneralSettings{}, 7, false);
    const std::vector<std::string> othersOrder{"c1",    "c2",    "c1002", "c1004", "c1003",
                                               "c1060", "c1019", "c1020", "c1021", "c1001"};
    EXPECT_EQ(TabOrder(others, "c1", othersOrder.size()), othersOrder);
    const QSize otherUnits = DialogUnitsToPixels(others.font(), 243, 174);
    EXPECT_GE(others.minimumWidth(), otherUnits.width());
    EXPECT_GE(others.minimumHeight(), otherUnits.height());
}

TEST_F(ForgetsDialogTest, NoTextIsClippedAtTheMinimumSize) {
    ChooseJapaneseFont();
    ForgetsSettings f = Sample();
    CForgetsFolderDlg dialog(fake, job, f);
    // The slider is set to 80, its top value, before the check for clipped text.
    Find<QSlider>(dialog, "c1017")->setValue(80);
    ExpectNoTextClipped(dialog);
}

TEST(OthersDialogTest, NoTextIsClippedAtTheMinimumSize) {
    ChooseJapaneseFont();
    GeneralSettings g;
    COthersSetupDlg dialog(g, 7, false);
    ExpectNoTextClipped(dialog);
}

} // namespace
} // namespace orv::ui

namespace orv::ui {
namespace {

// Screenshots of both dialogs, written as PNG into $ORVANTA_SCREENSHOT_DIR
// (scripts/screenshots.sh, which runs this at QT_SCALE_FACTOR 1 and 2); skipped when unset.
TEST_F(FakeHome, ScreenshotSettingsDialogs) {
    // Runs only when the output folder variable is set, and fails rather than skipping when no
    // Japanese font can be chosen. Each picture is taken at the minimum size and named after the
    // dialog and the scale factor.
    const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "ORVANTA_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)";
    ASSERT_TRUE(ChooseJapaneseFont()) << "no Japanese font: install fonts-noto-cjk";
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    auto save = [&](QDialog& dialog, const QString& name) {
        dialog.resize(dialog.minimumSize());
        dialog.show();
        // Events are processed after show() so the layout and painting are done before grab()
        // takes the picture.
        QApplication::processEvents();
        const QPixmap picture = dialog.grab();
        EXPECT_TRUE(
            picture.save(QDir(dir).filePath(QStringLiteral("%1-x%2.png").arg(name, scale)), "PNG"));
        dialog.hide();
    };
    fake.AddFile("/home/ann/forgets/photo.jpg", std::string(123456, 'p'));
    // Disk space is set on "/" so the drive figures in the dialog are filled in for the picture.
    fake.SetDiskSpace("/", DiskSpace{500ull << 30, 200ull << 30, 180ull << 30});
    ForgetsSettings f = Sample();
    f.capacityPercent = 50;
    CForgetsFolderDlg forgets(fake, job, f);
    const QDeadlineTimer deadline(10000);
    // Waits until the size count is done so the picture shows the final current size.
    while (forgets.sizeTimer()->isActive() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    save(forgets, QStringLiteral("forgets-settings"));

    GeneralSettings g;
    g.startupLink = true;
    g.doubleClick = 1;
    COthersSetupDlg others(g, kMaskForgets | kMaskMirror, false);
    save(others, QStringLiteral("other-settings"));
}

} // namespace
} // namespace orv::ui
