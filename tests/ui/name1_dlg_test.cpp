// The rename dialog of a Mirror source, offscreen: its texts, the name cleaned on the way out,
// the layout.

#include "DialogTestSupport.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/UiFont.h"
#include "ui/mirror/Name1Dlg.h"
#include "ui/tray/TrayTexts.h"

#include <QLineEdit>
#include <QPushButton>

#include <utility>
#include <vector>

namespace orv::ui {
namespace {

TEST(RenameDialogTest, TextsAndCleaning) {
    CName1Dlg rename(QStringLiteral("Old"), QStringLiteral("/fixture/user/docs"));
    EXPECT_EQ(rename.windowTitle(), QStringLiteral("名称変更"));
    EXPECT_FALSE(rename.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(Find<QLabel>(rename, "locationText")->text(), QStringLiteral("/fixture/user/docs"));
    EXPECT_EQ(Find<QLabel>(rename, "forbiddenCharsHint")->text(),
              QStringLiteral("  \\/:,;*?”<>|   　　左の文字は使えません。"));
    EXPECT_EQ(Find<QLabel>(rename, "removedHint")->text(), QStringLiteral("  削除されます。"));
    EXPECT_TRUE(Find<QPushButton>(rename, "okButton")->isDefault());
    EXPECT_EQ(rename.Name(), QStringLiteral("Old"));
    for (const auto& [typed, cleaned] :
         std::vector<std::pair<QString, QString>>{{"a:b;c|d", "abcd"},
                                                  {"\\/:,;*?\"<>|", ""},
                                                  {" spaced  name ", " spaced  name "},
                                                  {"“quoted”", "“quoted”"}}) {
        // setText replaces the previous text, so each Name() reflects only the current input.
        Find<QLineEdit>(rename, "nameEdit")->setText(typed);
        EXPECT_EQ(rename.Name(), cleaned) << typed.toStdString();
    }
}

TEST(RenameDialogTest, TheSizeIsAtLeastItsDialogUnits) {
    CName1Dlg rename(QStringLiteral("n"), QStringLiteral("/p"));
    // The minimum size must cover 216×111 dialog units converted with the dialog's own font.
    const QSize units = DialogUnitsToPixels(rename.font(), 216, 111);
    EXPECT_GE(rename.minimumWidth(), units.width());
    EXPECT_GE(rename.minimumHeight(), units.height());
}

TEST(RenameDialogTest, NoTextIsClippedAtTheMinimumSize) {
    // The Japanese font is chosen before building, so the clipping check measures the glyphs the
    // texts really use.
    ChooseJapaneseFont(TrayTexts());
    CName1Dlg rename(QStringLiteral("Docs"), QStringLiteral("/fixture/user/docs"));
    ExpectNoTextClipped(rename);
}

} // namespace
} // namespace orv::ui
