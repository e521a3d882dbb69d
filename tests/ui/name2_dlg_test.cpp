// The registration dialog of a Twin pair, offscreen: its texts, the name cleaned on the way
// out, where its folder pickers start, the keys it swallows, the layout.

#include "FolderDialogsFixture.h"
#include "ui/common/UiFont.h"
#include "ui/tray/TrayTexts.h"
#include "ui/twins/Name2Dlg.h"

#include <QLineEdit>

#include <string>
#include <vector>

namespace orv::ui {
namespace {

using RegistrationDialogTest = FolderHome;

TEST_F(RegistrationDialogTest, TextsAndCleaning) {
    CName2Dlg pair(QStringLiteral("P"), QStringLiteral("/e"), QStringLiteral("/y"));
    EXPECT_EQ(pair.windowTitle(), QStringLiteral("双子の登録"));
    EXPECT_EQ(Find<QLabel>(pair, "forbiddenCharsHint")->text(), QStringLiteral("  \\/:,;*?”<>|  "));
    Find<QLineEdit>(pair, "nameEdit")->setText(QStringLiteral("a:b;c|d”\""));
    // The ASCII quote is removed, but the typographic ” is kept, as in the rename dialog.
    EXPECT_EQ(pair.Name(), QStringLiteral("abcd”"));
    EXPECT_EQ(pair.Elder(), QStringLiteral("/e"));
    EXPECT_EQ(pair.Younger(), QStringLiteral("/y"));
}

// The first elder click starts at /e despite the typed /typed and returns /chosen. The second
// starts at /chosen. With the chooser's answer cleared, the younger picker starts at /y and leaves
// Younger unchanged.
TEST_F(RegistrationDialogTest, PickersStartFromTheGivenFoldersNotTheTypedText) {
    CName2Dlg pair(QStringLiteral("P"), QStringLiteral("/e"), QStringLiteral("/y"), seams);
    Find<QLineEdit>(pair, "elderFolderEdit")->setText("/typed");
    chosen = QStringLiteral("/chosen");
    Click(pair, "elderBrowseButton");
    Click(pair, "elderBrowseButton");
    chosen.clear();
    Click(pair, "youngerBrowseButton");
    EXPECT_EQ(chooserStarts, (std::vector<QString>{"/e", "/chosen", "/y"}));
    EXPECT_EQ(pair.Elder(), QStringLiteral("/chosen"));
    EXPECT_EQ(pair.Younger(), QStringLiteral("/y"));
}

// Return and Escape on the name edit, the folder edit and the OK button must leave the dialog
// open. It is hidden at the end because the presses never close it.
TEST_F(RegistrationDialogTest, EnterAndEscapeNeitherConfirmNorCancel) {
    CName2Dlg pair(QStringLiteral("n"), {}, {}, seams);
    for (const char* name : {"nameEdit", "elderFolderEdit", "okButton"}) {
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            Press(pair, Find<QWidget>(pair, name), key);
            EXPECT_TRUE(pair.isVisible()) << name << " " << key;
        }
    }
    pair.hide();
}

TEST_F(RegistrationDialogTest, TabFollowsTheControlTable) {
    CName2Dlg pair(QStringLiteral("n"), {}, {});
    // Starting at control 1025, Tab must visit these control ids in this order.
    const std::vector<int> order{1025, 1026, 1008, 1027, 1009, 1, 2};
    EXPECT_EQ(TabOrder(pair, 1025, order.size()), order);
}

TEST_F(RegistrationDialogTest, NoTextIsClippedAtTheMinimumSize) {
    ChooseJapaneseFont(TrayTexts());
    CName2Dlg pair(QStringLiteral("New Name01"), {}, {});
    ExpectNoTextClipped(pair);
}

} // namespace
} // namespace orv::ui
