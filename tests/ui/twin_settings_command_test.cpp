// The Twin settings command run from the tray over a fake platform: what OK and Cancel leave
// behind, the history folder's check, and the refusals of pairs the records or the engines
// cannot take.

#include "FolderDialogsFixture.h"
#include "support/CaseName.h"
#include "ui/common/QtText.h"
#include "ui/tray/InstallCommands.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

// A test fixture that stores twin settings (the sample pairs plus a third pair, "Third") and
// general settings in a fake platform. It then builds the tray, installs the settings commands
// with test hooks, and loads and arms the core. The settings must be saved before LoadAtStart so
// the tray starts from them. Each test sets `during` to act on the Twin settings dialog and
// `nested` to fill in any registration dialog it opens, then calls Run. Afterwards it checks the
// stored file, the messages shown and the tray's state.
class TwinCommandTest : public FolderHome {
protected:
    TwinCommandTest() {
        SettingsStore store(fake);
        TwinSettings t = TwinSample();
        t.pairs.push_back(MakePairRecord("Third", "/fixture/user/projects/a", "/srv/a"));
        EXPECT_EQ(store.SaveTwinSettings(t), 0);
        GeneralSettings g;
        EXPECT_EQ(store.SaveGeneralSettings(g), 0);
        tray = std::make_unique<COrvantaDlg>(fake, messages);
        SettingsCommandHooks hooks;
        // While the dialog is open, the twin modal flag must be the only flag set and the timer
        // must be stopped. A dialog that `during` leaves unaccepted is rejected, so every run ends
        // with a result the command can act on.
        hooks.runTwins = [this](CSyncFolderDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalTwinSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            if (during)
                during(d);
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        // With no `nested` set, any nested dialog returns 0, which is QDialog::Rejected, so it
        // counts as cancelled.
        hooks.runNested = [this](QDialog& d) { return nested ? nested(d) : 0; };
        DialogCommands commands;
        InstallSettingsCommands(*tray, messages, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        // The tests expect the timer to run before the command, to stop while the dialog is open
        // and to run again afterwards.
        tray->core().Arm(false, false);
    }

    // The command goes through the tray's command table, which calls the runTwins hook installed
    // above.
    void Run() { tray->RunCommand(kCmdTwinSettings); }

    std::unique_ptr<COrvantaDlg> tray;
    std::function<void(CSyncFolderDlg&)> during;
    std::function<int(QDialog&)> nested;
};

// Registering a pair, removing one and toggling the check all happen inside the dialog and are
// dropped on reject. The file must stay byte for byte the same, and the modal flags must return to
// zero.
TEST_F(TwinCommandTest, CancelChangesNothingAndReArms) {
    const std::string before = SettingsFile();
    nested = [](QDialog& d) {
        Find<QLineEdit>(d, "elderFolderEdit")->setText("/n1");
        Find<QLineEdit>(d, "youngerFolderEdit")->setText("/n2");
        return int(QDialog::Accepted);
    };
    during = [](CSyncFolderDlg& d) {
        Click(d, "registerButton");
        Select(d.list(), {0});
        Click(d, "removePairsButton");
        Click(d, "useTwinsCheck");
        d.reject();
    };
    Run();
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
}

TEST_F(TwinCommandTest, OkStoresThePairsInStoredOrderWithoutLeftovers) {
    // The mount on /srv gives /srv/docs the volume label "DATA", which OK stores as the younger
    // folder's volume name.
    fake.AddFolder("/srv");
    fake.AddMount("/srv", FakeVolume{.label = "DATA"});
    during = [](CSyncFolderDlg& d) {
        Select(d.list(), {0}); // "Third", stored last
        Click(d, "removePairsButton");
        Find<QSpinBox>(d, "intervalUpDown")->setValue(2);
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
    // Neither text may remain in the stored file after OK rewrites the pairs.
    EXPECT_EQ(file.find("データ102"), std::string::npos) << file;
    EXPECT_EQ(file.find("データ202"), std::string::npos) << file;
    // Again with OK and no change: the same order.
    during = [](CSyncFolderDlg& d) { d.accept(); };
    Run();
    TwinSettings again;
    SettingsStore(fake).LoadTwinSettings(again);
    EXPECT_EQ(PairTexts(again), PairTexts(loaded));
}

// An empty or relative history folder is refused while history is on, and the dialog's result
// stays 0 each time. Once history is turned off, an empty folder is accepted, so exactly two
// messages are shown.
TEST_F(TwinCommandTest, AHistoryFolderIsNeededOnlyWhileHistoryIsOn) {
    during = [](CSyncFolderDlg& d) {
        Find<QLineEdit>(d, "historyFolderEdit")->setText("");
        d.accept(); // refused: the history is on
        EXPECT_EQ(d.result(), 0);
        Find<QLineEdit>(d, "historyFolderEdit")->setText("relative/history");
        d.accept();
        EXPECT_EQ(d.result(), 0);
        Click(d, "useHistoryCheck");
        Find<QLineEdit>(d, "historyFolderEdit")->setText("");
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

struct TwinRefusalCase {
    // Used both as the test's name, through CaseName, and by PrintTo.
    const char* name;
    std::string typed;   // "name|elder|younger" the registration dialog returns
    bool edit = false;   // by a double-click on the first row instead of "新規登録..."
    std::string message; // a part of the one message shown, empty: accepted
};

// Prints only the name, so a failing case is reported by its name rather than by its field bytes.
void PrintTo(const TwinRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinRefusal : public TwinCommandTest,
                    public ::testing::WithParamInterface<TwinRefusalCase> {};

// Each case registers a new pair, or edits row 0, and then presses OK. A refused pair must show
// exactly one message and leave the three stored pairs as they were. An accepted pair must show no
// message and change the file.
TEST_P(TwinRefusal, IsSaidByNameAndNothingIsStored) {
    const TwinRefusalCase& c = GetParam();
    // The Mirror folder is on, the Forgets folder too; a pair lists the younger /srv/docs.
    SettingsStore store(fake);
    // Storing the Mirror and Forgets settings lets the cases check that pairs inside those folders
    // are refused.
    MirrorSettings m = MirrorSample();
    EXPECT_EQ(store.SaveMirrorSettings(m), 0);
    ForgetsSettings f;
    f.enabled = true;
    f.folder = "/fixture/user/forgets";
    EXPECT_EQ(store.SaveForgetsSettings(f), 0);
    // Taken after the two saves above, so only a change made by the twin command can differ from
    // it.
    const std::string before = SettingsFile();
    nested = [&](QDialog& d) {
        const TwinPairRecord typed = FromText(c.typed);
        Find<QLineEdit>(d, "nameEdit")->setText(FromUtf8(typed.name));
        Find<QLineEdit>(d, "elderFolderEdit")->setText(FromUtf8(typed.elder.folderText));
        Find<QLineEdit>(d, "youngerFolderEdit")->setText(FromUtf8(typed.younger.folderText));
        return int(QDialog::Accepted);
    };
    during = [&](CSyncFolderDlg& d) {
        if (c.edit) {
            Select(d.list(), {0});
            // Row 0 shows "Third", so a double-click opens the registration dialog on that pair
            // for editing.
            emit d.list()->itemDoubleClicked(d.list()->topLevelItem(0), 0);
        } else {
            Click(d, "registerButton");
        }
        // Runs after the nested dialog has returned Accepted. The refusals checked below come from
        // this accept or from the registration step before it.
        d.accept();
    };
    Run();
    if (c.message.empty()) {
        EXPECT_TRUE(messages.shown.empty()) << ::testing::PrintToString(MessageTexts());
        EXPECT_NE(SettingsFile(), before);
        return;
    }
    // An assertion rather than an expectation, because shown[0] is read just below.
    ASSERT_EQ(messages.shown.size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_NE(messages.shown[0].text.toStdString().find(c.message), std::string::npos)
        << messages.shown[0].text.toStdString();
    TwinSettings loaded;
    SettingsStore(fake).LoadTwinSettings(loaded);
    // On refusal the stored pairs keep their order and content, with no partial entry from the
    // failed registration.
    EXPECT_EQ(PairTexts(loaded),
              (std::vector<std::string>{"Docs|/fixture/user/docs|/srv/docs",
                                        "No Name|/fixture/user/photos|/srv/photos",
                                        "Third|/fixture/user/projects/a|/srv/a"}));
}

// In "equal folders", "/srv/same/" is refused as the same folder as "/srv/same", and the message
// names it without the trailing slash. In "an edit that keeps the row", row 0 ("Third") keeps its
// own name and elder folder but changes the younger to /srv/a2. It is not compared against itself,
// so the edit is accepted.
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

} // namespace
} // namespace orv::ui
