// The tray owner on the offscreen platform: its menu, double-click, animation, messages, About
// box and exit, over a fake platform (or a fixture home folder where real files matter).

#include "platform/fake/FakePlatform.h"
#include "records/RecordFiles.h"
#include "records/ReportLog.h"
#include "settings/SettingsStore.h"
#include "ui/common/UiFont.h"
#include "ui/tray/AboutDlg.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"
#include "ui/tray/TrayTexts.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::ui {
namespace {

// One message as the presenter received it.
struct ShownMessage {
    QString text;
    QString caption;
    MessageIcon icon;
};

// Keeps every message in order and, when during is set, calls it from inside ShowMessage, so that
// a test can act while a box would be open.
class RecordingPresenter final : public MessagePresenter {
public:
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        shown.push_back({text, caption, icon});
        if (during)
            during();
    }
    std::vector<ShownMessage> shown;
    std::function<void()> during;
};

// A tray over a fake home whose settings have been saved, with every dialog present as a
// recorder, so that the commands can be followed.
class TrayTest : public ::testing::Test {
protected:
    // A fake home in which only the Forgets folder exists; the Mirror folder is never created.
    TrayTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
        fake.SetSpecialFolder(SpecialFolder::Autostart, "/home/ann/.config/autostart");
        fake.SetLogonName("ann");
        fake.AddFolder("/home/ann/forgets");
    }

    // Writes all four settings groups with each feature on or off and the stored double-click
    // action; every save must return 0, which ASSERT_EQ stops on.
    void Save(bool forgets, bool mirror, bool twin, std::uint32_t doubleClick) {
        SettingsStore store(fake);
        ForgetsSettings f;
        f.enabled = forgets;
        f.folder = "/home/ann/forgets";
        f.favouritesLink = 0;
        ASSERT_EQ(store.SaveForgetsSettings(f), 0);
        MirrorSettings m;
        m.enabled = mirror;
        m.folder = "/home/ann/mirror";
        ASSERT_EQ(store.SaveMirrorSettings(m), 0);
        TwinSettings t;
        t.enabled = twin;
        t.intervalHours = 0;
        ASSERT_EQ(store.SaveTwinSettings(t), 0);
        GeneralSettings g;
        g.doubleClick = doubleClick;
        ASSERT_EQ(store.SaveGeneralSettings(g), 0);
    }

    // Every dialog command present, each recording its name.
    DialogCommands Recorders() {
        DialogCommands d;
        d.forgetsSettings = [this] { ran.push_back("forgets settings"); };
        d.mirrorSettings = [this] { ran.push_back("mirror settings"); };
        d.twinSettings = [this] { ran.push_back("twin settings"); };
        d.otherSettings = [this] { ran.push_back("other settings"); };
        d.progress = [this](ProgressMode mode) {
            ran.push_back(mode == ProgressMode::Mirror ? "mirror progress" : "twin progress");
        };
        d.about = [this] { ran.push_back("about"); };
        d.openFolder = [this](const QString& folder) {
            ran.push_back("open " + folder.toStdString());
        };
        return d;
    }

    // Without dialogs no commands are set, so the items that need a dialog stay grey.
    std::unique_ptr<COrvantaDlg> MakeTray(bool withDialogs = true) {
        auto tray = std::make_unique<COrvantaDlg>(fake, presenter);
        if (withDialogs)
            tray->SetDialogCommands(Recorders());
        return tray;
    }

    FakePlatform fake;
    RecordingPresenter presenter;
    std::vector<std::string> ran;
};

// --- the menu ------------------------------------------------------------------------------

TEST_F(TrayTest, MenuHoldsTheNineItemsInOrderWithTheirTextsAndSeparators) {
    // Only visible actions are listed, separators as "---", so hidden items such as the held
    // deletions one do not appear.
    auto tray = MakeTray();
    QStringList texts;
    for (QAction* a : tray->menu()->actions()) {
        if (!a->isVisible())
            continue;
        texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
    }
    EXPECT_EQ(
        texts.join(QLatin1Char('|')),
        QStringLiteral("忘却フォルダを開く|忘却フォルダ設定|---|移身を実行|移身フォルダ設定|---|"
                       "双子の実行|双子フォルダ設定|---|その他の設定|バージョン情報|終了"));
}

// One row of the menu-state table: the inputs and three strings with one character for each of the
// nine items.
struct MenuCase {
    const char* name;
    // In the rows these are, in order: the three features on, the modal flags, the busy word, the
    // stored double-click action, and the commands that have no dialog.
    MenuInputs in;
    // Per item in menu order (32781, 32780, 32786, 32779, 32791, 32790, 32783, 32778, 32777):
    // 'E' enabled, 'G' grey; then checks 'x'/'.'; then marks 'f' folder, 'b' ball, '.' none.
    const char* enabled;
    const char* checked;
    const char* marks;
};

// Lets gtest print a case by its name.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds one column of the table: what 0 gives enabled, 1 checked, anything else the mark; AllOff
// gives "GEGEGEEEE" for the enabled column.
std::string Column(const std::vector<MenuItemState>& items, int what) {
    std::string out;
    for (const MenuItemState& i : items) {
        if (what == 0)
            out += i.enabled ? 'E' : 'G';
        else if (what == 1)
            out += i.checked ? 'x' : '.';
        else
            out += i.mark == ItemMark::Ball ? 'b' : i.mark == ItemMark::Folder ? 'f' : '.';
    }
    return out;
}

class MenuStateTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuStateTest, ItemsTakeTheirState) {
    const MenuCase& c = GetParam();
    const auto items = ComputeMenuState(c.in);
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(Column(items, 0), c.enabled);
    EXPECT_EQ(Column(items, 1), c.checked);
    EXPECT_EQ(Column(items, 2), c.marks);
    // Only the three feature settings items are checkable; every other item, run or open ones
    // included, never is.
    for (const MenuItemState& i : items) {
        const bool settings = i.command == kCmdForgetsSettings || i.command == kCmdMirrorSettings ||
                              i.command == kCmdTwinSettings;
        EXPECT_EQ(i.checkable, settings) << i.command; // action items carry marks, not checks
    }
}

// From the rows: an action item is grey while its feature is off; any modal or run-now flag greys
// all nine; the double-click action 1, 2 or 4 puts the folder mark on the first, third or fifth
// item; a busy word of 1, 2 or 4 puts the ball on its action item and replaces the folder mark
// there, while two features busy at once (6) show no ball.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuStateTest,
    ::testing::Values(
        MenuCase{
            "AllOff", {{false, false, false}, 0, 0, 0, {}}, "GEGEGEEEE", ".........", "........."},
        MenuCase{"AllOnForgetsAction",
                 {{true, true, true}, 0, 0, 1, {}},
                 "EEEEEEEEE",
                 ".x.x.x...",
                 "f........"},
        MenuCase{"OnlyTwinOn",
                 {{false, false, true}, 0, 0, 4, {}},
                 "GEGEEEEEE",
                 ".....x...",
                 "....f...."},
        MenuCase{"ModalFlagGreysAll",
                 {{true, true, true}, 0x004, 0, 2, {}},
                 "GGGGGGGGG",
                 ".x.x.x...",
                 "..f......"},
        MenuCase{"RunNowFlagGreysAll",
                 {{true, true, true}, 0x200, 0, 2, {}},
                 "GGGGGGGGG",
                 ".x.x.x...",
                 "..f......"},
        MenuCase{"BusyForgets",
                 {{true, true, true}, 0, 1, 2, {}},
                 "EEEEEEEEE",
                 ".x.x.x...",
                 "b.f......"},
        MenuCase{"BusyMirrorOnItsActionItem",
                 {{true, true, true}, 0, 2, 2, {}},
                 "EEEEEEEEE",
                 ".x.x.x...",
                 "..b......"},
        MenuCase{
            "BusyTwin", {{true, true, true}, 0, 4, 1, {}}, "EEEEEEEEE", ".x.x.x...", "f...b...."},
        MenuCase{"TwoBusyShowNoBall",
                 {{true, true, true}, 0, 6, 1, {}},
                 "EEEEEEEEE",
                 ".x.x.x...",
                 "f........"},
        MenuCase{"DialogsNotBuiltAreGrey",
                 {{true, true, true},
                  0,
                  0,
                  0,
                  {kCmdForgetsSettings, kCmdMirrorSettings, kCmdTwinSettings, kCmdOtherSettings}},
                 "EGEGEGGEE",
                 ".x.x.x...",
                 "........."}),
    [](const auto& info) { return std::string(info.param.name); });

// Forgets and Twin on with action 2 stored and no dialogs built: the settings items are checked
// yet grey, About and Exit stay enabled.
TEST_F(TrayTest, MenuFollowsTheLoadedSettingsAndTheDialogsPresent) {
    Save(true, false, true, 2);
    auto tray = MakeTray(false); // no dialogs built in: their items stay grey
    tray->Start({});
    tray->RefreshMenu();
    // The stored action 2 names the Mirror folder, which is off: the first feature on wins.
    EXPECT_EQ(tray->core().DoubleClickAction(), kActionOpenForgets);
    EXPECT_TRUE(tray->action(kCmdOpenForgets)->isEnabled());
    EXPECT_FALSE(tray->action(kCmdOpenForgets)->icon().isNull());
    EXPECT_FALSE(tray->action(kCmdRunMirror)->isEnabled());
    EXPECT_TRUE(tray->action(kCmdForgetsSettings)->isChecked());
    EXPECT_FALSE(tray->action(kCmdForgetsSettings)->isEnabled());
    EXPECT_FALSE(tray->action(kCmdMirrorSettings)->isChecked());
    EXPECT_TRUE(tray->action(kCmdAbout)->isEnabled());
    EXPECT_TRUE(tray->action(kCmdExit)->isEnabled());
    // The held deletions item exists but is never shown in this state.
    EXPECT_FALSE(tray->action(kCmdHeldDeletions)->isVisible());
    tray->Shutdown();
}

// --- double-click --------------------------------------------------------------------------

struct ChoiceCase {
    // Name used by PrintTo and as the test name.
    const char* name;
    // The double-click action as stored.
    std::uint32_t stored;
    FeatureFlags on;
    // The action FitDoubleClickAction must return.
    std::uint32_t chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class DoubleClickChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DoubleClickChoiceTest, Chooses) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(FitDoubleClickAction(c.stored, c.on), c.chosen);
}

// From the rows: a stored action whose feature is on stays; one whose feature is off, or 0, moves
// to the first feature on in the order Forgets (1), Mirror (2), Twin (4); with none on it becomes
// 0, and 3, naming no single feature, is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClickChoiceTest,
    ::testing::Values(ChoiceCase{"NoneWithAllOnTakesForgets", 0, {true, true, true}, 1},
                      ChoiceCase{"OnlyTwinOnStoredForgets", 1, {false, false, true}, 4},
                      ChoiceCase{"MirrorOffGoesToTwin", 2, {false, false, true}, 4},
                      ChoiceCase{"TwinOffGoesToMirror", 4, {false, true, false}, 2},
                      ChoiceCase{"AllOffBecomesNone", 4, {false, false, false}, 0},
                      ChoiceCase{"FeatureOnStays", 2, {true, true, false}, 2},
                      ChoiceCase{"UnknownValueStays", 3, {true, false, false}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Action 1 opens the Forgets folder through openFolder; then a double-click made while a dialog
// command runs does nothing.
TEST_F(TrayTest, DoubleClickRunsTheActionAndNothingWhileADialogIsOpen) {
    Save(true, true, true, 1);
    auto tray = MakeTray();
    tray->Start({});
    tray->OnDoubleClick();
    ASSERT_EQ(ran, (std::vector<std::string>{"open /home/ann/forgets"}));

    // A double-click that arrives while the Mirror settings dialog runs its loop.
    ran.clear();
    DialogCommands d = Recorders();
    COrvantaDlg* t = tray.get();
    d.mirrorSettings = [&] {
        ran.push_back("mirror settings");
        t->RefreshMenu();
        EXPECT_FALSE(t->action(kCmdAbout)->isEnabled());
        t->OnDoubleClick();
    };
    tray->SetDialogCommands(d);
    tray->RunCommand(kCmdMirrorSettings);
    EXPECT_EQ(ran, (std::vector<std::string>{"mirror settings"}));
    // Once the dialog command has returned, the modal flags are cleared and the timer is running
    // again.
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
    tray->Shutdown();
}

// With only Mirror on and action 2, a double-click shows the Mirror progress and arms the run
// instead of opening anything.
TEST_F(TrayTest, DoubleClickOnARunActionArmsTheRunAndShowsItsProgress) {
    Save(false, true, false, 2);
    auto tray = MakeTray();
    tray->Start({});
    tray->OnDoubleClick();
    EXPECT_EQ(ran, (std::vector<std::string>{"mirror progress"}));
    // Armed with the run due at once: the counter sits one below the interval.
    EXPECT_EQ(tray->core().state().mirror.tickCounter,
              tray->core().state().mirror.intervalTicks - 1);
    tray->Shutdown();
}

// --- animation -----------------------------------------------------------------------------

TEST_F(TrayTest, IconCyclesThroughTheEightFramesAndReturnsToIdle) {
    // All features off, so only the animation word drives the icon.
    Save(false, false, false, 0);
    auto tray = MakeTray();
    tray->Start({});
    std::vector<int> shown;
    QObject::connect(tray.get(), &COrvantaDlg::iconChanged, [&](int id) { shown.push_back(id); });
    // Ten busy ticks give 134 to 141 and wrap back to 134 and 135; clearing the word gives 147,
    // and the second idle tick emits nothing because the icon does not change.
    tray->core().state().animationWord = kBusyMirror;
    for (int i = 0; i < 10; ++i)
        tray->OnTick();
    tray->core().state().animationWord = 0;
    tray->OnTick();
    tray->OnTick();
    EXPECT_EQ(shown, (std::vector<int>{134, 135, 136, 137, 138, 139, 140, 141, 134, 135, 147}));
    EXPECT_EQ(tray->shownIcon(), 147);

    // With "アニメーション" off the icon stays idle.
    shown.clear();
    // With animation off, the busy word no longer changes the icon at all.
    tray->core().state().general.animation = 0;
    tray->core().state().animationWord = kBusyTwin;
    for (int i = 0; i < 5; ++i)
        tray->OnTick();
    EXPECT_TRUE(shown.empty());
    tray->Shutdown();
}

// --- messages ------------------------------------------------------------------------------

struct MessageCase {
    const char* name;
    AppMessage message;
    const char* text;
    bool opensForgetsSettings;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture combined with a parameter, so each message row runs over a full tray.
class TrayMessageTest : public TrayTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(TrayMessageTest, ShowsTheTextAndStopsOrReopensAsItShould) {
    const MessageCase& c = GetParam();
    Save(true, true, true, 0);
    auto tray = MakeTray();
    tray->Start({});
    // What a step does: post, then return 0, which stops the scheduler.
    tray->core().Stop();
    tray->PostAppMessage(c.message);
    EXPECT_TRUE(presenter.shown.empty()); // posted, not shown inside the tick
    // The box appears only when queued events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(presenter.shown[0].icon, MessageIcon::Error);
    // Only Forgets folder missing opens the Forgets settings after the box and re-arms; the others
    // leave the timer stopped until a command, About here, starts it again.
    if (c.opensForgetsSettings) {
        EXPECT_EQ(ran, (std::vector<std::string>{"forgets settings"}));
        EXPECT_TRUE(tray->core().TimerRunning());
    } else {
        EXPECT_TRUE(ran.empty());
        EXPECT_FALSE(tray->core().TimerRunning()); // until a command re-arms it
        tray->RunCommand(kCmdAbout);
        EXPECT_TRUE(tray->core().TimerRunning());
    }
    tray->Shutdown();
}

INSTANTIATE_TEST_SUITE_P(
    Messages, TrayMessageTest,
    ::testing::Values(MessageCase{"ForgetsFolderMissing", kMsgForgetsFolderMissing,
                                  "忘却フォルダが見つかりません。", true},
                      MessageCase{"MirrorFolderMissing", kMsgMirrorFolderMissing,
                                  "移身フォルダが見つかりません。", false},
                      MessageCase{"TwinListsInvalid", kMsgTwinListsInvalid,
                                  "双子のフォルダリストが不正です。登録を確認してください。",
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A Forgets message processed while the Twin settings dialog runs still shows its box, but does
// not open the Forgets settings over the open dialog.
TEST_F(TrayTest, ForgetsMessageOverAnOpenDialogDoesNotOpenTheSettingsOverIt) {
    Save(true, true, true, 0);
    auto tray = MakeTray();
    tray->Start({});
    DialogCommands d = Recorders();
    d.twinSettings = [&] {
        ran.push_back("twin settings");
        tray->PostAppMessage(kMsgForgetsFolderMissing);
        QCoreApplication::processEvents();
    };
    tray->SetDialogCommands(d);
    tray->RunCommand(kCmdTwinSettings);
    EXPECT_EQ(ran, (std::vector<std::string>{"twin settings"}));
    EXPECT_EQ(presenter.shown.size(), 1u);
    tray->Shutdown();
}

// --- first run -----------------------------------------------------------------------------

TEST_F(TrayTest, FirstRunRunsTheFourSettingsCommandsThenArmsAndRecordsTheProgram) {
    // The program path that a first run records into the settings file.
    fake.SetProgramPath("/opt/orvanta/orvanta");
    auto tray = MakeTray();
    // Nothing saved, so this is a first run: the four settings commands run in order, the command
    // line is dropped, the timer is armed and "Execute File" is written.
    tray->Start(QStringLiteral("ignored at a first run"));
    EXPECT_EQ(ran, (std::vector<std::string>{"forgets settings", "mirror settings", "twin settings",
                                             "other settings"}));
    EXPECT_TRUE(tray->pendingCommandLine().isEmpty());
    EXPECT_TRUE(tray->core().TimerRunning());
    const std::string stored = *fake.ReadWholeFile(SettingsStore::DefaultFilePath(fake));
    EXPECT_NE(stored.find("\"Execute File\"=\"/opt/orvanta/orvanta\""), std::string::npos)
        << stored;
    tray->Shutdown();
}

// With no dialog commands a first run runs nothing, yet still loads the Mirror settings, chooses
// Run Mirror for the double-click and arms with a non-zero interval.
TEST_F(TrayTest, FirstRunWithoutDialogsStillLoadsWhatWasSetAndArms) {
    // Set through orvanta-cli, without the "Registry" marker.
    SettingsStore store(fake);
    MirrorSettings m;
    m.enabled = 1;
    m.folder = "/home/ann/mirror";
    ASSERT_EQ(store.SaveMirrorSettings(m), 0);
    auto tray = MakeTray(false);
    tray->Start({});
    EXPECT_TRUE(tray->core().Features().mirror);
    EXPECT_EQ(tray->core().DoubleClickAction(), kActionRunMirror);
    EXPECT_TRUE(tray->core().TimerRunning());
    EXPECT_GT(tray->core().state().mirror.intervalTicks, 0u);
    tray->Shutdown();
}

// Every hand-over replaces the pending command line; broughtToFront is emitted only while Twin is
// enabled.
TEST_F(TrayTest, HandOffStoresTheCommandLine) {
    Save(false, false, false, 0);
    auto tray = MakeTray();
    tray->Start({});
    int fronts = 0;
    QObject::connect(tray.get(), &COrvantaDlg::broughtToFront, [&] { ++fronts; });
    tray->OnHandOff(QStringLiteral("a b"));
    EXPECT_EQ(tray->pendingCommandLine(), QStringLiteral("a b"));
    EXPECT_EQ(fronts, 0); // Twin folders off: nothing visible
    tray->core().state().twin.enabled = 1;
    tray->OnHandOff(QStringLiteral("c"));
    EXPECT_EQ(fronts, 1);
    tray->Shutdown();
}

// --- About ---------------------------------------------------------------------------------

TEST_F(TrayTest, AboutBoxShowsItsTextsAndReArmsWhenClosed) {
    // Lists the About box labels in child order, leaving out the empty ones.
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("バージョン情報 Orvanta"));
    QStringList shown;
    for (QLabel* label : about.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            shown << label->text();
    EXPECT_EQ(shown, (QStringList{"Orvanta, Version 1.00", "忘却フォルダ (1.02.01)",
                                  "移身フォルダ (1.00.01)", "双子フォルダ (1.00.01)",
                                  "© 2026 Orvanta developers"}));

    Save(false, true, false, 0);
    auto tray = MakeTray();
    tray->Start({});
    // Whatever the counter held, closing About sets it 3000 ticks below the interval, so the next
    // Mirror run comes 3000 ticks later, as after arming.
    tray->core().state().mirror.tickCounter = 5; // somewhere in its interval
    tray->RunCommand(kCmdAbout);
    EXPECT_EQ(ran, (std::vector<std::string>{"about"}));
    EXPECT_EQ(tray->core().state().mirror.tickCounter,
              tray->core().state().mirror.intervalTicks - 3000);
    tray->Shutdown();
}

// --- fonts ---------------------------------------------------------------------------------

TEST(TrayFontTest, EveryTextOfTheTrayIsCoveredByTheChosenFont) {
    // Skipped when Qt lists no Japanese font family.
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        GTEST_SKIP() << "no Japanese font installed (fonts-noto-cjk or fonts-ipafont-gothic)";
    ASSERT_TRUE(ChooseJapaneseFont(TrayTexts()));
    const QFontMetrics metrics(QApplication::font());
    // Every character of every tray text except the space must be in the chosen application font;
    // a failure prints the text, the code point and the family.
    for (const QString& text : TrayTexts()) {
        for (char32_t c : text.toUcs4()) {
            if (c == U' ')
                continue;
            EXPECT_TRUE(metrics.inFontUcs4(c))
                << text.toStdString() << " U+" << std::hex << std::uint32_t(c) << " in "
                << QApplication::font().family().toStdString();
        }
    }
}

// --- the report log ------------------------------------------------------------------------

TEST(ReportLogTest, RotatesBeforeALineWouldPassTheLimitAndKeepsTheNewestFiles) {
    // A fixed clock, so the timestamp that begins each line is known.
    FakePlatform fake;
    fake.SetNow(1700000000LL * 1000000000LL);
    // Limit of 100 bytes for the current file, and two rotated files kept.
    ReportLog log(fake, "/home/ann/.local/state/Orvanta", 100, 2);
    // Twelve two-line reports; each is written as one line, its newline turned into a space.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(log.Append("report number " + std::to_string(i) + "\nsecond line"), 0);
    const std::string current = *fake.ReadWholeFile(log.file());
    // Rotation happens before a line would pass the limit, so the current file ends with the last
    // report and stays within 100 bytes.
    EXPECT_TRUE(current.ends_with("report number 11 second line\n")) << current;
    EXPECT_TRUE(current.starts_with("2023-11-14 22:13:20 ")) << current;
    EXPECT_LE(current.size(), 100u);
    // Exactly two rotated files are kept, the first holding the older reports such as number 9.
    EXPECT_TRUE(fake.Exists(log.RotatedFile(1)));
    EXPECT_TRUE(fake.Exists(log.RotatedFile(2)));
    EXPECT_FALSE(fake.Exists(log.RotatedFile(3)));
    const std::string older = *fake.ReadWholeFile(log.RotatedFile(1));
    EXPECT_NE(older.find("report number 9 "), std::string::npos) << older;
    // A relative state folder falls back to .local/state/Orvanta under the home folder; an
    // absolute one just gets Orvanta appended.
    EXPECT_EQ(StateFolderOf("relative", "/home/ann"), Path("/home/ann/.local/state/Orvanta"));
    EXPECT_EQ(StateFolderOf("/st", "/home/ann"), Path("/st/Orvanta"));
}

} // namespace
} // namespace orv::ui
