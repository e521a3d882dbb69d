// The run-now progress dialog over a job record on the offscreen platform: the phase, title and
// item it follows, how it ends, and the holds that keep it open for their answers.

#include "RunDialogsFixture.h"
#include "ui/run/MirrorExecDlg.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

// A job's starting flags and the dialog mode, with the phase text they should show.
struct PhaseCase {
    const char* name;
    ProgressMode mode;
    std::uint32_t flags;
    const char* phase;
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressPhaseTest : public ::testing::TestWithParam<PhaseCase> {};

// Checks the title and the 10 ms refresh interval, then waits for a refresh to fill the phase text
// and checks that showing the dialog sets kJobWatched and no other bit.
TEST_P(ProgressPhaseTest, ShowsThePhaseOfTheJobAndMarksItWatched) {
    const PhaseCase& c = GetParam();
    WorkerJob job;
    AddJobFlags(job, c.flags);
    CMirrorExecDlg dialog(c.mode, job);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("実行中"));
    EXPECT_EQ(dialog.refreshTimer()->interval(), 10);
    dialog.show();
    // The phase text is written on a refresh, not at construction, so the test polls for it.
    ASSERT_TRUE(WaitUntil([&] { return !Full(dialog, "phaseText").empty(); }));
    EXPECT_EQ(Full(dialog, "phaseText"), c.phase);
    EXPECT_NE(GetJobState(job) & kJobWatched, 0u);
    EXPECT_EQ(GetJobState(job) & ~kJobWatched, c.flags) << "the dialog changes nothing else";
}

// In Mirror mode the removal text needs busy and removal without finished; a finished removal or a
// job not started shows the copy text. In Twin mode a sync run shows the compare and delete text,
// and a copy run or no run the copy text.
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

// Title and item follow the job as it changes, and with no holds provider a close request ends the
// dialog as Rejected with no decisions.
TEST(ProgressDialogTest, FollowsTheJobsTitleAndItemAndEndsOnTheCloseRequest) {
    WorkerJob job;
    job.title = "ドキュメント";
    CMirrorExecDlg dialog(ProgressMode::Mirror, job);
    EXPECT_EQ(dialog.Mode(), ProgressMode::Mirror);
    dialog.show();
    SetJobCurrentItem(job, "/home/ann/ドキュメント/報告.txt");
    ASSERT_TRUE(WaitUntil([&] { return !Full(dialog, "itemText").empty(); }));
    EXPECT_EQ(Full(dialog, "titleText"), "ドキュメント");
    EXPECT_EQ(Full(dialog, "itemText"), "/home/ann/ドキュメント/報告.txt");
    SetJobCurrentItem(job, "b.txt");
    ASSERT_TRUE(WaitUntil([&] { return Full(dialog, "itemText") == "b.txt"; }));

    dialog.RequestClose();
    EXPECT_TRUE(dialog.isVisible()) << "closes at its next refresh, not inside the step";
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.Decisions().empty());
}

// A 300-character title and a 400-character item must not widen the dialog; Full reads the whole
// text, so a size of 300 shows the title arrived whole.
TEST(ProgressDialogTest, ShortensLongTextsInsteadOfGrowing) {
    WorkerJob job;
    job.title = std::string(300, 'x');
    SetJobCurrentItem(job, "/" + std::string(400, 'y'));
    CMirrorExecDlg dialog(ProgressMode::Twin, job);
    dialog.show();
    QApplication::processEvents();
    // The size is taken before the long texts are waited for, so any growth they cause would show.
    const QSize before = dialog.size();
    ASSERT_TRUE(WaitUntil([&] { return Full(dialog, "titleText").size() == 300; }));
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), before);
    ExpectNoTextClipped(dialog);
}

// What ends the dialog by hand: the run is never touched.
class ProgressCloseTest : public ::testing::TestWithParam<const char*> {};

// Each way of closing by hand rejects the dialog and leaves every job flag but kJobWatched as it
// was.
TEST_P(ProgressCloseTest, ClosesTheDialogOnlyAndLeavesTheJobAlone) {
    const std::string how = GetParam();
    WorkerJob job;
    AddJobFlags(job, kBusy | kJobOneWay);
    CMirrorExecDlg dialog(ProgressMode::Mirror, job);
    dialog.show();
    QApplication::processEvents();
    if (how == "CloseButton") {
        EXPECT_EQ(Find<QPushButton>(dialog, "closeButton")->text(), QStringLiteral("閉じる"));
        // Being the default button, it is also what Enter presses.
        EXPECT_TRUE(Find<QPushButton>(dialog, "closeButton")->isDefault());
        Click(dialog, "closeButton");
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

// Closing with holds: the provider is called once at close, the hold box replaces the close
// button, and each hold needs an answer before the dialog goes.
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
    // The hold box stays hidden until the close asks for holds.
    EXPECT_FALSE(Find<QWidget>(dialog, "holdBox")->isVisible());

    dialog.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return dialog.showingHolds(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Find<QWidget>(dialog, "holdBox")->isVisible());
    EXPECT_FALSE(Find<QWidget>(dialog, "closeButton")->isVisible());
    EXPECT_EQ(Find<QLabel>(dialog, "holdText")->text(),
              QStringLiteral("双子フォルダ「仕事」: 3 件の削除 (2023-11-14 22:13 から)"));
    auto* entries = Find<QListWidget>(dialog, "holdEntries");
    // One entry per held deletion: three for the first hold's count of 3.
    ASSERT_EQ(entries->count(), 3);
    EXPECT_EQ(entries->item(0)->text(), QStringLiteral("姉のフォルダ /f0.txt"));
    EXPECT_EQ(entries->item(1)->text(), QStringLiteral("妹のフォルダ /f1.txt"));
    EXPECT_TRUE(Find<QWidget>(dialog, "holdRestoreButton")->isVisible());

    // Esc and the close box wait for an answer.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &esc);
    dialog.close();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());

    // Restore answers the first hold and moves to the second; the dialog stays open.
    Click(dialog, "holdRestoreButton");
    EXPECT_TRUE(dialog.isVisible());
    // Only the start of the text, through the count, is compared.
    EXPECT_EQ(Find<QLabel>(dialog, "holdText")->text().left(14),
              QStringLiteral("双子フォルダ「音楽」: 12"));
    ExpectNoTextClipped(dialog);
    dialog.show();
    // Later on the last hold closes the dialog; both holds appear in Decisions in order, the later
    // one with None.
    Click(dialog, "holdLaterButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(dialog.Decisions().size(), 2u);
    EXPECT_EQ(dialog.Decisions()[0].first, work);
    EXPECT_EQ(dialog.Decisions()[0].second, HoldDecision::Restore);
    EXPECT_EQ(dialog.Decisions()[1].first, music);
    EXPECT_EQ(dialog.Decisions()[1].second, HoldDecision::None) << "later withdraws";
}

// A hold answered elsewhere (its notification, the command line) is not asked about: one
// answered before the run's end is left out, one on show is left as soon as it is answered.
TEST(ProgressDialogTest, StopsAskingOnceAHoldIsAnsweredElsewhere) {
    WorkerJob job;
    CMirrorExecDlg dialog(ProgressMode::Twin, job);
    const Hold work = TwinHold("仕事", 3);
    const Hold music = TwinHold("音楽", 12);
    // 仕事 counts as answered from the start; 音楽 joins the list once the dialog is showing it.
    std::vector<std::string> answered{"仕事"};
    dialog.SetHoldsAtClose([&] { return std::vector<HeldChoice>{Choice(work), Choice(music)}; });
    dialog.SetAnsweredElsewhere([&](const Hold& hold) {
        return std::find(answered.begin(), answered.end(), hold.key) != answered.end();
    });
    dialog.show();
    dialog.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return dialog.showingHolds(); }));
    EXPECT_EQ(Find<QLabel>(dialog, "holdText")->text().left(10),
              QStringLiteral("双子フォルダ「音楽」")); // 仕事 was answered already

    answered.push_back("音楽");
    // No click: the dialog sees at a refresh that its last hold is answered and closes by itself.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_TRUE(dialog.Decisions().empty()) << "the answers given elsewhere stand";
}

// A Mirror hold hides restore, and confirming it closes the dialog with one Confirm decision.
TEST(ProgressDialogTest, MirrorHoldOffersNoRestore) {
    WorkerJob job;
    CMirrorExecDlg dialog(ProgressMode::Mirror, job);
    const Hold docs = MirrorHold("/home/ann/docs", 15);
    dialog.SetHoldsAtClose([&] { return std::vector<HeldChoice>{Choice(docs)}; });
    dialog.show();
    dialog.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return dialog.showingHolds(); }));
    EXPECT_FALSE(Find<QWidget>(dialog, "holdRestoreButton")->isVisible());
    EXPECT_EQ(Find<QLabel>(dialog, "holdText")->text(),
              QStringLiteral("移身フォルダの元のフォルダ「/home/ann/docs」: 15 件の削除 "
                             "(2023-11-14 22:13 から)"));
    Click(dialog, "holdConfirmButton");
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(dialog.Decisions().size(), 1u);
    EXPECT_EQ(dialog.Decisions()[0].second, HoldDecision::Confirm);
}

} // namespace
} // namespace orv::ui
