// Exit on a fixture home folder with the real platform: every job stopped, the icon gone and,
// with the removal asked for, everything Orvanta stored for the user gone while the user's
// folders and other programs' files stay.

#include "platform/linux/LinuxPlatform.h"
#include "records/ReportLog.h"
#include "records/RunRecords.h"
#include "settings/SettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "ui/tray/OrvantaDlg.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <filesystem>

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

class NoMessages final : public MessagePresenter {
public:
    void ShowMessage(const QString& text, const QString&, MessageIcon) override { shown << text; }
    QStringList shown;
};

// Fixture that points HOME and the three XDG variables into a temporary folder, then fills it with
// the user's own files and with everything the program stores, so that exit can be checked for
// what it takes and what it keeps.
class TrayExitTest : public ::testing::Test {
protected:
    TrayExitTest() {
        // Members are built in declaration order, so the temporary folder already exists when
        // these variables are pointed into it.
        env.Set("HOME", home.path().string());
        env.Set("XDG_CONFIG_HOME", (home / ".config").string());
        env.Set("XDG_DATA_HOME", (home / ".local/share").string());
        env.Set("XDG_STATE_HOME", (home / ".local/state").string());
        fs::create_directories(home / "Desktop");
        fs::create_directories(home / ".config/gtk-3.0");
        // The user's one bookmark; after removal the file must hold exactly this line again, with
        // the program's own bookmark gone.
        test::WriteFile(home / ".config/gtk-3.0/bookmarks", "file:///srv/music Music\n");
        // A file of the user's inside the Forgets folder, which removal must leave alone.
        test::WriteFile(home / "Forgets/keep.txt", "the user's file");
        // Two entries, one being the Forgets folder; after removal only the other line may remain.
        test::WriteFile(home / ".hidden", "Forgets\nsecret\n");
        // Another program's file in the same company folder; its presence is what keeps that
        // folder from being deleted along with the settings file.
        test::WriteFile(home / ".config/Pelmoro/Tool.reg", "another program of the company\n");

        // With the desktop, favourites and startup links asked for, Start later creates the
        // desktop link, the bookmark and the autostart entry that the test checks; each save
        // returns 0 on success.
        SettingsStore store(platform);
        ForgetsSettings f;
        f.enabled = 1;
        f.folder = (home / "Forgets").string();
        f.desktopLink = 1;
        f.favouritesLink = 1;
        EXPECT_EQ(store.SaveForgetsSettings(f), 0);
        GeneralSettings g;
        g.startupLink = 1;
        EXPECT_EQ(store.SaveGeneralSettings(g), 0);
        // The list file lives under the data folder in a folder named after the logon name; it,
        // its .ctime and .new companions and the four record files beside it must all be gone
        // after removal.
        listFile = home / ".local/share/Orvanta" / platform.LogonName() / "SyncData(pair).txt";
        test::WriteFile(listFile, "list");
        test::WriteFile(listFile.string() + ".ctime", "its change times");
        test::WriteFile(listFile.string() + ".new", "a stopped run's draft");
        for (const char* record : {"holds.txt", "folders.txt", "runs.txt", "granularity.txt"})
            test::WriteFile(listFile.parent_path() / record, "a record");
        // The report log and the last-run record are written into the state folder, which removal
        // must also take as a whole.
        ReportLog log(platform, home / ".local/state/Orvanta");
        EXPECT_EQ(log.Append("a report"), 0);
        EXPECT_EQ(SaveLastRun(platform, RunRecordFile(log.folder()),
                              LastRun{.feature = ReportFeature::Mirror, .by = "tray"}),
                  0);
    }

    // Declared first, so it is built before the environment and the platform and destroyed after
    // them.
    test::TempDir home;
    test::ScopedEnv env;
    LinuxPlatform platform;
    NoMessages messages;
    fs::path listFile;
};

// The order matters: Start creates the links, the removal flag is set, and only Shutdown acts on
// it.
TEST_F(TrayExitTest, ExitWithRemovalTakesEverythingStoredAndLeavesTheUsersFolders) {
    COrvantaDlg tray(platform, messages);
    tray.SetLogFolder(home / ".local/state/Orvanta");
    tray.Start({});
    // The start made the places the settings ask for.
    ASSERT_TRUE(fs::exists(home / ".config/autostart/Orvanta.desktop"));
    ASSERT_TRUE(fs::is_symlink(home / "Desktop/忘却フォルダ"));
    ASSERT_NE(test::ReadFile(home / ".config/gtk-3.0/bookmarks").find("忘却フォルダ"),
              std::string::npos);

    tray.SetDeleteSettingsAtExit(true);
    tray.Shutdown();
    EXPECT_FALSE(tray.core().TimerRunning());
    EXPECT_FALSE(tray.trayIcon()->isVisible());

    EXPECT_FALSE(fs::exists(home / ".config/Pelmoro/Orvanta.reg"));
    EXPECT_FALSE(fs::exists(home / ".config/autostart/Orvanta.desktop"));
    // symlink_status looks at the link itself, so a link left pointing at a missing target would
    // still count as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / "Desktop/忘却フォルダ")));
    EXPECT_EQ(test::ReadFile(home / ".config/gtk-3.0/bookmarks"), "file:///srv/music Music\n");
    EXPECT_EQ(test::ReadFile(home / ".hidden"), "secret\n");
    EXPECT_FALSE(fs::exists(listFile));
    EXPECT_FALSE(fs::exists(home / ".local/share/Orvanta"));
    EXPECT_FALSE(fs::exists(home / ".local/state/Orvanta"));
    // Another program's settings keep the company folder; the user's folders stay whole.
    EXPECT_TRUE(fs::exists(home / ".config/Pelmoro/Tool.reg"));
    EXPECT_EQ(test::ReadFile(home / "Forgets/keep.txt"), "the user's file");
    EXPECT_TRUE(fs::exists(home / "Desktop"));
    // Removal must finish without a single message box.
    EXPECT_TRUE(messages.shown.isEmpty()); // nobody else records this program
}

// Without the removal flag, exit leaves the settings file, the autostart entry, the list file and
// the .hidden entry in place.
TEST_F(TrayExitTest, PlainExitKeepsEverything) {
    {
        COrvantaDlg tray(platform, messages);
        tray.Start({});
    } // destroyed: Shutdown runs once, from the destructor
    EXPECT_TRUE(fs::exists(home / ".config/Pelmoro/Orvanta.reg"));
    EXPECT_TRUE(fs::exists(home / ".config/autostart/Orvanta.desktop"));
    EXPECT_TRUE(fs::exists(listFile));
    EXPECT_EQ(test::ReadFile(home / ".hidden"), "Forgets\nsecret\n");
}

} // namespace
} // namespace orv::ui
