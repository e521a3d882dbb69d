// The tray program started over a settings file that cannot be read: it says so in a message
// box instead of starting with the defaults in silence, runs no first-run dialogs, keeps every
// feature off, and leaves the file where it is until a dialog saves.

#include "platform/fake/FakePlatform.h"
#include "records/ReportLog.h"
#include "settings/SettingsStore.h"
#include "ui/common/QtText.h"
#include "ui/tray/OrvantaDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::ui {
namespace {

const Path kStore = "/fixture/user/.config/Pelmoro/Orvanta.reg";
const std::string kBroken = "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n"
                            "\"Registry\"=dword:00000064\n"
                            "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Mirror]\n"
                            "\"使用\"=dword:0000";

class Recorder final : public MessagePresenter {
public:
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        texts.push_back(text);
        captions.push_back(caption);
        icons.push_back(icon);
    }
    std::vector<QString> texts;
    std::vector<QString> captions;
    std::vector<MessageIcon> icons;
};

TEST(TrayUnreadableSettings, SaysSoAndStartsWithEverythingOffAndTheFileInPlace) {
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::Home, "/fixture/user");
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/fixture/user/.config");
    fake.SetSpecialFolder(SpecialFolder::DataHome, "/fixture/user/.local/share");
    fake.SetSpecialFolder(SpecialFolder::Autostart, "/fixture/user/.config/autostart");
    fake.SetLogonName("ann");
    fake.AddFile(kStore, kBroken);
    ReportLog log(fake, "/fixture/user/.local/state/Orvanta");
    Recorder messages;
    std::vector<std::string> ran;
    COrvantaDlg tray(fake, messages);
    tray.SetReportLog(&log);
    DialogCommands dialogs;
    dialogs.forgetsSettings = [&] { ran.push_back("forgets"); };
    dialogs.mirrorSettings = [&] { ran.push_back("mirror"); };
    dialogs.twinSettings = [&] { ran.push_back("twins"); };
    dialogs.otherSettings = [&] { ran.push_back("other"); };
    tray.SetDialogCommands(std::move(dialogs));
    tray.Start(QString());

    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.captions[0], TableText(kTextError));
    EXPECT_EQ(messages.icons[0], MessageIcon::Error);
    const QString text = messages.texts[0];
    EXPECT_TRUE(text.contains(QString::fromStdString(kStore.string() + ", line 4: cut short")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(".unreadable-"))) << text.toStdString();
    EXPECT_TRUE(ran.empty()); // not a first run: the user's settings are there
    EXPECT_FALSE(tray.core().Features().mirror);
    EXPECT_EQ(fake.ReadContent(kStore), kBroken); // no program path recorded over it
    EXPECT_NE(fake.ReadContent(log.file())
                  .value_or("")
                  .find("the settings file cannot be read: " + kStore.string() + ", line 4"),
              std::string::npos);
    tray.Shutdown();
}

} // namespace
} // namespace orv::ui
