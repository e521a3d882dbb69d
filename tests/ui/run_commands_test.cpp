// The run commands from the tray: whole Mirror runs on the real platform over a fixture home,
// started by the tray's command and followed by the progress dialog; the held deletions command
// over the fake platform.

#include "RunDialogsFixture.h"
#include "platform/linux/LinuxPlatform.h"
#include "settings/SettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "sync/RunSupport.h"
#include "ui/run/HeldDeletionsDlg.h"
#include "ui/run/MirrorExecDlg.h"
#include "ui/tray/InstallCommands.h"
#include "ui/tray/OrvantaDlg.h"

#include <QAction>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// --- whole runs on the real platform -------------------------------------------------------

// A fixture home with a Mirror folder and one source, the tray over it on a fast tick.
class RealRunTest : public ::testing::Test {
protected:
    // Makes the runtime directory owner-only before XDG_RUNTIME_DIR points at it, since the XDG
    // base directory rules expect mode 0700 there. It then moves HOME, the XDG roots and TZ into
    // the temporary home, so the platform and settings store built below use only paths inside the
    // fixture.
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
        // Twenty source files, each of a different size: f0.txt holds 1000 bytes and f19.txt holds
        // 1019. The tests below expect exactly these 20 copies.
        for (int i = 0; i < 20; ++i)
            test::WriteFile(home / "docs" / ("f" + std::to_string(i) + ".txt"),
                            std::string(1000 + i, 'd'));
        // The platform is built only after the environment has been set, so any paths it takes
        // from the environment point into the fixture.
        platform = std::make_unique<LinuxPlatform>();
        SettingsStore store(*platform);
        MirrorSettings m;
        m.enabled = true;
        m.folder = (home / "mirror").string();
        // One source, titled 文書 and pointing at the docs folder. The first test expects this title
        // to stay on the progress dialog after the run.
        m.sources = {{"文書", source()}};
        // EXPECT is used rather than ASSERT because gtest's ASSERT_* macros only work in functions
        // that return void, and a constructor is not one; a result of 0 means the save worked.
        EXPECT_EQ(store.SaveMirrorSettings(m), 0);
        GeneralSettings general;
        EXPECT_EQ(store.SaveGeneralSettings(general), 0);
        // The tray is made last, after both settings files exist on disk.
        tray = std::make_unique<COrvantaDlg>(*platform, messages);
    }
    ~RealRunTest() override {
        // Shutdown runs while the platform and home still exist. The tray is also reset first,
        // before the destructor body ends and the other members go.
        tray->Shutdown();
        tray.reset();
    }

    std::string source() const { return (home / "docs").string(); }
    // The place where the run is expected to put the copy of the single source.
    fs::path copy() const { return home / "mirror" / "移身" / "docs"; }
    // Counts the direct entries of the copy, so a subfolder would count as one entry. The count is
    // 0 while the copy does not exist yet.
    std::size_t CopiedFiles() const {
        std::size_t n = 0;
        if (fs::is_directory(copy()))
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(copy()))
                ++n;
        return n;
    }

    // The test's hooks go into InstallRunCommands, so they stand in for the dialogs' exec. The
    // commands are then handed to the tray before it starts on its fast tick.
    void Start(RunCommandHooks hooks) {
        DialogCommands commands;
        InstallRunCommands(*tray, messages, commands, std::move(hooks));
        tray->SetDialogCommands(commands);
        tray->SetTickInterval(5);
        tray->Start({});
    }

    // Runs the Mirror folder now; the dialog as `during` leaves it (with a time limit).
    void RunMirrorNow() {
        // RunCommand returns only after the runProgress hook does. By then both the modal flag and
        // the progress pointer must be cleared again.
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
    // The timer is parented to the dialog, so it is dropped with the dialog. If it fires, done(-1)
    // makes exec return -1 and the test records a failure.
    QTimer::singleShot(ms, &dialog, [&dialog] {
        ADD_FAILURE() << "the dialog did not close in time";
        dialog.done(-1);
    });
    return dialog.exec();
}

TEST_F(RealRunTest, DialogFollowsAMirrorRunUntilItsEndAsksItToClose) {
    std::set<std::string> phases;
    bool requested = false;
    std::uint32_t modalDuring = 0;
    // Inside the hook the tray's state must point at this very dialog, and its modal flags must be
    // kModalRunMirror alone.
    Start({.runProgress =
               [&](CMirrorExecDlg& dialog) {
                   EXPECT_EQ(tray->core().state().progress, &dialog);
                   modalDuring = tray->modalFlags();
                   // Each refresh tick records the phase label and the close request, so the set
                   // gathers every phase the dialog showed.
                   QObject::connect(dialog.refreshTimer(), &QTimer::timeout, &dialog, [&] {
                       phases.insert(Full(dialog, "phaseText"));
                       requested = dialog.closeRequested();
                   });
                   const int result = ExecWithin(dialog, 30000);
                   // Read once more after exec, because the last refresh tick may come before the
                   // run's end asks the dialog to close.
                   requested = dialog.closeRequested();
                   EXPECT_EQ(Full(dialog, "titleText"), "文書") << "the last job's title stays";
                   return result;
               },
           .runHeld = {}});
    RunMirrorNow();
    EXPECT_EQ(modalDuring, kModalRunMirror);
    EXPECT_TRUE(requested);
    EXPECT_EQ(CopiedFiles(), 20u);
    EXPECT_TRUE(tray->core().MirrorIdle());
    // Only the copy phase and the removal phase may ever have shown.
    for (const std::string& phase : phases)
        EXPECT_TRUE(phase == "ファイル検索と複写処理" || phase == "削除処理") << phase;
    EXPECT_EQ(GetJobState(tray->core().state().mirrorJob), 0u) << "reset once it had ended";
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RealRunTest, ClosingTheDialogEarlyLeavesTheRunGoing) {
    Start({.runProgress =
               [&](CMirrorExecDlg& dialog) {
                   // "閉じる" once the run works.
                   auto* poll = new QTimer(&dialog);
                   // Polls on every tick and clicks the close button once the busy word carries
                   // kBusyMirror. This closes the dialog while the run is still working.
                   QObject::connect(poll, &QTimer::timeout, &dialog, [&] {
                       if ((tray->core().BusyWord() & kBusyMirror) != 0)
                           Click(dialog, "closeButton");
                   });
                   poll->start(1);
                   return ExecWithin(dialog, 30000);
               },
           .runHeld = {}});
    RunMirrorNow();
    // Right after the command returns, the run is still busy and the tray's timer still runs.
    // Closing the dialog only ended the dialog.
    EXPECT_FALSE(tray->core().MirrorIdle()) << "the run goes on without the dialog";
    EXPECT_NE(tray->core().BusyWord() & kBusyMirror, 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
    // Waits up to 30000 ms for the run to end. It then checks that the run copied all 20 files and
    // that kJobCancel was never set.
    ASSERT_TRUE(WaitUntil([&] { return tray->core().MirrorIdle(); }, 30000));
    EXPECT_EQ(CopiedFiles(), 20u);
    EXPECT_EQ(GetJobState(tray->core().state().mirrorJob) & kJobCancel, 0u);
}

TEST_F(RealRunTest, RemovalsHeldDuringTheRunKeepTheDialogOpenForTheAnswer) {
    std::vector<std::string> shown;
    bool answer = false;
    Start({.runProgress =
               [&](CMirrorExecDlg& dialog) {
                   QObject::connect(dialog.refreshTimer(), &QTimer::timeout, &dialog, [&] {});
                   // On the first run `answer` is false, so the dialog just closes at the run's
                   // end. Only the second run installs the poll below.
                   if (answer) {
                       // Answered once the run is over and its hold shows.
                       auto* poll = new QTimer(&dialog);
                       // Polls every 20 ms until the hold view shows. It records the hold label
                       // and the entry count, checks that the restore button is hidden, then
                       // confirms.
                       QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, &shown, poll] {
                           if (!dialog.showingHolds())
                               return;
                           poll->stop();
                           shown.push_back(Find<QLabel>(dialog, "holdText")->text().toStdString());
                           shown.push_back(
                               std::to_string(Find<QListWidget>(dialog, "holdEntries")->count()));
                           EXPECT_FALSE(Find<QWidget>(dialog, "holdRestoreButton")->isVisible());
                           Click(dialog, "holdConfirmButton");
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
    // Second run: 19 of the 20 copies would be removed, so the run holds them and waits for the
    // answer in the dialog.
    answer = true;
    RunMirrorNow();
    ASSERT_EQ(shown.size(), 2u) << "the dialog closed without showing the hold";
    EXPECT_TRUE(shown[0].starts_with("移身フォルダの元のフォルダ「" + source() + "」: 19 件の削除"))
        << shown[0];
    EXPECT_EQ(shown[1], "19");
    // Confirming only records the decision, Confirm, under the Mirror feature and keyed by the
    // source path. No copy is removed yet, and the held deletions action exists on the tray.
    EXPECT_EQ(CopiedFiles(), 20u) << "nothing removed while held";
    EXPECT_EQ(ReadHoldDecision(*platform, ReportFeature::Mirror, source()), HoldDecision::Confirm);
    EXPECT_TRUE(tray->action(kCmdHeldDeletions) != nullptr);

    // The next run acts on the answer.
    answer = false;
    // Third run: it applies the confirmed removal, so only the copy of f0.txt remains, and the
    // stored holds are emptied.
    RunMirrorNow();
    EXPECT_EQ(CopiedFiles(), 1u);
    EXPECT_TRUE(LoadHolds(*platform).empty());
    EXPECT_TRUE(messages.shown.empty());
}

// --- the held deletions command ----------------------------------------------------------

class HeldCommandTest : public ::testing::Test {
protected:
    // A fake home with config and data folders, with general settings saved before any tray is
    // made.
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
    // With no stored hold, the refreshed menu hides the held deletions item.
    EXPECT_FALSE(tray.action(kCmdHeldDeletions)->isVisible());

    const Hold work = TwinHold("仕事", 4);
    const Hold docs = MirrorHold("/home/ann/docs", 30);
    // One Twin hold and one Mirror hold are stored. After the next RefreshMenu the item is shown
    // and enabled.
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
    // Only the Twin hold's answer is recorded as Confirm, and the Mirror hold stays at None. The
    // modal flag is clear again after the dialog.
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Twin, "仕事"), HoldDecision::Confirm);
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Mirror, docs.key), HoldDecision::None);
    EXPECT_TRUE(messages.shown.empty());

    // A decision that cannot be written is said.
    fake.FailOn(FakeOp::WriteFileAtomic, {}, EROFS);
    // With every atomic file write failing with EROFS, triggering again must give exactly one
    // message, and it names the Mirror hold's path.
    item->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("「/home/ann/docs」の保留中の削除への指示を記録できませんでした。"));
    // The tray here is a local, so it is shut down explicitly before the end of the test.
    tray.Shutdown();
}

} // namespace
} // namespace orv::ui
