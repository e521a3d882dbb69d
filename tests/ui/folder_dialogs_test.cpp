// The Mirror and Twin settings dialogs, the rename and the pair registration dialogs, and the
// commands around them, offscreen over a fake platform: values in and out, the list rules,
// the enabling rules, what OK and Cancel leave behind.

#include "DialogTestSupport.h"
#include "filesvc/DriveInfo.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"
#include "ui/SettingsCommands.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/UiFont.h"
#include "ui/mirror/MirrorFolderDlg.h"
#include "ui/mirror/Name1Dlg.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"
#include "ui/twins/Name2Dlg.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

using Sources = std::vector<MirrorSource>;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The rows of a list as "col0|col1|..." texts, top to bottom.
std::vector<std::string> Rows(QTreeWidget* list) {
    // The columns are read through columnCount, so one helper serves the two-column mirror list
    // and the three-column twin list.
    std::vector<std::string> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        std::string row;
        for (int c = 0; c < list->columnCount(); ++c)
            row += (c ? "|" : "") + list->topLevelItem(r)->text(c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

// The selection is cleared first, so exactly the given rows end up selected. Indexes count rows as
// shown, from the top, which is the reverse of stored order.
void Select(QTreeWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows)
        list->topLevelItem(r)->setSelected(true);
}

// Sends a key to the focused widget of a shown dialog.
void Press(QDialog& dialog, QWidget* target, int key) {
    // The dialog is shown and the target focused first, and both the press and the release are
    // sent, so whichever of the two the dialog reacts to gets its chance.
    dialog.show();
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The fake home holds six folders. The seams record each question and each chooser start, then
// answer with the answer and chosen fields, which a test can set before acting.
class FolderHome : public ::testing::Test {
public:
    FolderHome() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/fixture/user");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/fixture/user/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/fixture/user/.local/share");
        fake.SetSpecialFolder(SpecialFolder::Autostart, "/fixture/user/.config/autostart");
        fake.SetLogonName("ann");
        for (const char* f :
             {"/fixture/user/docs", "/fixture/user/photos", "/fixture/user/music",
              "/fixture/user/projects", "/fixture/user/projects/a", "/fixture/user/projects/b"})
            fake.AddFolder(f);
        seams.messages = &messages;
        // Each question is stored as "text / caption" and answered with answer; answer stays true
        // unless a case turns it off.
        seams.ask = [this](const QString& text, const QString& caption) {
            asked.push_back(text + " / " + caption);
            return answer;
        };
        // The start folder is recorded for the picker tests, and the title is checked on every
        // call. An empty chosen stands for a cancelled choice.
        seams.chooseFolder = [this](QWidget*, const QString& initial, const QString& title) {
            chooserStarts.push_back(initial);
            EXPECT_EQ(title, QStringLiteral("フォルダの選択"));
            return chosen;
        };
    }

    std::string SettingsFile() {
        return fake.ReadContent(SettingsStore::DefaultFilePath(fake)).value_or("<none>");
    }

    // The "text / caption" form matches k131, k127 and the other expected message strings.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const Shown& s : messages.shown)
            texts.push_back(s.text.toStdString() + " / " + s.caption.toStdString());
        return texts;
    }

    FakePlatform fake;
    Recorder messages;
    DialogSeams seams;
    std::vector<QString> asked;
    std::vector<QString> chooserStarts;
    bool answer = true;
    QString chosen;
};

// The second source has an empty name, which the dialog shows as "No Name" and also returns as "No
// Name" from Values.
MirrorSettings MirrorSample() {
    MirrorSettings m;
    m.enabled = true;
    m.folder = "/fixture/user/mirror";
    m.intervalHours = 3;
    m.shadowOn = true;
    m.keepCount = 7;
    // Stored order: the list shows it reversed.
    m.sources = {{"Docs", "/fixture/user/docs"}, {"", "/fixture/user/photos"}};
    return m;
}

// --- the Mirror dialog ---------------------------------------------------------------------

using MirrorDialogTest = FolderHome;

// The stick is given a label, a removable drive type and three DiskSpace values. c1011 must show
// the first value and c1012 the third, both run through FormatSize.
TEST_F(MirrorDialogTest, ValuesInShowInTheControls) {
    fake.AddFolder("/media/stick");
    fake.AddMount("/media/stick", FakeVolume{.label = "STICK", .driveType = kDriveRemovable});
    fake.SetDiskSpace("/media/stick", DiskSpace{100ull << 30, 40ull << 30, 30ull << 30});
    MirrorSettings m = MirrorSample();
    m.folder = "/media/stick/mirror";
    CMirrorFolderDlg dialog(fake, m, seams);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("移身フォルダの設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1001")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1002")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, "c1025")->text(), QStringLiteral("/media/stick/mirror"));
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1028")->value(), 3);
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1028")->minimum(), 1);
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1028")->maximum(), 24);
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1029")->value(), 7);
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1029")->maximum(), 30);
    EXPECT_TRUE(Find<QLineEdit>(dialog, "c1026")->isReadOnly());
    EXPECT_EQ(Find<QLabel>(dialog, "c1015")->text(), QStringLiteral("STICK"));
    EXPECT_EQ(Find<QLabel>(dialog, "c1016")->text(), QStringLiteral("リムーバブルディスク"));
    EXPECT_EQ(Find<QLabel>(dialog, "c1011")->text().toStdString(), FormatSize(100ull << 30));
    EXPECT_EQ(Find<QLabel>(dialog, "c1012")->text().toStdString(), FormatSize(30ull << 30));
    QTreeWidget* list = dialog.list();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("名 称"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("元のフォルダ"));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(list->header()->sectionsClickable());
    // Rows come in reverse of stored order: photos, stored last, is shown at the top.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"No Name|/fixture/user/photos",
                                                    "Docs|/fixture/user/docs"}));
    // Values goes back to stored order and keeps the "No Name" shown for the empty name.
    // volumeName comes from the label of the mount that holds the folder.
    const MirrorSettings out = dialog.Values();
    EXPECT_EQ(out.sources,
              (Sources{{"Docs", "/fixture/user/docs"}, {"No Name", "/fixture/user/photos"}}))
        << "stored order kept; the empty name comes back as shown";
    EXPECT_EQ(out.volumeName, "STICK");
    EXPECT_EQ(out.intervalHours, 3u);
    EXPECT_EQ(out.keepCount, 7u);
}

// With the feature off, every control listed here is greyed. Only the Standard button, the two
// dialog buttons and the feature switch itself stay usable.
TEST_F(MirrorDialogTest, TheSwitchesGreyTheirControls) {
    MirrorSettings m = MirrorSample();
    m.enabled = false;
    CMirrorFolderDlg dialog(fake, m, seams);
    for (const char* id : {"c1008", "c1009", "c1010", "c1002", "c1025", "c1018", "c1028", "c1029",
                           "c1036", "c1037", "c1038", "c1031"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    for (const char* id : {"c1048", "c1", "c2", "c1001"})
        EXPECT_TRUE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    // Turning the feature on brings back c1029 as well, because shadowOn is true in the sample.
    // Turning shadow off then greys only the shadow group and leaves the interval spin box
    // enabled.
    Click(dialog, "c1001");
    EXPECT_TRUE(Find<QWidget>(dialog, "c1018")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(dialog, "c1029")->isEnabled()) << "shadow copies are on";
    Click(dialog, "c1002");
    for (const char* id : {"c1029", "c1036", "c1037"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    EXPECT_TRUE(Find<QWidget>(dialog, "c1028")->isEnabled());
    const MirrorSettings out = dialog.Values();
    EXPECT_TRUE(out.enabled);
    EXPECT_FALSE(out.shadowOn);
}

// One table row: an edit done on a fresh dialog over MirrorSample, the sources Values must return,
// the messages in the order shown, and how many questions were asked.
struct MirrorEditCase {
    const char* name;
    // Acts on the dialog; the fixture for the chooser, the answer and the folders.
    std::function<void(FolderHome&, CMirrorFolderDlg&)> edit;
    Sources stored = {}; // the sources out, in stored order
    std::vector<std::string> messages = {};
    std::size_t questions = 0;
};

class MirrorEdit : public FolderHome, public ::testing::WithParamInterface<MirrorEditCase> {};

// The recorder's form of the two refusals: already registered (or a parent is registered) for 131,
// the list full for 127, each with the caption "Error".
const std::string k131 = "親フォルダが登録されているのでこのフォルダは登録しません。 / Error";
const std::string k127 = "最大登録数に達して登録できません。 / Error";

// Every case starts from the same two-source sample, so the expected lists always end with Docs
// and then No Name.
TEST_P(MirrorEdit, EditsGiveTheSourcesOut) {
    const MirrorEditCase& c = GetParam();
    CMirrorFolderDlg dialog(fake, MirrorSample(), seams);
    c.edit(*this, dialog);
    EXPECT_EQ(dialog.Values().sources, c.stored);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(asked.size(), c.questions);
}

// Sets the chooser's answer, then presses add. An empty path has the chooser report a cancel.
void AddChosen(FolderHome& home, CMirrorFolderDlg& dialog, const char* path) {
    home.chosen = QString::fromUtf8(path);
    Click(dialog, "c1009");
}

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
                           // Row 0 is photos, stored last, so only Docs remains.
                           Select(d.list(), {0});
                           Click(d, "c1010");
                       },
                       {{"Docs", "/fixture/user/docs"}}},
        MirrorEditCase{"a registered folder or one below it gives 131",
                       [](FolderHome& h, CMirrorFolderDlg& d) {
                           // Both the registered folder and a path below it are refused with one
                           // 131 each. The path below is never added to the fake, and it is still
                           // refused by path.
                           AddChosen(h, d, "/fixture/user/docs");
                           AddChosen(h, d, "/fixture/user/docs/letters");
                       },
                       {{"Docs", "/fixture/user/docs"}, {"No Name", "/fixture/user/photos"}},
                       {k131, k131}},
        MirrorEditCase{"a parent of registered folders replaces them when confirmed",
                       [](FolderHome& h, CMirrorFolderDlg& d) {
                           // AddSourceEntry puts entries straight into the list without the
                           // chooser. Choosing their parent then asks one question, and because
                           // answer is true, a and b are replaced by one "projects" entry, which
                           // goes first in stored order.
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
                           // With the answer false, the question is still asked once, but a stays
                           // and the parent is not added.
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
                           // docs2 starts with the same letters as docs, yet it is accepted, so a
                           // child means a child by whole path parts, not by text prefix.
                           d.AddSourceEntry("docs2", "/fixture/user/docs2");
                       },
                       {{"docs2", "/fixture/user/docs2"},
                        {"Docs", "/fixture/user/docs"},
                        {"No Name", "/fixture/user/photos"}}}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// The rename dialog is opened through seams.runDialog, which reads what it shows, types a name
// holding ";", "|", an ASCII quote and a curly quote, and accepts.
TEST_F(MirrorDialogTest, RenameOpensTheFirstSelectedRowAndCleansTheName) {
    QString shownName, shownLocation;
    seams.runDialog = [&](QDialog& dialog) {
        shownName = Find<QLineEdit>(dialog, "c1025")->text();
        shownLocation = Find<QLabel>(dialog, "c1011")->text();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("名称変更"));
        Find<QLineEdit>(dialog, "c1025")->setText(QStringLiteral("My;Pho|tos”\""));
        return int(QDialog::Accepted);
    };
    CMirrorFolderDlg dialog(fake, MirrorSample(), seams);
    Select(dialog.list(), {0, 1});
    // Item 1 (Docs) is double-clicked, but rows 0 and 1 are selected, so the rename opens row 0
    // (photos): the first selected row, not the clicked one.
    emit dialog.list()->itemDoubleClicked(dialog.list()->topLevelItem(1), 0);
    EXPECT_EQ(shownName, QStringLiteral("No Name"));
    EXPECT_EQ(shownLocation, QStringLiteral("/fixture/user/photos"));
    // The semicolon, the bar and the ASCII quote are gone, and the curly quote stays.
    EXPECT_EQ(dialog.Values().sources,
              (Sources{{"Docs", "/fixture/user/docs"}, {"MyPhotos”", "/fixture/user/photos"}}));

    // A rejected rename leaves the name as it was, even though the edit box was changed.
    seams.runDialog = [](QDialog& d) {
        Find<QLineEdit>(d, "c1025")->setText(QStringLiteral("Other"));
        return int(QDialog::Rejected);
    };
    CMirrorFolderDlg second(fake, MirrorSample(), seams);
    Select(second.list(), {1});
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
    // The expected labels come from fixed texts, not from the folder names: the desktop row's
    // label differs from its folder's name.
    Click(dialog, "c1048");
    EXPECT_EQ(Rows(dialog.list()), (std::vector<std::string>{
                                       "ディスクトップ|/fixture/user/デスクトップ",
                                       "ドキュメント|/fixture/user/docs",
                                       "アドレス帳|/fixture/user/Contacts",
                                       "ダウンロード|/fixture/user/ダウンロード",
                                       "リンク|/fixture/user/Links",
                                   }));
    EXPECT_TRUE(messages.shown.empty());
    // A second press: each folder added the first time says 131 once, nothing more is added.
    Click(dialog, "c1048");
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 5);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>(5, k131));
}

// 98 stored sources leave room for two. Standard offers three folders, so it adds Contacts and
// Links up to the limit of 100 and drops Searches without any message.
TEST_F(MirrorDialogTest, TheListHoldsAHundredSources) {
    fake.AddFolder("/fixture/user/Contacts");
    fake.AddFolder("/fixture/user/Links");
    fake.AddFolder("/fixture/user/Searches");
    MirrorSettings m = MirrorSample();
    m.sources.clear();
    for (int i = 0; i < 98; ++i)
        m.sources.push_back({"s", "/srv/s" + std::to_string(i)});
    CMirrorFolderDlg dialog(fake, m, seams);
    // "標準" fills the list silently: two of the three available folders go in.
    Click(dialog, "c1048");
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 100);
    EXPECT_EQ(Rows(dialog.list())[99], "リンク|/fixture/user/Links");
    EXPECT_TRUE(messages.shown.empty());
    // The add button says so before it asks for a folder.
    chosen = QStringLiteral("/fixture/user/music");
    // At 100 entries the add button shows 127 before the chooser is opened: chooserStarts stays
    // empty.
    Click(dialog, "c1009");
    EXPECT_TRUE(chooserStarts.empty());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{k127});
    EXPECT_EQ(dialog.Values().sources.size(), 100u);
}

// --- the Mirror command --------------------------------------------------------------------

class MirrorCommandTest : public FolderHome {
protected:
    // The store starts with three sources and default general settings. Each test sets during to
    // act inside the dialog; the hook checks that the mirror modal flag is set and the timer is
    // stopped while the dialog is open.
    MirrorCommandTest() {
        SettingsStore store(fake);
        MirrorSettings m = MirrorSample();
        m.sources = {{"Docs", "/fixture/user/docs"},
                     {"Photos", "/fixture/user/photos"},
                     {"Music", "/fixture/user/music"}};
        EXPECT_EQ(store.SaveMirrorSettings(m), 0);
        GeneralSettings g;
        EXPECT_EQ(store.SaveGeneralSettings(g), 0);
        tray = std::make_unique<COrvantaDlg>(fake, messages);
        hooks.runMirror = [this](CMirrorFolderDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalMirrorSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            if (during)
                during(d);
            // A during that accepted leaves the dialog Accepted. Anything else, including an
            // accept that was refused, ends in reject, so the command always gets a final result.
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        // The command shares the fixture's question and chooser seams, so answer and chosen also
        // drive the dialogs the command opens.
        hooks.ask = seams.ask;
        hooks.chooseFolder = seams.chooseFolder;
        Install();
    }

    // The commands are installed on the tray, the settings are loaded and the timer is armed
    // before any Run. The tests can then check that the timer runs again after the dialog closes.
    void Install() {
        DialogCommands commands;
        InstallSettingsCommands(*tray, messages, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        tray->core().Arm(false, false);
    }

    void Run() { tray->RunCommand(kCmdMirrorSettings); }

    SettingsCommandHooks hooks;
    std::unique_ptr<COrvantaDlg> tray;
    std::function<void(CMirrorFolderDlg&)> during;
};

// Removing two rows and retyping the folder, then cancelling, must leave the settings file byte
// for byte as it was and create neither folder.
TEST_F(MirrorCommandTest, CancelChangesNothingAndReArms) {
    const std::string before = SettingsFile();
    during = [](CMirrorFolderDlg& d) {
        Select(d.list(), {0, 1});
        Click(d, "c1010");
        Find<QLineEdit>(d, "c1025")->setText("/fixture/user/elsewhere");
        d.reject();
    };
    Run();
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_FALSE(fake.Exists("/fixture/user/mirror"));
    EXPECT_FALSE(fake.Exists("/fixture/user/elsewhere"));
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
    // The in-memory state keeps all three sources too, not just the file.
    EXPECT_EQ(tray->core().state().mirror.sources.size(), 3u);
}

// Row 0 is Music, the last stored source. OK must create the mirror folder, store the two that
// remain in order, and store the new interval.
TEST_F(MirrorCommandTest, OkMakesTheFolderAndStoresTheListWithoutLeftovers) {
    during = [](CMirrorFolderDlg& d) {
        Select(d.list(), {0});
        Click(d, "c1010"); // the last stored entry (Music) goes
        Find<QSpinBox>(d, "c1028")->setValue(12);
        d.accept();
    };
    Run();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fake.Exists("/fixture/user/mirror"));
    MirrorSettings loaded;
    SettingsStore(fake).LoadMirrorSettings(loaded);
    EXPECT_EQ(loaded.sources,
              (Sources{{"Docs", "/fixture/user/docs"}, {"Photos", "/fixture/user/photos"}}));
    EXPECT_EQ(loaded.intervalHours, 12u);
    // Saving two sources after three must also remove the third source's key, as the search for it
    // shows.
    EXPECT_EQ(SettingsFile().find("フォルダ2"), std::string::npos) << "the old third value";
    // Opening and closing with OK again keeps the stored order.
    during = [](CMirrorFolderDlg& d) { d.accept(); };
    Run();
    MirrorSettings again;
    SettingsStore(fake).LoadMirrorSettings(again);
    EXPECT_EQ(again.sources, loaded.sources);
}

// While the feature is on, an empty folder is refused with one error and the dialog stays open
// with result 0. Once the feature is turned off, the same empty text is accepted and stored.
TEST_F(MirrorCommandTest, TheFolderTextIsOptionalOnlyWhileTheFeatureIsOff) {
    during = [](CMirrorFolderDlg& d) {
        Find<QLineEdit>(d, "c1025")->setText("");
        d.accept(); // refused: the feature is on
        EXPECT_EQ(d.result(), 0);
        Click(d, "c1001");
        d.accept();
    };
    Run();
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("移身フォルダエラー"));
    MirrorSettings loaded;
    SettingsStore(fake).LoadMirrorSettings(loaded);
    EXPECT_FALSE(loaded.enabled);
    EXPECT_EQ(loaded.folder, "");
}

// A folder below a plain file cannot be created. The command shows one error, and the settings
// file stays as it was.
TEST_F(MirrorCommandTest, AFolderThatCannotBeMadeShowsMessage119AndStoresNothing) {
    fake.AddFile("/fixture/user/file", "x");
    const std::string before = SettingsFile();
    during = [](CMirrorFolderDlg& d) {
        Find<QLineEdit>(d, "c1025")->setText("/fixture/user/file/mirror");
        d.accept();
    };
    Run();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"移身フォルダが作れませんでした。 / 移身フォルダエラー"});
    EXPECT_EQ(SettingsFile(), before);
}

// The saved folder records the STICK volume. After the unmount its path lies on another volume, so
// OK asks a question that names STICK.
TEST_F(MirrorCommandTest, AFolderOnAnotherVolumeThanTheRecordedOneIsMadeOnlyWhenConfirmed) {
    // The stored folder was on a stick that is not plugged in: its mount folder is empty.
    fake.AddFolder("/media/stick");
    fake.AddMount("/media/stick", FakeVolume{.label = "STICK"});
    MirrorSettings m = MirrorSample();
    m.folder = "/media/stick/mirror";
    m.volumeName = "STICK";
    SettingsStore(fake).SaveMirrorSettings(m);
    fake.Unmount("/media/stick");
    during = [](CMirrorFolderDlg& d) {
        d.accept();
        if (d.result() != QDialog::Accepted)
            d.reject();
    };
    // Declined: the folder is not created. The second Run confirms, and only then is the folder
    // created.
    answer = false;
    Run();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("STICK"))) << asked[0].toStdString();
    EXPECT_FALSE(fake.Exists("/media/stick/mirror"));
    answer = true;
    Run();
    EXPECT_TRUE(fake.Exists("/media/stick/mirror"));
}

// --- refusals of folders the records or the engines cannot take ------------------------------

struct MirrorRefusalCase {
    // A case: an edit that must be refused on OK, a part of the one message shown, and a text the
    // saved file must not contain.
    const char* name;
    std::function<void(FolderHome&, CMirrorFolderDlg&)> edit;
    std::string message; // a part of the one message shown
    std::string notStored;
};

class MirrorRefusal : public MirrorCommandTest,
                      public ::testing::WithParamInterface<MirrorRefusalCase> {};

// /srv/other/docs exists for the copy-name case. Every case ends with the three stored sources
// unchanged, so a refusal loses nothing that was already stored.
TEST_P(MirrorRefusal, IsSaidByNameAndNothingIsStored) {
    const MirrorRefusalCase& c = GetParam();
    fake.AddFolder("/srv/other/docs");
    during = [&](CMirrorFolderDlg& d) {
        c.edit(*this, d);
        d.accept();
        // A refused OK leaves the dialog open, so it is rejected here to end the command.
        if (d.result() != QDialog::Accepted)
            d.reject();
    };
    Run();
    ASSERT_EQ(messages.shown.size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_NE(messages.shown[0].text.toStdString().find(c.message), std::string::npos)
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(SettingsFile().find(c.notStored), std::string::npos) << SettingsFile();
    MirrorSettings loaded;
    SettingsStore(fake).LoadMirrorSettings(loaded);
    EXPECT_EQ(loaded.sources.size(), 3u) << "no source lost either";
}

// Unlike AddChosen, this also creates the folder in the fake, so the refusal comes from the path
// itself and not from the folder being absent.
void AddFolder(FolderHome& h, CMirrorFolderDlg& d, const char* path) {
    h.fake.AddFolder(path);
    h.chosen = QString::fromUtf8(path);
    Click(d, "c1009");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorRefusal,
    ::testing::Values(
        MirrorRefusalCase{
            "a source path holding a semicolon",
            [](FolderHome& h, CMirrorFolderDlg& d) { AddFolder(h, d, "/fixture/user/a;b"); },
            "「/fixture/user/a;b」には「;」「|」または改行", "a;b"},
        MirrorRefusalCase{
            "a source path holding a bar",
            [](FolderHome& h, CMirrorFolderDlg& d) { AddFolder(h, d, "/fixture/user/a|b"); },
            "または改行", "a|b"},
        MirrorRefusalCase{
            "a source path holding a line break",
            [](FolderHome& h, CMirrorFolderDlg& d) { AddFolder(h, d, "/fixture/user/a\nb"); },
            "または改行", "a\nb"},
        MirrorRefusalCase{"a source inside the Mirror folder",
                          [](FolderHome& h, CMirrorFolderDlg& d) {
                              // The sample's mirror folder is /fixture/user/mirror, so this source
                              // would lie inside it.
                              AddFolder(h, d, "/fixture/user/mirror/inner");
                          },
                          "「/fixture/user/mirror/inner」は移身フォルダ「/fixture/user/mirror」",
                          "inner"},
        MirrorRefusalCase{
            "a source holding the Mirror folder replaces no child",
            [](FolderHome& h, CMirrorFolderDlg& d) { AddFolder(h, d, "/fixture/user"); },
            "移身フォルダ「/fixture/user/mirror」を含む", "ann;/home/ann"},
        MirrorRefusalCase{
            "a source whose copy folder name another source has",
            [](FolderHome& h, CMirrorFolderDlg& d) { AddFolder(h, d, "/srv/other/docs"); },
            "移身のフォルダ名「docs」は登録されている「Docs（/fixture/user/docs）」", "/srv/other"},
        MirrorRefusalCase{"a Mirror folder moved into a source",
                          [](FolderHome&, CMirrorFolderDlg& d) {
                              // The same check is made from the other side: moving the mirror
                              // folder into a registered source is refused as well.
                              Find<QLineEdit>(d, "c1025")->setText("/fixture/user/docs/mirror");
                          },
                          "「/fixture/user/docs」は移身フォルダ「/fixture/user/docs/mirror」を含む",
                          "docs/mirror"}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// --- the Twin dialog -----------------------------------------------------------------------

TwinSettings TwinSample() {
    // An interval of 0 hours is the manual-only setting the c1031 label describes. The second
    // pair's empty name is shown as "No Name".
    TwinSettings t;
    t.enabled = true;
    t.intervalHours = 0;
    t.historyOn = true;
    t.keepCount = 5;
    t.folder = "/fixture/user/history";
    // Stored order: the list shows it reversed.
    t.pairs = {MakePairRecord("Docs", "/fixture/user/docs", "/srv/docs"),
               MakePairRecord("", "/fixture/user/photos", "/srv/photos")};
    return t;
}

std::vector<std::string> PairTexts(const TwinSettings& t) {
    std::vector<std::string> texts;
    for (const TwinPairRecord& p : t.pairs)
        texts.push_back(p.name + "|" + p.elder.folderText + "|" + p.younger.folderText);
    return texts;
}

using TwinDialogTest = FolderHome;

// /srv is mounted as DATA, so each younger folder's volume name reads DATA. The elders lie under
// /fixture and do not.
TEST_F(TwinDialogTest, ValuesInShowInTheControlsAndComeBackInStoredOrder) {
    fake.AddFolder("/srv");
    fake.AddMount("/srv", FakeVolume{.label = "DATA"});
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("双子のフォルダ設定"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1001")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "c1002")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, "c1025")->text(), QStringLiteral("/fixture/user/history"));
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1028")->value(), 0);
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1028")->maximum(), 24);
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1029")->value(), 5);
    EXPECT_EQ(Find<QSpinBox>(dialog, "c1029")->minimum(), 1);
    EXPECT_EQ(Find<QLabel>(dialog, "c1031")->text(),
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

// With the feature off, every control listed here is greyed. Turning it on enables the listed
// ones, and turning history off greys only the history group.
TEST_F(TwinDialogTest, TheSwitchesGreyTheirControls) {
    TwinSettings t = TwinSample();
    t.enabled = false;
    CSyncFolderDlg dialog(fake, t, seams);
    for (const char* id : {"c1008", "c1009", "c1010", "c1002", "c1025", "c1018", "c1028", "c1029",
                           "c1030", "c1031", "c1032", "c1033"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    Click(dialog, "c1001");
    for (const char* id : {"c1008", "c1010", "c1025", "c1029", "c1033"})
        EXPECT_TRUE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    Click(dialog, "c1002");
    for (const char* id : {"c1025", "c1029", "c1032", "c1033"})
        EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled()) << id;
    EXPECT_TRUE(Find<QWidget>(dialog, "c1010")->isEnabled()) << "follows the feature only";
}

// A case: the pairs stored before, what the nested registration dialog returns, the rows shown
// afterwards, and whether message 130 is expected.
struct RegisterCase {
    const char* name;
    std::vector<std::string> listed; // stored order: "name|elder|younger"
    std::string typed;               // what the registration dialog returns
    std::vector<std::string> rows;   // the list after, top to bottom
    bool refused = false;            // message 130
};

class TwinRegister : public FolderHome, public ::testing::WithParamInterface<RegisterCase> {};

// Splits at the first two bars. "Docs|/a1|/a2" gives a=4 and b=8, so the parts are "Docs", "/a1"
// and "/a2". "A||/a2" gives an empty elder.
TwinPairRecord FromText(const std::string& text) {
    const auto a = text.find('|');
    const auto b = text.find('|', a + 1);
    return MakePairRecord(text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1));
}

TEST_P(TwinRegister, RegisteringAddsARowOrSays130) {
    const RegisterCase& c = GetParam();
    TwinSettings t = TwinSample();
    t.pairs.clear();
    for (const std::string& p : c.listed)
        t.pairs.push_back(FromText(p));
    QString proposed;
    seams.runDialog = [&](QDialog& d) {
        proposed = Find<QLineEdit>(d, "c1025")->text();
        const TwinPairRecord typed = FromText(c.typed);
        Find<QLineEdit>(d, "c1025")->setText(Q(typed.name));
        Find<QLineEdit>(d, "c1026")->setText(Q(typed.elder.folderText));
        Find<QLineEdit>(d, "c1027")->setText(Q(typed.younger.folderText));
        return int(QDialog::Accepted);
    };
    CSyncFolderDlg dialog(fake, t, seams);
    Click(dialog, "c1008");
    // The proposed name is "New Name" plus the count of pairs plus one, padded to two digits: two
    // pairs listed give "New Name03", and nine give "New Name10".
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

// The cases show that a taken name gets "(2)" added, and again onto an already suffixed name,
// until no row has it. Names are compared with case; an identical elder and younger pair is
// refused, a swapped pair is not; empty sides are refused; and the name is cleaned of the listed
// characters.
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

// With 100 pairs the new registration is refused with one message, and the list stays at 100.
TEST_F(TwinDialogTest, TheListHoldsAHundredPairs) {
    TwinSettings t = TwinSample();
    t.pairs.clear();
    for (int i = 0; i < 100; ++i)
        t.pairs.push_back(MakePairRecord("P" + std::to_string(i), "/e" + std::to_string(i),
                                         "/y" + std::to_string(i)));
    seams.runDialog = [](QDialog& d) {
        Find<QLineEdit>(d, "c1026")->setText("/new1");
        Find<QLineEdit>(d, "c1027")->setText("/new2");
        return int(QDialog::Accepted);
    };
    CSyncFolderDlg dialog(fake, t, seams);
    Click(dialog, "c1008");
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 100);
    EXPECT_EQ(MessageTexts().size(), 1u);
}

// The edit dialog is given the three texts of the row being edited; this renames it and changes
// its younger folder.
TEST_F(TwinDialogTest, RemovingAndEditingRows) {
    QStringList given;
    seams.runDialog = [&](QDialog& d) {
        for (const char* id : {"c1025", "c1026", "c1027"})
            given << Find<QLineEdit>(d, id)->text();
        Find<QLineEdit>(d, "c1025")->setText("Renamed");
        Find<QLineEdit>(d, "c1027")->setText("/srv/other");
        return int(QDialog::Accepted);
    };
    TwinSettings t = TwinSample();
    t.pairs.push_back(MakePairRecord("Third", "/x", "/y"));
    CSyncFolderDlg dialog(fake, t, seams);
    // A double-click edits the first selected row and writes the texts back as they are.
    Select(dialog.list(), {1, 2});
    // Rows 1 and 2 are selected and row 2 is double-clicked, but row 1 (photos) is edited: the
    // first selected row.
    emit dialog.list()->itemDoubleClicked(dialog.list()->topLevelItem(2), 1);
    EXPECT_EQ(given, (QStringList{"No Name", "/fixture/user/photos", "/srv/photos"}));
    EXPECT_EQ(Rows(dialog.list())[1], "Renamed|/fixture/user/photos|/srv/other");
    // Several selected rows go at once.
    Select(dialog.list(), {0, 2});
    Click(dialog, "c1009");
    EXPECT_EQ(PairTexts(dialog.Values()),
              std::vector<std::string>{"Renamed|/fixture/user/photos|/srv/other"});
}

// The picker starts from the stored folder, not the typed text. The next press starts from the
// last chosen folder, and an empty chosen (a cancel) keeps that choice.
TEST_F(TwinDialogTest, TheHistoryPickerStartsFromTheStoredOrLastChosenFolder) {
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    Find<QLineEdit>(dialog, "c1025")->setText("/typed/not/used");
    chosen = QStringLiteral("/fixture/user/hist2");
    Click(dialog, "c1010");
    chosen.clear();
    Click(dialog, "c1010");
    EXPECT_EQ(chooserStarts,
              (std::vector<QString>{"/fixture/user/history", "/fixture/user/hist2"}));
    EXPECT_EQ(dialog.Values().folder, "/fixture/user/hist2") << "a cancel leaves the choice";
}

// Every key is sent to each of three controls, and the dialog must stay shown with result 0 after
// each. The registration dialog is checked the same way for Return and Escape.
TEST_F(TwinDialogTest, EnterAndEscapeNeitherConfirmNorCancel) {
    CSyncFolderDlg dialog(fake, TwinSample(), seams);
    for (const char* id : {"c1025", "c1", "c1018"}) {
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            Press(dialog, Find<QWidget>(dialog, id), key);
            EXPECT_TRUE(dialog.isVisible()) << id << " " << key;
            EXPECT_EQ(dialog.result(), 0);
        }
    }
    dialog.hide();
    CName2Dlg pair(QStringLiteral("n"), {}, {}, seams);
    for (const char* id : {"c1025", "c1026", "c1"}) {
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            Press(pair, Find<QWidget>(pair, id), key);
            EXPECT_TRUE(pair.isVisible()) << id << " " << key;
        }
    }
    pair.hide();
}

// --- the rename and registration dialogs ---------------------------------------------------

TEST(NameDialogTest, TextsAndCleaning) {
    // Name() cleans the text as it is read. It removes backslash, slash, colon, comma, semicolon,
    // star, question mark, ASCII quote, less-than, greater-than and bar, and it keeps spaces and
    // curly quotes.
    CName1Dlg rename(QStringLiteral("Old"), QStringLiteral("/fixture/user/docs"));
    EXPECT_EQ(rename.windowTitle(), QStringLiteral("名称変更"));
    EXPECT_FALSE(rename.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(Find<QLabel>(rename, "hint1")->text(),
              QStringLiteral("  \\/:,;*?”<>|   　　左の文字は使えません。"));
    EXPECT_EQ(Find<QLabel>(rename, "hint2")->text(), QStringLiteral("  削除されます。"));
    EXPECT_TRUE(Find<QPushButton>(rename, "c1")->isDefault());
    EXPECT_EQ(rename.Name(), QStringLiteral("Old"));
    for (const auto& [typed, cleaned] :
         std::vector<std::pair<QString, QString>>{{"a:b;c|d", "abcd"},
                                                  {"\\/:,;*?\"<>|", ""},
                                                  {" spaced  name ", " spaced  name "},
                                                  {"“quoted”", "“quoted”"}}) {
        Find<QLineEdit>(rename, "c1025")->setText(typed);
        EXPECT_EQ(rename.Name(), cleaned) << typed.toStdString();
    }

    CName2Dlg pair(QStringLiteral("P"), QStringLiteral("/e"), QStringLiteral("/y"));
    EXPECT_EQ(pair.windowTitle(), QStringLiteral("双子の登録"));
    EXPECT_EQ(Find<QLabel>(pair, "hint1")->text(), QStringLiteral("  \\/:,;*?”<>|  "));
    Find<QLineEdit>(pair, "c1025")->setText(QStringLiteral("a:b;c|d”\""));
    // The registration dialog cleans the same way: the ASCII quote goes and the curly one stays.
    EXPECT_EQ(pair.Name(), QStringLiteral("abcd”"));
    EXPECT_EQ(pair.Elder(), QStringLiteral("/e"));
    EXPECT_EQ(pair.Younger(), QStringLiteral("/y"));
}

// The elder picker starts from the given "/e", not the typed "/typed". Its second press starts
// from the last choice, and the younger picker, cancelled, keeps "/y".
TEST_F(TwinDialogTest, RegistrationPickersStartFromTheGivenFoldersNotTheTypedText) {
    CName2Dlg pair(QStringLiteral("P"), QStringLiteral("/e"), QStringLiteral("/y"), seams);
    Find<QLineEdit>(pair, "c1026")->setText("/typed");
    chosen = QStringLiteral("/chosen");
    Click(pair, "c1008");
    Click(pair, "c1008");
    chosen.clear();
    Click(pair, "c1009");
    EXPECT_EQ(chooserStarts, (std::vector<QString>{"/e", "/chosen", "/y"}));
    EXPECT_EQ(pair.Elder(), QStringLiteral("/chosen"));
    EXPECT_EQ(pair.Younger(), QStringLiteral("/y"));
}

// --- the Twin command ----------------------------------------------------------------------

class TwinCommandTest : public FolderHome {
protected:
    // The store starts with three pairs, "Third" stored last. A test sets nested for the
    // registration dialog; without one, the nested dialog returns 0, which is not Accepted.
    TwinCommandTest() {
        SettingsStore store(fake);
        TwinSettings t = TwinSample();
        t.pairs.push_back(MakePairRecord("Third", "/fixture/user/projects/a", "/srv/a"));
        EXPECT_EQ(store.SaveTwinSettings(t), 0);
        GeneralSettings g;
        EXPECT_EQ(store.SaveGeneralSettings(g), 0);
        tray = std::make_unique<COrvantaDlg>(fake, messages);
        SettingsCommandHooks hooks;
        hooks.runTwins = [this](CSyncFolderDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalTwinSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            if (during)
                during(d);
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        hooks.runNested = [this](QDialog& d) { return nested ? nested(d) : 0; };
        DialogCommands commands;
        InstallSettingsCommands(*tray, messages, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        tray->core().Arm(false, false);
    }

    void Run() { tray->RunCommand(kCmdTwinSettings); }

    std::unique_ptr<COrvantaDlg> tray;
    std::function<void(CSyncFolderDlg&)> during;
    std::function<int(QDialog&)> nested;
};

// Adding a pair, removing a row and turning the feature off, then cancelling, must leave the file
// unchanged, clear the modal flag and arm the timer again.
TEST_F(TwinCommandTest, CancelChangesNothingAndReArms) {
    const std::string before = SettingsFile();
    nested = [](QDialog& d) {
        Find<QLineEdit>(d, "c1026")->setText("/n1");
        Find<QLineEdit>(d, "c1027")->setText("/n2");
        return int(QDialog::Accepted);
    };
    during = [](CSyncFolderDlg& d) {
        Click(d, "c1008");
        Select(d.list(), {0});
        Click(d, "c1009");
        Click(d, "c1001");
        d.reject();
    };
    Run();
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
}

TEST_F(TwinCommandTest, OkStoresThePairsInStoredOrderWithoutLeftovers) {
    fake.AddFolder("/srv");
    fake.AddMount("/srv", FakeVolume{.label = "DATA"});
    during = [](CSyncFolderDlg& d) {
        // Row 0 is Third, stored last. After OK only Docs and No Name are stored, and DATA is read
        // for the younger volume.
        Select(d.list(), {0}); // "Third", stored last
        Click(d, "c1009");
        Find<QSpinBox>(d, "c1028")->setValue(2);
        d.accept();
    };
    Run();
    EXPECT_TRUE(messages.shown.empty());
    TwinSettings loaded;
    SettingsStore(fake).LoadTwinSettings(loaded);
    EXPECT_EQ(PairTexts(loaded),
              (std::vector<std::string>{"Docs|/fixture/user/docs|/srv/docs",
                                        "No Name|/fixture/user/photos|/srv/photos"}));
    EXPECT_EQ(loaded.pairs[0].younger.volumeName, "DATA");
    EXPECT_EQ(loaded.intervalHours, 2u);
    const std::string file = SettingsFile();
    // The file must contain neither of the two searched texts after the save that drops the third
    // pair.
    EXPECT_EQ(file.find("データ102"), std::string::npos) << file;
    EXPECT_EQ(file.find("データ202"), std::string::npos) << file;
    // Again with OK and no change: the same order.
    during = [](CSyncFolderDlg& d) { d.accept(); };
    Run();
    TwinSettings again;
    SettingsStore(fake).LoadTwinSettings(again);
    EXPECT_EQ(PairTexts(again), PairTexts(loaded));
}

// An empty folder and then a relative one are each refused with their own message while history is
// on. With history off, the empty folder is accepted and stored.
TEST_F(TwinCommandTest, AHistoryFolderIsNeededOnlyWhileHistoryIsOn) {
    during = [](CSyncFolderDlg& d) {
        Find<QLineEdit>(d, "c1025")->setText("");
        d.accept(); // refused: the history is on
        EXPECT_EQ(d.result(), 0);
        Find<QLineEdit>(d, "c1025")->setText("relative/history");
        d.accept();
        EXPECT_EQ(d.result(), 0);
        Click(d, "c1002");
        Find<QLineEdit>(d, "c1025")->setText("");
        d.accept();
    };
    Run();
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{
                  "弟のフォルダを指定してください。 / Error",
                  "弟のフォルダは「/」で始まるフォルダの場所で指定してください。 / Error"}));
    TwinSettings loaded;
    SettingsStore(fake).LoadTwinSettings(loaded);
    EXPECT_FALSE(loaded.historyOn);
    EXPECT_EQ(loaded.folder, "");
}

// A case: what the nested dialog returns, whether row 0 is edited or a pair is added, and a part
// of the expected message, which is empty when the change must be accepted.
struct TwinRefusalCase {
    const char* name;
    std::string typed;   // "name|elder|younger" the registration dialog returns
    bool edit = false;   // by a double-click on the first row instead of "新規登録..."
    std::string message; // a part of the one message shown, empty: accepted
};

class TwinRefusal : public TwinCommandTest,
                    public ::testing::WithParamInterface<TwinRefusalCase> {};

TEST_P(TwinRefusal, IsSaidByNameAndNothingIsStored) {
    const TwinRefusalCase& c = GetParam();
    // The Mirror folder is on, the Forgets folder too; a pair lists the younger /srv/docs.
    SettingsStore store(fake);
    MirrorSettings m = MirrorSample();
    EXPECT_EQ(store.SaveMirrorSettings(m), 0);
    ForgetsSettings f;
    f.enabled = true;
    f.folder = "/fixture/user/forgets";
    EXPECT_EQ(store.SaveForgetsSettings(f), 0);
    const std::string before = SettingsFile();
    nested = [&](QDialog& d) {
        const TwinPairRecord typed = FromText(c.typed);
        Find<QLineEdit>(d, "c1025")->setText(Q(typed.name));
        Find<QLineEdit>(d, "c1026")->setText(Q(typed.elder.folderText));
        Find<QLineEdit>(d, "c1027")->setText(Q(typed.younger.folderText));
        return int(QDialog::Accepted);
    };
    during = [&](CSyncFolderDlg& d) {
        // Row 0 is Third, so the edit cases change Third, and the name Docs and the Docs folders
        // belong to another row.
        if (c.edit) {
            Select(d.list(), {0});
            emit d.list()->itemDoubleClicked(d.list()->topLevelItem(0), 0);
        } else {
            Click(d, "c1008");
        }
        d.accept();
    };
    Run();
    // An accepted change shows no message and must change the file.
    if (c.message.empty()) {
        EXPECT_TRUE(messages.shown.empty()) << ::testing::PrintToString(MessageTexts());
        EXPECT_NE(SettingsFile(), before);
        return;
    }
    ASSERT_EQ(messages.shown.size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_NE(messages.shown[0].text.toStdString().find(c.message), std::string::npos)
        << messages.shown[0].text.toStdString();
    TwinSettings loaded;
    SettingsStore(fake).LoadTwinSettings(loaded);
    // On a refusal the three stored pairs come back unchanged, in their stored order.
    EXPECT_EQ(PairTexts(loaded),
              (std::vector<std::string>{"Docs|/fixture/user/docs|/srv/docs",
                                        "No Name|/fixture/user/photos|/srv/photos",
                                        "Third|/fixture/user/projects/a|/srv/a"}));
}

// The equal-folders case shows that a trailing slash is ignored, and the last edit case shows that
// a row is never compared with itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwinRefusal,
    ::testing::Values(
        TwinRefusalCase{"an elder folder holding a semicolon", "P|/srv/a;b|/srv/c", false,
                        "姉のフォルダ「/srv/a;b」には「;」「|」または改行"},
        TwinRefusalCase{"a younger folder holding a line break", "P|/srv/a|/srv/b\nc", false,
                        "妹のフォルダ「/srv/b\nc」には"},
        TwinRefusalCase{"equal folders", "P|/srv/same|/srv/same/", false,
                        "同じフォルダ「/srv/same」"},
        TwinRefusalCase{"nested folders", "P|/srv/outer|/srv/outer/inner", false,
                        "もう一方のフォルダ「/srv/outer」の中"},
        TwinRefusalCase{"a pair inside the Mirror folder", "P|/fixture/user/mirror/p|/srv/p", false,
                        "移身フォルダ「/fixture/user/mirror」の中"},
        TwinRefusalCase{"a pair inside the Forgets folder", "P|/srv/p|/fixture/user/forgets/p",
                        false, "忘却フォルダ「/fixture/user/forgets」の中"},
        TwinRefusalCase{"a relative folder", "P|srv/p|/srv/q", false, "「/」で始まる"},
        TwinRefusalCase{"an edit to the name of another pair", "Docs|/x1|/x2", true,
                        "名称「Docs」は"},
        TwinRefusalCase{"an edit to the folders of another pair", "Z|/fixture/user/docs|/srv/docs",
                        true, "同じフォルダの組が「Docs"},
        TwinRefusalCase{"an edit that empties a folder", "Third|/fixture/user/projects/a|", true,
                        "妹のフォルダが指定されていません。"},
        TwinRefusalCase{"an edit that keeps the row is no conflict with itself",
                        "Third|/fixture/user/projects/a|/srv/a2", true, ""},
        TwinRefusalCase{"a new pair of new folders is accepted", "P|/srv/new1|/srv/new2", false,
                        ""}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// --- layout --------------------------------------------------------------------------------

TEST_F(FolderHome, TabFollowsTheControlTablesAndTheSizesAreAtLeastTheirDialogUnits) {
    // TabOrder follows tab focus from the first control for the given count, and the result must
    // match the expected control order for each dialog.
    CMirrorFolderDlg mirror(fake, MirrorSample(), seams);
    const std::vector<std::string> mirrorOrder{"c1001", "c1025", "c1008", "c1018", "c1009", "c1010",
                                               "c1048", "c1028", "c1002", "c1029", "c1",    "c2"};
    EXPECT_EQ(TabOrder(mirror, "c1001", mirrorOrder.size()), mirrorOrder);
    CSyncFolderDlg twins(fake, TwinSample(), seams);
    const std::vector<std::string> twinOrder{"c1001", "c1018", "c1008", "c1009", "c1028", "c1002",
                                             "c1025", "c1010", "c1029", "c1",    "c2"};
    EXPECT_EQ(TabOrder(twins, "c1001", twinOrder.size()), twinOrder);
    CName1Dlg rename(QStringLiteral("n"), QStringLiteral("/p"));
    // The rename dialog's minimum size must be at least 216 by 111 dialog units, converted to
    // pixels with its own font.
    const QSize units = DialogUnitsToPixels(rename.font(), 216, 111);
    EXPECT_GE(rename.minimumWidth(), units.width());
    EXPECT_GE(rename.minimumHeight(), units.height());
    CName2Dlg pair(QStringLiteral("n"), {}, {});
    const std::vector<std::string> pairOrder{"c1025", "c1026", "c1008", "c1027",
                                             "c1009", "c1",    "c2"};
    EXPECT_EQ(TabOrder(pair, "c1025", pairOrder.size()), pairOrder);
}

TEST_F(FolderHome, NoTextIsClippedAtTheMinimumSize) {
    // A Japanese font is chosen first, so the clipping check measures the texts as they are drawn.
    ChooseJapaneseFont();
    CMirrorFolderDlg mirror(fake, MirrorSample(), seams);
    ExpectNoTextClipped(mirror);
    CSyncFolderDlg twins(fake, TwinSample(), seams);
    ExpectNoTextClipped(twins);
    CName1Dlg rename(QStringLiteral("Docs"), QStringLiteral("/fixture/user/docs"));
    ExpectNoTextClipped(rename);
    CName2Dlg pair(QStringLiteral("New Name01"), {}, {});
    ExpectNoTextClipped(pair);
}

// Screenshots of the four dialogs, written as PNG into $ORVANTA_SCREENSHOT_DIR
// (scripts/screenshots.sh runs this at QT_SCALE_FACTOR 1 and 2); skipped when unset.
TEST_F(FolderHome, ScreenshotSettingsDialogs) {
    // The test is skipped when no folder is given. The scale factor, "1" when unset, goes into
    // each file name, so runs at different scales do not overwrite each other.
    const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "ORVANTA_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)";
    ASSERT_TRUE(ChooseJapaneseFont()) << "no Japanese font: install fonts-noto-cjk";
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    // Each dialog is resized to its minimum size and shown, and events are processed before the
    // grab, so the picture shows the laid-out dialog at its smallest.
    auto save = [&](QDialog& dialog, const QString& name) {
        dialog.resize(dialog.minimumSize());
        dialog.show();
        QApplication::processEvents();
        const QPixmap picture = dialog.grab();
        EXPECT_TRUE(
            picture.save(QDir(dir).filePath(QStringLiteral("%1-x%2.png").arg(name, scale)), "PNG"));
        dialog.hide();
    };
    fake.AddFolder("/fixture/user/mirror");
    // The disk space set at "/" gives the mirror dialog's drive fields values to show.
    fake.SetDiskSpace("/", DiskSpace{500ull << 30, 200ull << 30, 180ull << 30});
    MirrorSettings m = MirrorSample();
    m.sources = {{"ドキュメント", "/fixture/user/ドキュメント"},
                 {"Docs", "/fixture/user/docs"},
                 {"写真", "/fixture/user/photos"}};
    CMirrorFolderDlg mirror(fake, m, seams);
    save(mirror, QStringLiteral("mirror-settings"));
    CName1Dlg rename(QStringLiteral("写真"), QStringLiteral("/fixture/user/photos"));
    save(rename, QStringLiteral("rename"));
    TwinSettings t = TwinSample();
    t.pairs.push_back(MakePairRecord("仕事", "/fixture/user/projects", "/media/stick/projects"));
    CSyncFolderDlg twins(fake, t, seams);
    save(twins, QStringLiteral("twin-settings"));
    CName2Dlg pair(QStringLiteral("New Name04"), QStringLiteral("/fixture/user/music"),
                   QStringLiteral("/media/stick/music"));
    save(pair, QStringLiteral("pair-registration"));
}

} // namespace
} // namespace orv::ui
