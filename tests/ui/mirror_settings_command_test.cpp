// The Mirror settings command run from the tray over a fake platform: what OK and Cancel leave
// behind, the folder made, and the refusals of folders the records or the engines cannot take.

#include "FolderDialogsFixture.h"
#include "support/CaseName.h"
#include "ui/mirror/MirrorFolderDlg.h"
#include "ui/tray/InstallCommands.h"
#include "ui/tray/MenuModel.h"
#include "ui/tray/OrvantaDlg.h"

#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

// Fixture for the Mirror settings command over the fake platform. It stores three sources in the
// order Docs, Photos, Music, plus default general settings, before the tray is built, so the tray
// starts from these records.
class MirrorCommandTest : public FolderHome {
protected:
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
        // Stands in for the modal dialog run. While the dialog is up, it checks that the tray has
        // set only the Mirror modal flag and has stopped its timer, then applies the test's own
        // steps.
        hooks.runMirror = [this](CMirrorFolderDlg& d) {
            EXPECT_EQ(tray->modalFlags(), kModalMirrorSettings);
            EXPECT_FALSE(tray->core().TimerRunning());
            if (during)
                during(d);
            // A refused accept leaves the result at 0. Rejecting turns any outcome other than
            // Accepted into an explicit cancel, so the command always gets a finished dialog.
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        // Confirmation questions and folder choices go through the fixture's seams, so tests can
        // set the answer and the chosen folder and read what was asked.
        hooks.ask = seams.ask;
        hooks.chooseFolder = seams.chooseFolder;
        Install();
    }

    // The dialog commands must be installed before the tray loads and arms. LoadAtStart reads the
    // records saved in the constructor, so state().mirror starts with three sources.
    void Install() {
        DialogCommands commands;
        InstallSettingsCommands(*tray, messages, commands, hooks);
        tray->SetDialogCommands(commands);
        tray->core().LoadAtStart();
        tray->core().Arm(false, false);
    }

    // Runs synchronously: the hook has run, and the dialog is closed, by the time this returns.
    void Run() { tray->RunCommand(kCmdMirrorSettings); }

    SettingsCommandHooks hooks;
    std::unique_ptr<COrvantaDlg> tray;
    std::function<void(CMirrorFolderDlg&)> during;
};

// Removals and a new folder text are made in the dialog and then dropped. The settings file is
// compared byte for byte, neither folder may appear, and the modal flag must be cleared with the
// timer running again.
TEST_F(MirrorCommandTest, CancelChangesNothingAndReArms) {
    const std::string before = SettingsFile();
    during = [](CMirrorFolderDlg& d) {
        Select(d.list(), {0, 1});
        Click(d, "removeSourcesButton");
        Find<QLineEdit>(d, "mirrorFolderEdit")->setText("/fixture/user/elsewhere");
        d.reject();
    };
    Run();
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_FALSE(fake.Exists("/fixture/user/mirror"));
    EXPECT_FALSE(fake.Exists("/fixture/user/elsewhere"));
    EXPECT_EQ(tray->modalFlags(), 0u);
    EXPECT_TRUE(tray->core().TimerRunning());
    EXPECT_EQ(tray->core().state().mirror.sources.size(), 3u);
}

TEST_F(MirrorCommandTest, OkMakesTheFolderAndStoresTheListWithoutLeftovers) {
    during = [](CMirrorFolderDlg& d) {
        Select(d.list(), {0});
        // Docs and Photos are left, still in their stored order, and the interval goes from the
        // sample value to 12.
        Click(d, "removeSourcesButton"); // the last stored entry (Music) goes
        Find<QSpinBox>(d, "intervalUpDown")->setValue(12);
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
    EXPECT_EQ(SettingsFile().find("フォルダ2"), std::string::npos) << "the old third value";
    // Opening and closing with OK again keeps the stored order.
    during = [](CMirrorFolderDlg& d) { d.accept(); };
    // A second OK with no edits must neither reverse nor reorder the list saved by the first.
    Run();
    MirrorSettings again;
    SettingsStore(fake).LoadMirrorSettings(again);
    EXPECT_EQ(again.sources, loaded.sources);
}

// With the feature on, an empty folder text is refused with one error message. With it switched
// off, the same empty text is accepted and stored as an empty folder with the feature disabled.
TEST_F(MirrorCommandTest, TheFolderTextIsOptionalOnlyWhileTheFeatureIsOff) {
    during = [](CMirrorFolderDlg& d) {
        Find<QLineEdit>(d, "mirrorFolderEdit")->setText("");
        d.accept(); // refused: the feature is on
        EXPECT_EQ(d.result(), 0);
        // Switches the feature off, since the sample settings have it on.
        Click(d, "useMirrorCheck");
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

// A plain file sits where a parent folder would have to be, so making the Mirror folder fails. One
// message is shown and the settings file stays byte-identical.
TEST_F(MirrorCommandTest, AFolderThatCannotBeMadeIsSaidAndNothingIsStored) {
    fake.AddFile("/fixture/user/file", "x");
    const std::string before = SettingsFile();
    during = [](CMirrorFolderDlg& d) {
        Find<QLineEdit>(d, "mirrorFolderEdit")->setText("/fixture/user/file/mirror");
        d.accept();
    };
    Run();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"移身フォルダが作れませんでした。 / 移身フォルダエラー"});
    EXPECT_EQ(SettingsFile(), before);
}

// The stored folder's volume is labelled STICK, and after unmounting, the same path no longer lies
// on that volume. Refusing the question (which must name the label) leaves the folder unmade. A
// second run answered yes makes it.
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
        // When the question is refused, the accept does not go through; rejecting lets Run return.
        if (d.result() != QDialog::Accepted)
            d.reject();
    };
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
    const char* name;
    // Applied to the open dialog just before accept. It gets the fixture so it can add folders to
    // the fake platform and set the chooser's answer.
    std::function<void(FolderHome&, CMirrorFolderDlg&)> edit;
    std::string message; // a part of the one message shown
    // A substring that must not appear anywhere in the settings file after the refusal.
    std::string notStored;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const MirrorRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class MirrorRefusal : public MirrorCommandTest,
                      public ::testing::WithParamInterface<MirrorRefusalCase> {};

// For each case: edit, accept, then check for exactly one message containing the expected text,
// with the refused value absent from the file and all three stored sources kept.
TEST_P(MirrorRefusal, IsSaidByNameAndNothingIsStored) {
    const MirrorRefusalCase& c = GetParam();
    fake.AddFolder("/srv/other/docs");
    during = [&](CMirrorFolderDlg& d) {
        c.edit(*this, d);
        d.accept();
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

// Makes the folder in the fake platform and sets it as the chooser's answer, so clicking add
// brings exactly this path into the list.
void AddFolder(FolderHome& h, CMirrorFolderDlg& d, const char* path) {
    h.fake.AddFolder(path);
    h.chosen = QString::fromUtf8(path);
    Click(d, "addSourceButton");
}

// CaseName turns each descriptive case name into a valid test name.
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
                              // Lies under /fixture/user/mirror, the Mirror folder that the other
                              // tests see being made.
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
        MirrorRefusalCase{
            "a Mirror folder moved into a source",
            [](FolderHome&, CMirrorFolderDlg& d) {
                // Moves the Mirror folder under the stored Docs source instead of adding a source.
                Find<QLineEdit>(d, "mirrorFolderEdit")->setText("/fixture/user/docs/mirror");
            },
            "「/fixture/user/docs」は移身フォルダ「/fixture/user/docs/mirror」を含む",
            "docs/mirror"}),
    [](const auto& info) { return test::CaseName(info.param.name); });

} // namespace
} // namespace orv::ui
