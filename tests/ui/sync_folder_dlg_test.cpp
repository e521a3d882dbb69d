// The Twin folders' settings dialog offscreen over a fake platform: values in and out, the
// pair list's rules, the enabling rules, the keys it swallows, the layout.

#include "FolderDialogsFixture.h"
#include "support/CaseName.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtText.h"
#include "ui/common/UiFont.h"
#include "ui/tray/TrayTexts.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

using TwinDialogTest = FolderHome;

// The list shows the pairs in the reverse of their stored order, and Values gives them back in
// stored order. Volume names are not taken from the settings but read again from each folder's
// drive: the younger side under /srv gets the mount's label "DATA" and the elder side does not.
TEST_F(TwinDialogTest, ValuesInShowInTheControlsAndComeBackInStoredOrder) {
    fake.AddFolder("/srv");
    fake.AddMount("/srv", FakeVolume{.label = "DATA"});
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("双子のフォルダ設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "useTwinsCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "useHistoryCheck")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, "historyFolderEdit")->text(),
              QStringLiteral("/fixture/user/history"));
    EXPECT_EQ(Find<QSpinBox>(dialog, "intervalUpDown")->value(), 0);
    EXPECT_EQ(Find<QSpinBox>(dialog, "intervalUpDown")->maximum(), 24);
    EXPECT_EQ(Find<QSpinBox>(dialog, "keepCountUpDown")->value(), 5);
    EXPECT_EQ(Find<QSpinBox>(dialog, "keepCountUpDown")->minimum(), 1);
    EXPECT_EQ(Find<QLabel>(dialog, "hoursLabel")->text(),
              QStringLiteral("時間　 (0時間は手動のみです。)"));
    QTreeWidget* list = dialog.list();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("名 称"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("姉のフォルダ"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("妹のフォルダ"));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"No Name|/fixture/user/photos|/srv/photos",
                                                    "Docs|/fixture/user/docs|/srv/docs"}));
    const TwinSettings out = dialog.Values();
    EXPECT_EQ(PairTexts(out),
              (std::vector<std::string>{"Docs|/fixture/user/docs|/srv/docs",
                                        "No Name|/fixture/user/photos|/srv/photos"}));
    // The volume names are read afresh, each side from its own drive.
    EXPECT_EQ(out.pairs[0].younger.volumeName, "DATA");
    EXPECT_EQ(out.pairs[0].youngerName, "Docs");
    EXPECT_NE(out.pairs[0].elder.volumeName, "DATA");
    EXPECT_EQ(out.intervalHours, 0u);
    EXPECT_EQ(out.keepCount, 5u);
}

// With the feature off, every control listed is greyed. Turning the feature on enables the history
// controls again because the history switch is still on; turning history off then greys its
// folder, count and labels, but not the browse button.
TEST_F(TwinDialogTest, TheSwitchesGreyTheirControls) {
    TwinSettings t = TwinSample();
    t.enabled = false;
    CSyncFolderDlg dialog(fake, t, seams);
    for (const char* id : {"registerButton", "removePairsButton", "browseButton", "useHistoryCheck",
                           "historyFolderEdit", "pairList", "intervalUpDown", "keepCountUpDown",
                           "intervalLabel", "hoursLabel", "keepCountLabel", "timesLabel"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    Click(dialog, "useTwinsCheck");
    for (const char* id :
         {"registerButton", "browseButton", "historyFolderEdit", "keepCountUpDown", "timesLabel"})
        EXPECT_TRUE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    Click(dialog, "useHistoryCheck");
    for (const char* id : {"historyFolderEdit", "keepCountUpDown", "keepCountLabel", "timesLabel"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    EXPECT_TRUE(Find<QWidget>(dialog, "browseButton")->isEnabled()) << "follows the feature only";
}

struct RegisterCase {
    const char* name;
    std::vector<std::string> listed; // stored order: "name|elder|younger"
    std::string typed;               // what the registration dialog returns
    std::vector<std::string> rows;   // the list after, top to bottom
    bool refused = false;            // said: duplicate or unset folder
};

// gtest prints a parameter with this function, so failure messages show only the case name instead
// of the raw bytes of the struct.
void PrintTo(const RegisterCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinRegister : public FolderHome, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(TwinRegister, RegisteringAddsARowOrSaysWhyNot) {
    const RegisterCase& c = GetParam();
    TwinSettings t = TwinSample();
    t.pairs.clear();
    for (const std::string& p : c.listed)
        t.pairs.push_back(FromText(p));
    QString proposed;
    // Replaces the modal registration dialog: it records the name proposed, fills in the typed
    // name and folders, and accepts.
    seams.runDialog = [&](QDialog& d) {
        proposed = Find<QLineEdit>(d, "nameEdit")->text();
        const TwinPairRecord typed = FromText(c.typed);
        Find<QLineEdit>(d, "nameEdit")->setText(FromUtf8(typed.name));
        Find<QLineEdit>(d, "elderFolderEdit")->setText(FromUtf8(typed.elder.folderText));
        Find<QLineEdit>(d, "youngerFolderEdit")->setText(FromUtf8(typed.younger.folderText));
        return int(QDialog::Accepted);
    };
    CSyncFolderDlg dialog(fake, t, seams);
    Click(dialog, "registerButton");
    // The proposed name is "New Name" followed by the number of the new row, padded to two digits:
    // with 2 rows listed it is "New Name03", with 9 rows it is "New Name10".
    EXPECT_EQ(proposed.toStdString(), "New Name" +
                                          std::string(c.listed.size() + 1 < 10 ? "0" : "") +
                                          std::to_string(c.listed.size() + 1));
    EXPECT_EQ(Rows(dialog.list()), c.rows);
    if (c.refused)
        EXPECT_EQ(
            MessageTexts(),
            std::vector<std::string>{"フォルダが重複または未設定で登録できませんでした。 / Error"});
    else
        EXPECT_TRUE(messages.shown.empty());
}

// Across these cases the rows show the stored pairs in reverse, and a new pair goes at the bottom.
// A name already taken gets "(2)" appended, and if that name is taken too it gets "(2)" again;
// names are compared with case. A pair is refused only when both folders match an existing pair on
// the same sides, or when either folder is empty; the listed punctuation is removed from the typed
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwinRegister,
    ::testing::Values(RegisterCase{"a new pair goes at the end",
                                   {"A|/a1|/a2", "B|/b1|/b2"},
                                   "C|/c1|/c2",
                                   {"B|/b1|/b2", "A|/a1|/a2", "C|/c1|/c2"}},
                      RegisterCase{"a name taken gets (2)",
                                   {"Docs|/a1|/a2"},
                                   "Docs|/c1|/c2",
                                   {"Docs|/a1|/a2", "Docs(2)|/c1|/c2"}},
                      RegisterCase{"Docs and Docs(2) listed in this order give Docs(2)(2)",
                                   {"Docs(2)|/b1|/b2", "Docs|/a1|/a2"},
                                   "Docs|/c1|/c2",
                                   {"Docs|/a1|/a2", "Docs(2)|/b1|/b2", "Docs(2)(2)|/c1|/c2"}},
                      RegisterCase{"Docs(2) listed before Docs still gives a name no row has",
                                   {"Docs|/a1|/a2", "Docs(2)|/b1|/b2"},
                                   "Docs|/c1|/c2",
                                   {"Docs(2)|/b1|/b2", "Docs|/a1|/a2", "Docs(2)(2)|/c1|/c2"}},
                      RegisterCase{"names are compared case by case",
                                   {"docs|/a1|/a2"},
                                   "Docs|/c1|/c2",
                                   {"docs|/a1|/a2", "Docs|/c1|/c2"}},
                      RegisterCase{"the same two folders under another name are refused",
                                   {"A|/a1|/a2"},
                                   "Z|/a1|/a2",
                                   {"A|/a1|/a2"},
                                   true},
                      RegisterCase{"the same folders swapped are another pair",
                                   {"A|/a1|/a2"},
                                   "Z|/a2|/a1",
                                   {"A|/a1|/a2", "Z|/a2|/a1"}},
                      RegisterCase{"an empty younger folder is refused", {}, "A|/a1|", {}, true},
                      RegisterCase{"an empty elder folder is refused", {}, "A||/a2", {}, true},
                      RegisterCase{"the typed name is cleaned",
                                   {},
                                   "a:b;c,d*e?f\"g<h>i\\j/k|/a1|/a2",
                                   {"abcdefghijk|/a1|/a2"}}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// A list that already has 100 pairs does not take another one: after an accepted registration the
// count is still 100 and one message is shown.
TEST_F(TwinDialogTest, TheListHoldsAHundredPairs) {
    TwinSettings t = TwinSample();
    t.pairs.clear();
    for (int i = 0; i < 100; ++i)
        t.pairs.push_back(MakePairRecord("P" + std::to_string(i), "/e" + std::to_string(i),
                                         "/y" + std::to_string(i)));
    seams.runDialog = [](QDialog& d) {
        Find<QLineEdit>(d, "elderFolderEdit")->setText("/new1");
        Find<QLineEdit>(d, "youngerFolderEdit")->setText("/new2");
        return int(QDialog::Accepted);
    };
    CSyncFolderDlg dialog(fake, t, seams);
    Click(dialog, "registerButton");
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 100);
    EXPECT_EQ(MessageTexts().size(), 1u);
}

// Among the rows shown (Third, No Name, Docs) rows 1 and 2 are selected. The double-click is
// reported on row 2, but row 1, the first selected row, is the one edited; its texts are passed to
// the dialog and written back exactly as returned.
TEST_F(TwinDialogTest, RemovingAndEditingRows) {
    QStringList given;
    seams.runDialog = [&](QDialog& d) {
        for (const char* id : {"nameEdit", "elderFolderEdit", "youngerFolderEdit"})
            given << Find<QLineEdit>(d, id)->text();
        Find<QLineEdit>(d, "nameEdit")->setText("Renamed");
        Find<QLineEdit>(d, "youngerFolderEdit")->setText("/srv/other");
        return int(QDialog::Accepted);
    };
    TwinSettings t = TwinSample();
    t.pairs.push_back(MakePairRecord("Third", "/x", "/y"));
    CSyncFolderDlg dialog(fake, t, seams);
    // A double-click edits the first selected row and writes the texts back as they are.
    Select(dialog.list(), {1, 2});
    emit dialog.list()->itemDoubleClicked(dialog.list()->topLevelItem(2), 1);
    EXPECT_EQ(given, (QStringList{"No Name", "/fixture/user/photos", "/srv/photos"}));
    EXPECT_EQ(Rows(dialog.list())[1], "Renamed|/fixture/user/photos|/srv/other");
    // Several selected rows go at once.
    Select(dialog.list(), {0, 2});
    Click(dialog, "removePairsButton");
    EXPECT_EQ(PairTexts(dialog.Values()),
              std::vector<std::string>{"Renamed|/fixture/user/photos|/srv/other"});
}

// The picker is not started from the text typed into the edit. Its first start is the stored
// folder and its next start is the last folder chosen; an empty result, as in a cancel, keeps the
// earlier choice.
TEST_F(TwinDialogTest, TheHistoryPickerStartsFromTheStoredOrLastChosenFolder) {
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    Find<QLineEdit>(dialog, "historyFolderEdit")->setText("/typed/not/used");
    chosen = QStringLiteral("/fixture/user/hist2");
    Click(dialog, "browseButton");
    chosen.clear();
    Click(dialog, "browseButton");
    EXPECT_EQ(chooserStarts,
              (std::vector<QString>{"/fixture/user/history", "/fixture/user/hist2"}));
    EXPECT_EQ(dialog.Values().folder, "/fixture/user/hist2") << "a cancel leaves the choice";
}

// Each key is pressed on each of the three widgets in turn; the dialog must stay open with its
// result still 0, so none of these keys closes it through OK or Cancel.
TEST_F(TwinDialogTest, EnterAndEscapeNeitherConfirmNorCancel) {
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    for (const char* name : {"historyFolderEdit", "okButton", "pairList"}) {
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            Press(dialog, Find<QWidget>(dialog, name), key);
            EXPECT_TRUE(dialog.isVisible()) << name << " " << key;
            EXPECT_EQ(dialog.result(), 0);
        }
    }
    dialog.hide();
}

// The tab order here is checked with numeric control ids, starting at 1001; the minimum size must
// be at least 300 by 220 dialog units in the dialog's own font.
TEST_F(TwinDialogTest, TabFollowsTheControlTableAndTheSizeIsAtLeastItsDialogUnits) {
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    const std::vector<int> order{1001, 1018, 1008, 1009, 1028, 1002, 1025, 1010, 1029, 1, 2};
    EXPECT_EQ(TabOrder(dialog, 1001, order.size()), order);
    const QSize units = DialogUnitsToPixels(dialog.font(), 300, 220);
    EXPECT_GE(dialog.minimumWidth(), units.width());
    EXPECT_GE(dialog.minimumHeight(), units.height());
}

TEST_F(TwinDialogTest, NoTextIsClippedAtTheMinimumSize) {
    // The font is chosen for the tray texts before the dialog is built, so its layout is done with
    // that font.
    ChooseJapaneseFont(TrayTexts());
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    ExpectNoTextClipped(dialog);
}

} // namespace
} // namespace orv::ui
