// The Mirror folder's settings dialog offscreen over a fake platform: values in and out, the
// source list's rules, the enabling rules, the rename dialog it opens, the layout.

#include "FolderDialogsFixture.h"
#include "filesvc/DriveInfo.h"
#include "support/CaseName.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/UiFont.h"
#include "ui/mirror/MirrorFolderDlg.h"
#include "ui/tray/TrayTexts.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

using MirrorDialogTest = FolderHome;

// A removable mount with its disk space and the sample settings fill every control; Values gives
// the settings back in stored order, with the volume name read from the mount.
TEST_F(MirrorDialogTest, ValuesInShowInTheControls) {
    fake.AddFolder("/media/stick");
    fake.AddMount("/media/stick", FakeVolume{.label = "STICK", .driveType = kDriveRemovable});
    // Capacity comes from the first of the three sizes and free space from the third, as the label
    // checks below show.
    fake.SetDiskSpace("/media/stick", DiskSpace{100ull << 30, 40ull << 30, 30ull << 30});
    MirrorSettings m = MirrorSample();
    m.folder = "/media/stick/mirror";
    CMirrorFolderDlg dialog(fake, m, seams);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("移身フォルダの設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "useMirrorCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "useShadowsCheck")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, "mirrorFolderEdit")->text(),
              QStringLiteral("/media/stick/mirror"));
    EXPECT_EQ(Find<QSpinBox>(dialog, "intervalUpDown")->value(), 3);
    EXPECT_EQ(Find<QSpinBox>(dialog, "intervalUpDown")->minimum(), 1);
    EXPECT_EQ(Find<QSpinBox>(dialog, "intervalUpDown")->maximum(), 24);
    EXPECT_EQ(Find<QSpinBox>(dialog, "keepCountUpDown")->value(), 7);
    EXPECT_EQ(Find<QSpinBox>(dialog, "keepCountUpDown")->maximum(), 30);
    EXPECT_TRUE(Find<QLineEdit>(dialog, "intervalField")->isReadOnly());
    EXPECT_EQ(Find<QLabel>(dialog, "volumeNameText")->text(), QStringLiteral("STICK"));
    EXPECT_EQ(Find<QLabel>(dialog, "driveTypeText")->text(),
              QStringLiteral("リムーバブルディスク"));
    // The expected sizes go through FormatSize, so the test does not fix the size format.
    EXPECT_EQ(Find<QLabel>(dialog, "capacityText")->text().toStdString(), FormatSize(100ull << 30));
    EXPECT_EQ(Find<QLabel>(dialog, "freeSpaceText")->text().toStdString(), FormatSize(30ull << 30));
    QTreeWidget* list = dialog.list();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("名 称"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("元のフォルダ"));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(list->header()->sectionsClickable());
    // The list shows the sources in the reverse of their stored order.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"No Name|/fixture/user/photos",
                                                    "Docs|/fixture/user/docs"}));
    const MirrorSettings out = dialog.Values();
    EXPECT_EQ(out.sources,
              (Sources{{"Docs", "/fixture/user/docs"}, {"No Name", "/fixture/user/photos"}}))
        << "stored order kept; the empty name comes back as shown";
    EXPECT_EQ(out.volumeName, "STICK");
    EXPECT_EQ(out.intervalHours, 3u);
    EXPECT_EQ(out.keepCount, 7u);
}

// useMirrorCheck off greys everything but itself, the standard button, OK and Cancel;
// useShadowsCheck then greys only the keep-count controls, and Values reports both switches.
TEST_F(MirrorDialogTest, TheSwitchesGreyTheirControls) {
    MirrorSettings m = MirrorSample();
    m.enabled = false;
    CMirrorFolderDlg dialog(fake, m, seams);
    for (const char* id :
         {"browseButton", "addSourceButton", "removeSourcesButton", "useShadowsCheck",
          "mirrorFolderEdit", "sourceList", "intervalUpDown", "keepCountUpDown", "keepCountLabel",
          "timesLabel", "volumeNameLabel", "mirrorFolderLabel"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    for (const char* id : {"standardSourcesButton", "okButton", "cancelButton", "useMirrorCheck"})
        EXPECT_TRUE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    Click(dialog, "useMirrorCheck");
    EXPECT_TRUE(Find<QWidget>(dialog, "sourceList")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(dialog, "keepCountUpDown")->isEnabled()) << "shadow copies are on";
    Click(dialog, "useShadowsCheck");
    for (const char* id : {"keepCountUpDown", "keepCountLabel", "timesLabel"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    EXPECT_TRUE(Find<QWidget>(dialog, "intervalUpDown")->isEnabled());
    const MirrorSettings out = dialog.Values();
    EXPECT_TRUE(out.enabled);
    EXPECT_FALSE(out.shadowOn);
}

// One edit of the sample's sources and what should follow: the stored sources, the message texts
// shown and how many questions were asked.
struct MirrorEditCase {
    const char* name;
    // Acts on the dialog; the fixture for the chooser, the answer and the folders.
    std::function<void(FolderHome&, CMirrorFolderDlg&)> edit;
    Sources stored = {}; // the sources out, in stored order
    // Each message in the form MessageTexts gives: its text, a slash and its icon.
    std::vector<std::string> messages = {};
    std::size_t questions = 0;
};

void PrintTo(const MirrorEditCase& c, std::ostream* os) {
    *os << c.name;
}

// The folder fixture with a case parameter, so each case gets its own fake and chooser.
class MirrorEdit : public FolderHome, public ::testing::WithParamInterface<MirrorEditCase> {};

const std::string kParentRegisteredMessage =
    "親フォルダが登録されているのでこのフォルダは登録しません。 / Error";
const std::string kListFullMessage = "最大登録数に達して登録できません。 / Error";

// Each case starts from MirrorSample, which stores Docs and then the unnamed photos folder.
TEST_P(MirrorEdit, EditsGiveTheSourcesOut) {
    const MirrorEditCase& c = GetParam();
    CMirrorFolderDlg dialog(fake, MirrorSample(), seams);
    c.edit(*this, dialog);
    EXPECT_EQ(dialog.Values().sources, c.stored);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(asked.size(), c.questions);
}

// Sets the folder the chooser returns, then presses add; an empty path stands for a cancelled
// choice.
void AddChosen(FolderHome& home, CMirrorFolderDlg& dialog, const char* path) {
    home.chosen = QString::fromUtf8(path);
    Click(dialog, "addSourceButton");
}

// A source added from the chooser is named after its last path part. A folder already registered
// is refused with its registered name, one below a registered folder with the parent message, and
// a parent of registered folders asks once and, if confirmed, replaces them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorEdit,
    ::testing::Values(
        MirrorEditCase{
            "an added folder goes at the end of the list and first in stored order",
            [](FolderHome& h, CMirrorFolderDlg& d) { AddChosen(h, d, "/fixture/user/music"); },
            {{"music", "/fixture/user/music"},
             {"Docs", "/fixture/user/docs"},
             {"No Name", "/fixture/user/photos"}}},
        MirrorEditCase{"a cancelled choice adds nothing",
                       [](FolderHome& h, CMirrorFolderDlg& d) { AddChosen(h, d, ""); },
                       {{"Docs", "/fixture/user/docs"}, {"No Name", "/fixture/user/photos"}}},
        MirrorEditCase{"the selected rows are removed",
                       [](FolderHome&, CMirrorFolderDlg& d) {
                           // Row 0 is the photos folder, shown first, so Docs is left.
                           Select(d.list(), {0});
                           Click(d, "removeSourcesButton");
                       },
                       {{"Docs", "/fixture/user/docs"}}},
        MirrorEditCase{"a registered folder or one below it is refused",
                       [](FolderHome& h, CMirrorFolderDlg& d) {
                           AddChosen(h, d, "/fixture/user/docs");
                           AddChosen(h, d, "/fixture/user/docs/letters");
                       },
                       {{"Docs", "/fixture/user/docs"}, {"No Name", "/fixture/user/photos"}},
                       {"「/fixture/user/docs」はすでに「Docs」として登録されています。 / Error",
                        kParentRegisteredMessage}},
        MirrorEditCase{"a parent of registered folders replaces them when confirmed",
                       [](FolderHome& h, CMirrorFolderDlg& d) {
                           // AddSourceEntry adds straight to the list, without the chooser, to set
                           // up registered children.
                           d.AddSourceEntry("a", "/fixture/user/projects/a");
                           d.AddSourceEntry("b", "/fixture/user/projects/b");
                           AddChosen(h, d, "/fixture/user/projects");
                       },
                       {{"projects", "/fixture/user/projects"},
                        {"Docs", "/fixture/user/docs"},
                        {"No Name", "/fixture/user/photos"}},
                       {},
                       1},
        MirrorEditCase{"a parent of registered folders declined changes nothing",
                       [](FolderHome& h, CMirrorFolderDlg& d) {
                           d.AddSourceEntry("a", "/fixture/user/projects/a");
                           h.answer = false;
                           AddChosen(h, d, "/fixture/user/projects");
                       },
                       {{"a", "/fixture/user/projects/a"},
                        {"Docs", "/fixture/user/docs"},
                        {"No Name", "/fixture/user/photos"}},
                       {},
                       1},
        MirrorEditCase{"a name that only starts like a registered folder is no child",
                       [](FolderHome&, CMirrorFolderDlg& d) {
                           // docs2 begins like docs but is not below it, so it is added with no
                           // message.
                           d.AddSourceEntry("docs2", "/fixture/user/docs2");
                       },
                       {{"docs2", "/fixture/user/docs2"},
                        {"Docs", "/fixture/user/docs"},
                        {"No Name", "/fixture/user/photos"}}}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// Rename edits the first selected row whichever row is double-clicked, and takes semicolons, bars
// and straight double quotes out of the name while keeping the curly quote; a rejected rename
// changes nothing.
TEST_F(MirrorDialogTest, RenameOpensTheFirstSelectedRowAndCleansTheName) {
    QString shownName, shownLocation;
    seams.runDialog = [&](QDialog& dialog) {
        shownName = Find<QLineEdit>(dialog, "nameEdit")->text();
        shownLocation = Find<QLabel>(dialog, "locationText")->text();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("名称変更"));
        Find<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("My;Pho|tos”\""));
        return int(QDialog::Accepted);
    };
    CMirrorFolderDlg dialog(fake, MirrorSample(), seams);
    // Rows 0 and 1 are selected and row 1 double-clicked, yet the dialog shows row 0.
    Select(dialog.list(), {0, 1});
    emit dialog.list()->itemDoubleClicked(dialog.list()->topLevelItem(1), 0);
    EXPECT_EQ(shownName, QStringLiteral("No Name"));
    EXPECT_EQ(shownLocation, QStringLiteral("/fixture/user/photos"));
    EXPECT_EQ(dialog.Values().sources,
              (Sources{{"Docs", "/fixture/user/docs"}, {"MyPhotos”", "/fixture/user/photos"}}));

    seams.runDialog = [](QDialog& d) {
        Find<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("Other"));
        return int(QDialog::Rejected);
    };
    CMirrorFolderDlg second(fake, MirrorSample(), seams);
    Select(second.list(), {1});
    // Rejected, so the typed name is dropped.
    emit second.list()->itemDoubleClicked(second.list()->topLevelItem(1), 0);
    EXPECT_EQ(second.Values().sources,
              (Sources{{"Docs", "/fixture/user/docs"}, {"No Name", "/fixture/user/photos"}}));
}

TEST_F(MirrorDialogTest, StandardAddsTheAvailableUserFoldersInOrder) {
    // Desktop and Downloads in Japanese, Music disabled (the home folder itself), Pictures
    // configured but missing, Videos not set; Contacts and Links exist under the profile.
    fake.AddFolder("/fixture/user/デスクトップ");
    fake.SetSpecialFolder(SpecialFolder::Desktop, "/fixture/user/デスクトップ");
    fake.SetSpecialFolder(SpecialFolder::Documents, "/fixture/user/docs");
    fake.SetSpecialFolder(SpecialFolder::Music, "/fixture/user");
    fake.SetSpecialFolder(SpecialFolder::Pictures, "/fixture/user/Pictures");
    fake.AddFolder("/fixture/user/ダウンロード");
    fake.SetSpecialFolder(SpecialFolder::Downloads, "/fixture/user/ダウンロード");
    fake.AddFolder("/fixture/user/Contacts");
    fake.AddFolder("/fixture/user/Links");
    MirrorSettings m = MirrorSample();
    m.sources.clear();
    CMirrorFolderDlg dialog(fake, m, seams);
    // Added in this order: Desktop, Documents, Contacts, Downloads, Links; Music, Pictures and
    // Videos are left out for the reasons above.
    Click(dialog, "standardSourcesButton");
    EXPECT_EQ(Rows(dialog.list()), (std::vector<std::string>{
                                       "ディスクトップ|/fixture/user/デスクトップ",
                                       "ドキュメント|/fixture/user/docs",
                                       "アドレス帳|/fixture/user/Contacts",
                                       "ダウンロード|/fixture/user/ダウンロード",
                                       "リンク|/fixture/user/Links",
                                   }));
    EXPECT_TRUE(messages.shown.empty());
    // A second press: each folder added the first time is refused once as the folder it is,
    // nothing more is added.
    Click(dialog, "standardSourcesButton");
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 5);
    // One refusal per listed folder; the second is for Documents, named as registered.
    const std::vector<std::string> refused = MessageTexts();
    ASSERT_EQ(refused.size(), 5u);
    EXPECT_EQ(refused[1],
              "「/fixture/user/docs」はすでに「ドキュメント」として登録されています。 / Error");
}

// 98 sources plus two from the standard button fill the list to 100; the standard button stops
// there without a message, and add refuses before any chooser opens.
TEST_F(MirrorDialogTest, TheListHoldsAHundredSources) {
    fake.AddFolder("/fixture/user/Contacts");
    // Contacts, Links and Searches exist, three folders the standard button can offer.
    fake.AddFolder("/fixture/user/Links");
    fake.AddFolder("/fixture/user/Searches");
    MirrorSettings m = MirrorSample();
    m.sources.clear();
    for (int i = 0; i < 98; ++i)
        m.sources.push_back({"s", "/srv/s" + std::to_string(i)});
    CMirrorFolderDlg dialog(fake, m, seams);
    // "標準" fills the list silently: two of the three available folders go in.
    Click(dialog, "standardSourcesButton");
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 100);
    EXPECT_EQ(Rows(dialog.list())[99], "リンク|/fixture/user/Links");
    EXPECT_TRUE(messages.shown.empty());
    // The add button says so before it asks for a folder.
    chosen = QStringLiteral("/fixture/user/music");
    Click(dialog, "addSourceButton");
    EXPECT_TRUE(chooserStarts.empty());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kListFullMessage});
    EXPECT_EQ(dialog.Values().sources.size(), 100u);
}

// Tab moves through the controls in the listed id order starting from 1001, and the minimum size
// is at least 300 by 250 dialog units.
TEST_F(MirrorDialogTest, TabFollowsTheControlTableAndTheSizeIsAtLeastItsDialogUnits) {
    CMirrorFolderDlg dialog(fake, MirrorSample(), seams);
    const std::vector<int> order{1001, 1025, 1008, 1018, 1009, 1010, 1048, 1028, 1002, 1029, 1, 2};
    EXPECT_EQ(TabOrder(dialog, 1001, order.size()), order);
    // Dialog units scale with the font, so the pixel minimum is worked out from the dialog's own
    // font.
    const QSize units = DialogUnitsToPixels(dialog.font(), 300, 250);
    EXPECT_GE(dialog.minimumWidth(), units.width());
    EXPECT_GE(dialog.minimumHeight(), units.height());
}

TEST_F(MirrorDialogTest, NoTextIsClippedAtTheMinimumSize) {
    // The Japanese font is chosen before the dialog is built, so the clipping check measures the
    // texts in that font.
    ChooseJapaneseFont(TrayTexts());
    CMirrorFolderDlg dialog(fake, MirrorSample(), seams);
    ExpectNoTextClipped(dialog);
}

} // namespace
} // namespace orv::ui
