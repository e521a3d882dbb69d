// The run-now progress dialog and the held deletions: the dialog over a job record on the
// offscreen platform, then whole Mirror runs on the real platform over a fixture home, started
// by the tray's command and followed by the dialog; the held deletions dialog and its command
// over the fake platform.

#include "DialogTestSupport.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"
#include "settings/SettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "sync/RunSupport.h"
#include "ui/common/UiFont.h"
#include "ui/run/HeldDeletionsDlg.h"
#include "ui/run/MirrorExecDlg.h"
#include "ui/run/RunCommands.h"
#include "ui/tray/OrvantaDlg.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// Pumps events in slices of at most 5 ms until `done` holds or the deadline passes. The final
// `done()` is returned, so a condition that turns true right at the deadline still counts. The
// default limit is 10 seconds.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The whole text a label shows, even where the label shows it shortened.
std::string Full(QWidget& dialog, const char* name) {
    // Labels shorten long text on screen, so the tooltip is read instead. That keeps the
    // comparisons independent of the dialog's width.
    return Find<QLabel>(dialog, name)->toolTip().toStdString();
}

// Builds a twin hold keyed by its name. Its entries alternate sides: even indexes are Elder and
// odd ones Younger, so 3 entries give Elder, Younger, Elder. The start time is seconds times 10^9,
// which still fits in a long long.
Hold TwinHold(const std::string& name, std::size_t entries) {
    Hold hold{.feature = ReportFeature::Twin,
              .key = name,
              .first = "/home/ann/" + name + "-e",
              .second = "/media/stick/" + name,
              .sinceNs = 1700000000LL * 1000000000LL,
              .entries = {}};
    for (std::size_t i = 0; i < entries; ++i)
        hold.entries.push_back(
            {i % 2 ? HeldSide::Younger : HeldSide::Elder, "/f" + std::to_string(i) + ".txt"});
    return hold;
}

// Builds a mirror hold keyed by its source. The copy path appends the source's last component,
// slash included: "/home/ann/docs" gives "/docs". The source must contain a slash; otherwise rfind
// gives npos and substr throws.
Hold MirrorHold(const std::string& source, std::size_t entries) {
    Hold hold{.feature = ReportFeature::Mirror,
              .key = source,
              .first = source,
              .second = "/srv/mirror/移身" + source.substr(source.rfind('/')),
              .sinceNs = 1700000000LL * 1000000000LL,
              .entries = {}};
    for (std::size_t i = 0; i < entries; ++i)
        hold.entries.push_back({HeldSide::MirrorCopy, "/m" + std::to_string(i)});
    return hold;
}

// Describes the hold over a fresh FakePlatform with nothing configured. The screenshot test
// instead sets a UTC offset before describing its holds.
HeldChoice Choice(const Hold& hold) {
    FakePlatform fake;
    return DescribeHold(fake, hold);
}

// --- the dialog over a job record ----------------------------------------------------------

struct PhaseCase {
    // Used as the test's parameter name and in PrintTo.
    const char* name;
    ProgressMode mode;
    // Flags added to the job before the dialog is built.
    std::uint32_t flags;
    // Full text expected in the phase label c1011.
    const char* phase;
};

// Lets gtest print the case by its name rather than dumping the struct's bytes.
void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressPhaseTest : public ::testing::TestWithParam<PhaseCase> {};

// The dialog refreshes every 10 ms. The test waits for the first refresh to fill the phase label,
// then checks that the dialog set the watched bit and left every other bit exactly as the case
// gave it.
TEST_P(ProgressPhaseTest, ShowsThePhaseOfTheJobAndMarksItWatched) {
    const PhaseCase& c = GetParam();
    WorkerJob job;
    AddJobFlags(job, c.flags);
    CMirrorExecDlg dialog(c.mode, job);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("実行中"));
    EXPECT_EQ(dialog.refreshTimer()->interval(), 10);
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return !Full(dialog, "c1011").empty(); }));
    EXPECT_EQ(Full(dialog, "c1011"), c.phase);
    EXPECT_NE(GetJobState(job) & kJobWatched, 0u);
    EXPECT_EQ(GetJobState(job) & ~kJobWatched, c.flags) << "the dialog changes nothing else";
}

// Flags shared by the running cases.
constexpr std::uint32_t kBusy = kJobStarted | kJobBegan;

// Mirror shows the removal phase only when busy, one-way and removal are set together. With
// finished set, removal falls back to the copy phase, as does a job with no flags. Twin picks its
// phase from the sync or copy flag, and with no flags it shows the copy phase.
INSTANTIATE_TEST_SUITE_P(
    Phases, ProgressPhaseTest,
    ::testing::Values(
        PhaseCase{"MirrorCopying", ProgressMode::Mirror, kBusy | kJobOneWay,
                  "ファイル検索と複写処理"},
        PhaseCase{"MirrorRemoving", ProgressMode::Mirror, kBusy | kJobOneWay | kJobRemoval,
                  "削除処理"},
        PhaseCase{"MirrorNotStarted", ProgressMode::Mirror, 0, "ファイル検索と複写処理"},
        PhaseCase{"MirrorFinishedRemoval", ProgressMode::Mirror, kBusy | kJobRemoval | kJobFinished,
                  "ファイル検索と複写処理"},
        PhaseCase{"TwinSyncRun", ProgressMode::Twin, kBusy | kJobTwinSync,
                  "ファイルリスト比較と削除処理"},
        PhaseCase{"TwinCopyRun", ProgressMode::Twin, kBusy | kJobTwinCopy,
                  "ファイル比較検索と複写処理"},
        PhaseCase{"TwinNotStarted", ProgressMode::Twin, 0, "ファイル比較検索と複写処理"}),
    [](const auto& info) { return std::string(info.param.name); });

// The title and the current item are picked up by the refresh timer, and a changed item replaces
// the old one within the wait. With no holds callback set, the close request ends the dialog as
// Rejected with no decisions.
TEST(ProgressDialogTest, FollowsTheJobsTitleAndItemAndEndsOnTheCloseRequest) {
    WorkerJob job;
    job.title = "ドキュメント";
    CMirrorExecDlg dialog(ProgressMode::Mirror, job);
    EXPECT_EQ(dialog.Mode(), ProgressMode::Mirror);
    dialog.show();
    SetJobCurrentItem(job, "/home/ann/ドキュメント/報告.txt");
    ASSERT_TRUE(WaitUntil([&] { return !Full(dialog, "c1013").empty(); }));
    EXPECT_EQ(Full(dialog, "c1012"), "ドキュメント");
    EXPECT_EQ(Full(dialog, "c1013"), "/home/ann/ドキュメント/報告.txt");
    SetJobCurrentItem(job, "b.txt");
    ASSERT_TRUE(WaitUntil([&] { return Full(dialog, "c1013") == "b.txt"; }));

    dialog.RequestClose();
    EXPECT_TRUE(dialog.isVisible()) << "closes at its next refresh, not inside the step";
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.Decisions().empty());
}

// A 300-character title and a 401-character path must not widen the dialog. The size before the
// refresh equals the size after, while the tooltip still holds all 300 characters.
TEST(ProgressDialogTest, ShortensLongTextsInsteadOfGrowing) {
    WorkerJob job;
    job.title = std::string(300, 'x');
    SetJobCurrentItem(job, "/" + std::string(400, 'y'));
    CMirrorExecDlg dialog(ProgressMode::Twin, job);
    dialog.show();
    QApplication::processEvents();
    const QSize before = dialog.size();
    ASSERT_TRUE(WaitUntil([&] { return Full(dialog, "c1012").size() == 300; }));
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), before);
    ExpectNoTextClipped(dialog);
}

// What ends the dialog by hand: the run is never touched.
class ProgressCloseTest : public ::testing::TestWithParam<const char*> {};

// Each of the three ways ends the dialog as Rejected. The job's flags apart from the watched bit
// stay as set, so closing never cancels or changes the run.
TEST_P(ProgressCloseTest, ClosesTheDialogOnlyAndLeavesTheJobAlone) {
    const std::string how = GetParam();
    WorkerJob job;
    AddJobFlags(job, kBusy | kJobOneWay);
    CMirrorExecDlg dialog(ProgressMode::Mirror, job);
    dialog.show();
    QApplication::processEvents();
    if (how == "CloseButton") {
        EXPECT_EQ(Find<QPushButton>(dialog, "c2")->text(), QStringLiteral("閉じる"));
        EXPECT_TRUE(Find<QPushButton>(dialog, "c2")->isDefault());
        Click(dialog, "c2");
    } else if (how == "Escape") {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &esc);
    } else {
        dialog.close();
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(GetJobState(job) & ~kJobWatched, kBusy | kJobOneWay);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgressCloseTest,
                         ::testing::Values("CloseButton", "Escape", "WindowClose"),
                         [](const auto& info) { return std::string(info.param); });

// The holds callback runs once, when the close is requested. Holds are then shown one at a time:
// Esc and the close box are ignored, Restore answers the first hold and moves to the second, and
// Later closes the dialog, leaving only the first answer recorded.
TEST(ProgressDialogTest, HoldsMadeByTheRunKeepItOpenUntilEachIsAnswered) {
    WorkerJob job;
    CMirrorExecDlg dialog(ProgressMode::Twin, job);
    const Hold work = TwinHold("仕事", 3);
    const Hold music = TwinHold("音楽", 12);
    int asked = 0;
    dialog.SetHoldsAtClose([&] {
        ++asked;
        return std::vector<HeldChoice>{Choice(work), Choice(music)};
    });
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(Find<QWidget>(dialog, "holdBox")->isVisible());

    dialog.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return dialog.showingHolds(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Find<QWidget>(dialog, "holdBox")->isVisible());
    EXPECT_FALSE(Find<QWidget>(dialog, "c2")->isVisible());
    EXPECT_EQ(Find<QLabel>(dialog, "holdText")->text(),
              QStringLiteral("双子フォルダ「仕事」: 3 件の削除 (2023-11-14 22:13 から)"));
    auto* entries = Find<QListWidget>(dialog, "holdEntries");
    // Three entries in the hold make three lines, following the Elder, Younger, Elder order that
    // TwinHold builds.
    ASSERT_EQ(entries->count(), 3);
    EXPECT_EQ(entries->item(0)->text(), QStringLiteral("姉のフォルダ /f0.txt"));
    EXPECT_EQ(entries->item(1)->text(), QStringLiteral("妹のフォルダ /f1.txt"));
    EXPECT_TRUE(Find<QWidget>(dialog, "holdRestore")->isVisible());

    // Esc and the close box wait for an answer.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &esc);
    dialog.close();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());

    Click(dialog, "holdRestore");
    EXPECT_TRUE(dialog.isVisible());
    // Only the first 14 characters are compared, since the rest of the text carries the count's
    // wording and the time.
    EXPECT_EQ(Find<QLabel>(dialog, "holdText")->text().left(14),
              QStringLiteral("双子フォルダ「音楽」: 12"));
    ExpectNoTextClipped(dialog);
    dialog.show();
    Click(dialog, "holdLater");
    EXPECT_FALSE(dialog.isVisible());
    // The callback is not asked again after an answer, so the second hold comes from the first
    // call's list.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(dialog.Decisions().size(), 1u);
    EXPECT_EQ(dialog.Decisions()[0].first, work);
    EXPECT_EQ(dialog.Decisions()[0].second, HoldDecision::Restore);
}

// A mirror hold hides Restore. Confirm is the answer that closes the dialog.
TEST(ProgressDialogTest, MirrorHoldOffersNoRestore) {
    WorkerJob job;
    CMirrorExecDlg dialog(ProgressMode::Mirror, job);
    const Hold docs = MirrorHold("/home/ann/docs", 15);
    dialog.SetHoldsAtClose([&] { return std::vector<HeldChoice>{Choice(docs)}; });
    dialog.show();
    dialog.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return dialog.showingHolds(); }));
    EXPECT_FALSE(Find<QWidget>(dialog, "holdRestore")->isVisible());
    EXPECT_EQ(Find<QLabel>(dialog, "holdText")->text(),
              QStringLiteral("移身フォルダの元のフォルダ「/home/ann/docs」: 15 件の削除 "
                             "(2023-11-14 22:13 から)"));
    Click(dialog, "holdConfirm");
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(dialog.Decisions().size(), 1u);
    EXPECT_EQ(dialog.Decisions()[0].second, HoldDecision::Confirm);
}

// --- whole runs on the real platform -------------------------------------------------------

// A fixture home with a Mirror folder and one source, the tray over it on a fast tick.
class RealRunTest : public ::testing::Test {
protected:
    // The environment points home and the XDG folders into the temp dir before the platform and
    // store are created, with the runtime dir readable by its owner only and TZ set to UTC. Twenty
    // source files of 1000 to 1019 bytes give the run real work.
    RealRunTest() {
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"HOME", home.path().string()},
                 {"XDG_CONFIG_HOME", (home / ".config").string()},
                 {"XDG_DATA_HOME", (home / ".local/share").string()},
                 {"XDG_STATE_HOME", (home / ".local/state").string()},
                 {"XDG_RUNTIME_DIR", (home / "run").string()},
                 {"TZ", "UTC"}})
            env.Set(name, value);
        fs::create_directories(home / "mirror");
        for (int i = 0; i < 20; ++i)
            test::WriteFile(home / "docs" / ("f" + std::to_string(i) + ".txt"),
                            std::string(1000 + i, 'd'));
        platform = std::make_unique<LinuxPlatform>();
        SettingsStore store(*platform);
        MirrorSettings m;
        m.enabled = true;
        m.folder = (home / "mirror").string();
        // One source, shown by its display name, is what the hold and title checks below expect.
        m.sources = {{"文書", source()}};
        EXPECT_EQ(store.SaveMirrorSettings(m), 0);
        GeneralSettings general;
        EXPECT_EQ(store.SaveGeneralSettings(general), 0);
        tray = std::make_unique<COrvantaDlg>(*platform, messages);
    }
    // The tray is shut down and destroyed first. The members then go in reverse order, so the
    // environment is restored before the temp home is removed.
    ~RealRunTest() override {
        tray->Shutdown();
        tray.reset();
    }

    std::string source() const { return (home / "docs").string(); }
    // Where the run puts the source's copy, built in the same way as the path in MirrorHold.
    fs::path copy() const { return home / "mirror" / "移身" / "docs"; }
    // Counts only the direct entries of the copy, and gives 0 while the copy folder does not
    // exist.
    std::size_t CopiedFiles() const {
        std::size_t n = 0;
        if (fs::is_directory(copy()))
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(copy()))
                ++n;
        return n;
    }

    // The tray ticks every 5 ms so that the runs and their refreshes move quickly.
    void Start(RunCommandHooks hooks) {
        DialogCommands commands;
        InstallRunCommands(*tray, messages, commands, std::move(hooks));
        tray->SetDialogCommands(commands);
        tray->SetTickInterval(5);
        tray->Start({});
    }

    // Runs the Mirror folder now; the dialog as `during` leaves it (with a time limit).
    void RunMirrorNow() {
        // The command returns only once the hook's dialog has returned. By then the modal flag
        // must be cleared and the tray must no longer point at the progress dialog.
        tray->RunCommand(kCmdRunMirror);
        EXPECT_EQ(tray->modalFlags(), 0u);
        EXPECT_EQ(tray->core().state().progress, nullptr);
    }

    test::TempDir home;
    test::ScopedEnv env;
    std::unique_ptr<LinuxPlatform> platform;
    Recorder messages;
    std::unique_ptr<COrvantaDlg> tray;
};

// Exec with a time limit, so that a dialog that never closes fails the test instead of
// hanging it.
int ExecWithin(QDialog& dialog, int ms) {
    QTimer::singleShot(ms, &dialog, [&dialog] {
        ADD_FAILURE() << "the dialog did not close in time";
        dialog.done(-1);
    });
    return dialog.exec();
}

// Every refresh records the phase shown and whether the run asked for the close. The check after
// exec makes sure the last state is caught. After the run, all 20 files are copied, Mirror is
// idle, only the two Mirror phases were ever shown, and the job state was reset to 0.
TEST_F(RealRunTest, DialogFollowsAMirrorRunUntilItsEndAsksItToClose) {
    std::set<std::string> phases;
    bool requested = false;
    std::uint32_t modalDuring = 0;
    Start({.runProgress =
               [&](CMirrorExecDlg& dialog) {
                   EXPECT_EQ(tray->core().state().progress, &dialog);
                   modalDuring = tray->modalFlags();
                   QObject::connect(dialog.refreshTimer(), &QTimer::timeout, &dialog, [&] {
                       phases.insert(Full(dialog, "c1011"));
                       requested = dialog.closeRequested();
                   });
                   const int result = ExecWithin(dialog, 30000);
                   requested = dialog.closeRequested();
                   EXPECT_EQ(Full(dialog, "c1012"), "文書") << "the last job's title stays";
                   return result;
               },
           .runHeld = {}});
    RunMirrorNow();
    EXPECT_EQ(modalDuring, kModalRunMirror);
    EXPECT_TRUE(requested);
    EXPECT_EQ(CopiedFiles(), 20u);
    EXPECT_TRUE(tray->core().MirrorIdle());
    for (const std::string& phase : phases)
        EXPECT_TRUE(phase == "ファイル検索と複写処理" || phase == "削除処理") << phase;
    EXPECT_EQ(GetJobState(tray->core().state().mirrorJob), 0u) << "reset once it had ended";
    EXPECT_TRUE(messages.shown.empty());
}

// A 1 ms poll clicks Close as soon as the tray reports Mirror busy. The command then returns while
// the run goes on. The test waits up to 30 seconds for it to finish and checks that all 20 files
// arrived and the cancel bit was never set.
TEST_F(RealRunTest, ClosingTheDialogEarlyLeavesTheRunGoing) {
    Start({.runProgress =
               [&](CMirrorExecDlg& dialog) {
                   // "閉じる" once the run works.
                   auto* poll = new QTimer(&dialog);
                   QObject::connect(poll, &QTimer::timeout, &dialog, [&] {
                       if ((tray->core().BusyWord() & kBusyMirror) != 0)
                           Click(dialog, "c2");
                   });
                   poll->start(1);
                   return ExecWithin(dialog, 30000);
               },
           .runHeld = {}});
    RunMirrorNow();
    EXPECT_FALSE(tray->core().MirrorIdle()) << "the run goes on without the dialog";
    EXPECT_NE(tray->core().BusyWord() & kBusyMirror, 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
    ASSERT_TRUE(WaitUntil([&] { return tray->core().MirrorIdle(); }, 30000));
    EXPECT_EQ(CopiedFiles(), 20u);
    EXPECT_EQ(GetJobState(tray->core().state().mirrorJob) & kJobCancel, 0u);
}

// The first run copies all 20 files with no answer scripted. After 19 source files are removed,
// the second run holds their removal. A 20 ms poll waits for the hold, records its text and entry
// count, and confirms. The third run, unscripted, applies the confirmation.
TEST_F(RealRunTest, RemovalsHeldDuringTheRunKeepTheDialogOpenForTheAnswer) {
    std::vector<std::string> shown;
    bool answer = false;
    Start({.runProgress =
               [&](CMirrorExecDlg& dialog) {
                   QObject::connect(dialog.refreshTimer(), &QTimer::timeout, &dialog, [&] {});
                   if (answer) {
                       // Answered once the run is over and its hold shows.
                       auto* poll = new QTimer(&dialog);
                       QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, &shown, poll] {
                           if (!dialog.showingHolds())
                               return;
                           poll->stop();
                           shown.push_back(Find<QLabel>(dialog, "holdText")->text().toStdString());
                           shown.push_back(
                               std::to_string(Find<QListWidget>(dialog, "holdEntries")->count()));
                           EXPECT_FALSE(Find<QWidget>(dialog, "holdRestore")->isVisible());
                           Click(dialog, "holdConfirm");
                       });
                       poll->start(20);
                   }
                   return ExecWithin(dialog, 30000);
               },
           .runHeld = {}});
    RunMirrorNow();
    ASSERT_EQ(CopiedFiles(), 20u);

    // Nineteen of twenty files gone from the source at once: the run holds their removal.
    for (int i = 1; i < 20; ++i)
        fs::remove(home / "docs" / ("f" + std::to_string(i) + ".txt"));
    answer = true;
    RunMirrorNow();
    ASSERT_EQ(shown.size(), 2u) << "the dialog closed without showing the hold";
    EXPECT_TRUE(shown[0].starts_with("移身フォルダの元のフォルダ「" + source() + "」: 19 件の削除"))
        << shown[0];
    EXPECT_EQ(shown[1], "19");
    // The copies stay until an answer exists, because the hold only records the removals.
    EXPECT_EQ(CopiedFiles(), 20u) << "nothing removed while held";
    EXPECT_EQ(ReadHoldDecision(*platform, ReportFeature::Mirror, source()), HoldDecision::Confirm);
    // A stored hold makes the tray offer the held deletions command.
    EXPECT_TRUE(tray->action(kCmdHeldDeletions) != nullptr);

    // The next run acts on the answer.
    answer = false;
    RunMirrorNow();
    // The confirmation removes the 19 copies, leaving the one whose source remains, and clears the
    // hold.
    EXPECT_EQ(CopiedFiles(), 1u);
    EXPECT_TRUE(LoadHolds(*platform).empty());
    EXPECT_TRUE(messages.shown.empty());
}

// --- the held deletions dialog and command -------------------------------------------------

struct HeldCase {
    const char* name;
    std::vector<Hold> holds;
    // An index of -1 keeps the current selection instead of choosing a hold.
    std::vector<std::pair<int, const char*>> clicks;             // (hold to select, button)
    // Expected decisions in the order Decisions returns them, each given by its hold's key.
    std::vector<std::pair<std::string, HoldDecision>> decisions; // key, decision
    // Whether the dialog must be hidden once the clicks are done.
    bool closed;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldDeletionsDialogTest : public ::testing::TestWithParam<HeldCase> {};

// The list has one top-level item per hold. Selecting a hold's first child makes it current.
// Clicks stop once the dialog has closed, so later clicks in a case only count while some hold is
// still open.
TEST_P(HeldDeletionsDialogTest, AnswersGoOutAndTheLastAnswerClosesIt) {
    const HeldCase& c = GetParam();
    std::vector<HeldChoice> choices;
    for (const Hold& hold : c.holds)
        choices.push_back(Choice(hold));
    CHeldDeletionsDlg dialog(choices);
    ExpectNoTextClipped(dialog);
    dialog.show();
    auto* list = Find<QTreeWidget>(dialog, "holdList");
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(c.holds.size()));
    for (const auto& [index, button] : c.clicks) {
        if (!dialog.isVisible())
            break;
        if (index >= 0)
            list->setCurrentItem(list->topLevelItem(index)->child(0));
        // With index -1 this compares currentHold to itself and only makes sure the call works.
        EXPECT_EQ(dialog.currentHold(), index >= 0 ? index : dialog.currentHold());
        Click(dialog, button);
    }
    EXPECT_EQ(!dialog.isVisible(), c.closed);
    std::vector<std::pair<std::string, HoldDecision>> got;
    for (const auto& [hold, decision] : dialog.Decisions())
        got.emplace_back(hold.key, decision);
    EXPECT_EQ(got, c.decisions);
}

// With nothing selected, the two confirms answer the holds in turn and the dialog closes after the
// last one. Restore on a mirror hold records nothing, so that dialog stays open. Later closes the
// dialog and leaves the unanswered hold. A second answer to one hold replaces its first answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldDeletionsDialogTest,
    ::testing::Values(HeldCase{"ConfirmEachInTurn",
                               {TwinHold("仕事", 2), MirrorHold("/home/ann/docs", 11)},
                               {{-1, "confirmButton"}, {-1, "confirmButton"}},
                               {{"仕事", HoldDecision::Confirm},
                                {"/home/ann/docs", HoldDecision::Confirm}},
                               true},
                      HeldCase{"RestoreIsForTwinPairsOnly",
                               {MirrorHold("/home/ann/docs", 11), TwinHold("仕事", 2)},
                               {{0, "restoreButton"}, {1, "restoreButton"}},
                               {{"仕事", HoldDecision::Restore}},
                               false},
                      HeldCase{"LaterLeavesTheRest",
                               {TwinHold("a", 1), TwinHold("b", 1)},
                               {{1, "restoreButton"}, {-1, "laterButton"}},
                               {{"b", HoldDecision::Restore}},
                               true},
                      HeldCase{"ASecondAnswerReplacesTheFirst",
                               {TwinHold("a", 1), TwinHold("b", 1)},
                               {{0, "confirmButton"}, {0, "restoreButton"}, {-1, "laterButton"}},
                               {{"a", HoldDecision::Restore}},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives the fake the home, config and data folders and a logon name, then stores default general
// settings for the tray to load.
class HeldCommandTest : public ::testing::Test {
protected:
    HeldCommandTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
        fake.SetLogonName("ann");
        SettingsStore store(fake);
        GeneralSettings general;
        EXPECT_EQ(store.SaveGeneralSettings(general), 0);
    }
    FakePlatform fake;
    Recorder messages;
};

// The menu item stays hidden until holds are stored and the menu is refreshed. Triggering it runs
// the hook synchronously: the hook confirms the current hold, which is the twin one, and presses
// Later, so the mirror hold stays undecided.
TEST_F(HeldCommandTest, MenuItemShowsWhileAHoldExistsAndTheAnswersAreRecorded) {
    COrvantaDlg tray(fake, messages);
    int opened = 0;
    DialogCommands commands;
    InstallRunCommands(tray, messages, commands,
                       {.runProgress = {}, .runHeld = [&](CHeldDeletionsDlg& dialog) {
                            ++opened;
                            EXPECT_EQ(Find<QTreeWidget>(dialog, "holdList")->topLevelItemCount(),
                                      2);
                            Click(dialog, "confirmButton");
                            Click(dialog, "laterButton");
                            return dialog.result();
                        }});
    tray.SetDialogCommands(commands);
    tray.Start({});
    tray.RefreshMenu();
    EXPECT_FALSE(tray.action(kCmdHeldDeletions)->isVisible());

    const Hold work = TwinHold("仕事", 4);
    const Hold docs = MirrorHold("/home/ann/docs", 30);
    ASSERT_EQ(StoreHold(fake, ReportFeature::Twin, work.key, work), 0);
    ASSERT_EQ(StoreHold(fake, ReportFeature::Mirror, docs.key, docs), 0);
    tray.RefreshMenu();
    QAction* item = tray.action(kCmdHeldDeletions);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("保留中の削除…"));
    item->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(tray.modalFlags(), 0u);
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Twin, "仕事"), HoldDecision::Confirm);
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Mirror, docs.key), HoldDecision::None);
    EXPECT_TRUE(messages.shown.empty());

    // A decision that cannot be written is said.
    fake.FailOn(FakeOp::WriteFileAtomic, {}, EROFS);
    item->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("「/home/ann/docs」の保留中の削除への指示を記録できませんでした。"));
    // Shuts the tray down before it goes out of scope along with the fake platform.
    tray.Shutdown();
}

TEST(HoldChoicesTest, RestoreIsRefusedForAMirrorSourceAndReportsFindTheirHold) {
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
    fake.SetLogonName("ann");
    const Hold docs = MirrorHold("/home/ann/docs", 10);
    const Hold work = TwinHold("仕事", 10);
    ASSERT_EQ(StoreHold(fake, ReportFeature::Mirror, docs.key, docs), 0);
    ASSERT_EQ(StoreHold(fake, ReportFeature::Twin, work.key, work), 0);
    // Restore is refused for a mirror hold with EINVAL, and the stored decision stays None.
    EXPECT_EQ(DecideHold(fake, docs, HoldDecision::Restore), EINVAL);
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Mirror, docs.key), HoldDecision::None);

    // As the runs report them: a source by its display name and mirror copy, a pair by name
    // and the side that lost the most.
    const orv::Report mirrorHeld{.code = ReportCode::SourceRemovalsHeld,
                                 .feature = ReportFeature::Mirror,
                                 .subject = "文書",
                                 .path = docs.second,
                                 .detail = "10"};
    const orv::Report twinHeld{.code = ReportCode::PairDeletionsHeld,
                               .feature = ReportFeature::Twin,
                               .subject = "仕事",
                               .path = work.second,
                               .detail = "10"};
    EXPECT_EQ(HoldOfReport(fake, mirrorHeld), docs);
    EXPECT_EQ(HoldOfReport(fake, twinHeld), work);
    orv::Report cleared = twinHeld;
    cleared.code = ReportCode::HoldCleared;
    cleared.path = work.first;
    // The key stays the same when the code and path differ, so a cleared report matches the
    // notification of the hold it clears.
    EXPECT_EQ(HoldNotificationKey(cleared), HoldNotificationKey(twinHeld));
    // The actions come as identifier and label pairs. Restore appears only for twin holds.
    EXPECT_EQ(HoldNotificationActions(ReportFeature::Mirror),
              (QStringList{"confirm", "確認", "later", "後で"}));
    EXPECT_EQ(HoldNotificationActions(ReportFeature::Twin),
              (QStringList{"confirm", "確認", "restore", "復元", "later", "後で"}));
}

// Runs only when the screenshot directory is set, and needs a Japanese font. The scale factor
// defaults to "1" and goes into each file name. Each dialog is shown at its minimum size, checked
// for clipped text, and grabbed as a PNG.
TEST(RunDialogs, ScreenshotRunDialogs) {
    const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "ORVANTA_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)";
    ASSERT_TRUE(ChooseJapaneseFont()) << "no Japanese font: install fonts-noto-cjk";
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    auto save = [&](QDialog& dialog, const QString& name) {
        dialog.resize(dialog.minimumSize());
        dialog.show();
        QApplication::processEvents();
        ExpectNoTextClipped(dialog);
        dialog.show();
        QApplication::processEvents();
        const QPixmap picture = dialog.grab();
        EXPECT_TRUE(
            picture.save(QDir(dir).filePath(QStringLiteral("%1-x%2.png").arg(name, scale)), "PNG"));
        dialog.hide();
    };
    WorkerJob job;
    job.title = "ドキュメント";
    SetJobCurrentItem(job, "/home/ann/ドキュメント/2026/報告書/第3四半期の売上と今後の見通し.docx");
    AddJobFlags(job, kBusy | kJobOneWay);
    CMirrorExecDlg progress(ProgressMode::Mirror, job);
    progress.resize(progress.minimumSize());
    progress.show();
    ASSERT_TRUE(WaitUntil([&] { return !Full(progress, "c1013").empty(); }));
    save(progress, QStringLiteral("progress"));

    WorkerJob twinJob;
    CMirrorExecDlg held(ProgressMode::Twin, twinJob);
    FakePlatform fake;
    // Sets the fake's UTC offset to nine hours, so the described hold shows its time in that
    // offset rather than in UTC.
    fake.SetUtcOffset(9 * 3600);
    const Hold work = TwinHold("仕事", 14);
    held.SetHoldsAtClose([&] { return std::vector<HeldChoice>{DescribeHold(fake, work)}; });
    held.show();
    held.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return held.showingHolds(); }));
    save(held, QStringLiteral("progress-held"));
    // Answering Later ends the held view, so the dialog is not left waiting when the test ends.
    held.show();
    Click(held, "holdLater");

    // The list dialog is fed a twin hold and a 120-entry mirror hold, so both kinds appear in its
    // screenshot.
    CHeldDeletionsDlg list(DescribeHolds(fake, {work, MirrorHold("/home/ann/写真", 120)}));
    save(list, QStringLiteral("held-deletions"));
}

} // namespace
} // namespace orv::ui
