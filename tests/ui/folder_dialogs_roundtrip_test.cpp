// What the Mirror and Twin settings dialogs store is what orvanta-cli reads and runs: the first
// start's four settings commands on the real platform over a fixture home, then orvanta-cli
// settings list and run.

#include "../cli/CliProcess.h"
#include "DialogTestSupport.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "ui/desktop/OthersSetupDlg.h"
#include "ui/forgets/ForgetsFolderDlg.h"
#include "ui/mirror/MirrorFolderDlg.h"
#include "ui/tray/InstallCommands.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QLineEdit>

#include <filesystem>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// The fixture home is a real temporary folder, so the tray runs on the Linux platform and the
// command-line runs read the same files that its first start writes there.
TEST(FolderDialogsRoundTrip, WhatTheDialogsStoreIsListedAndRunByTheCommandLine) {
    test::TempDir home;
    const test::Environment env = test::FixtureEnvironment(home.path());
    test::ScopedEnv scoped;
    // The fixture environment is set in this process as well as passed to each RunCli child, so
    // the dialogs and the command line resolve the same settings file.
    for (const auto& [name, value] : env)
        scoped.Set(name, value);
    // Each file is checked after a run: a.txt must show up in the mirror copy, and e.txt and y.txt
    // must each cross to the other twin.
    test::WriteFile(home / "src/a.txt", "mirrored");
    test::WriteFile(home / "elder/e.txt", "from the elder");
    test::WriteFile(home / "younger/y.txt", "from the younger");
    const std::string mirror = (home / "mirror").string();
    const std::string src = (home / "src").string();
    const std::string elder = (home / "elder").string();
    const std::string younger = (home / "younger").string();

    LinuxPlatform platform;
    Recorder messages;
    COrvantaDlg tray(platform, messages);
    SettingsCommandHooks hooks;
    // Every folder chooser answers with src, so the mirror dialog's add button registers src,
    // under the name taken from its last path part.
    hooks.chooseFolder = [&](QWidget*, const QString&, const QString&) {
        return QString::fromStdString(src);
    };
    hooks.runMirror = [&](CMirrorFolderDlg& d) {
        Click(d, "useMirrorCheck");
        Find<QLineEdit>(d, "mirrorFolderEdit")->setText(QString::fromStdString(mirror));
        Click(d, "addSourceButton");
        d.accept();
        return d.result();
    };
    // The twin dialog's register button opens a nested dialog; this fills its name and both
    // folders and reports Accepted without showing it.
    hooks.runNested = [&](QDialog& d) {
        Find<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("Pair"));
        Find<QLineEdit>(d, "elderFolderEdit")->setText(QString::fromStdString(elder));
        Find<QLineEdit>(d, "youngerFolderEdit")->setText(QString::fromStdString(younger));
        return int(QDialog::Accepted);
    };
    hooks.runTwins = [&](CSyncFolderDlg& d) {
        Click(d, "useTwinsCheck");
        Click(d, "registerButton");
        d.accept();
        return d.result();
    };
    std::vector<std::string> opened;
    // Forgets is cancelled, so the four names in opened show that the first start goes on past a
    // cancelled dialog.
    hooks.runForgets = [&](CForgetsFolderDlg& d) {
        opened.push_back("forgets");
        d.reject();
        return d.result();
    };
    hooks.runOthers = [&](COthersSetupDlg& d) {
        opened.push_back("others");
        d.accept();
        return d.result();
    };
    // The earlier hooks are copied before they are replaced, so each wrapper records the dialog's
    // name and then hands it to the copy that does the work.
    auto mirrorDialog = hooks.runMirror;
    hooks.runMirror = [&](CMirrorFolderDlg& d) {
        opened.push_back("mirror");
        return mirrorDialog(d);
    };
    auto twinDialog = hooks.runTwins;
    hooks.runTwins = [&](CSyncFolderDlg& d) {
        opened.push_back("twins");
        return twinDialog(d);
    };
    DialogCommands commands;
    InstallSettingsCommands(tray, messages, commands, hooks);
    tray.SetDialogCommands(commands);
    // Nothing saved yet: the first start runs the four settings commands in turn.
    tray.Start(QString());
    EXPECT_EQ(opened, (std::vector<std::string>{"forgets", "mirror", "twins", "others"}));
    tray.Shutdown();
    // The streamed text is evaluated only on failure, and the list is not empty then, so shown[0]
    // is never read from an empty list.
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
    ASSERT_TRUE(fs::is_directory(mirror)) << "made on OK";

    // settings list must show the source as "src;" plus its path, the elder and the younger each
    // after "Pair;", and the mirror folder.
    const auto listed = test::RunCli({"settings", "list"}, env);
    ASSERT_EQ(listed.status, 0) << listed.err;
    for (const std::string& text :
         {"src;" + src, "Pair;" + elder + ";", "Pair;" + younger + ";", mirror})
        EXPECT_NE(listed.out.find(text), std::string::npos) << text << "\n" << listed.out;

    // The mirror run copies src into the source's own folder, under the subfolder below the mirror
    // folder.
    const auto mirrorRun = test::RunCli({"run", "mirror"}, env);
    EXPECT_EQ(mirrorRun.status, 0) << mirrorRun.err;
    EXPECT_EQ(test::ReadFile(home / "mirror/移身/src/a.txt"), "mirrored");
    // One twin run copies both ways: the elder's file reaches the younger and the younger's file
    // reaches the elder.
    const auto twinRun = test::RunCli({"run", "twins"}, env);
    EXPECT_EQ(twinRun.status, 0) << twinRun.err;
    EXPECT_EQ(test::ReadFile(home / "younger/e.txt"), "from the elder");
    EXPECT_EQ(test::ReadFile(home / "elder/y.txt"), "from the younger");
}

} // namespace
} // namespace orv::ui
