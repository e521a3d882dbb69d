#pragma once

// The commands around the Forgets and the general settings dialogs: load before the dialog,
// checks before OK closes it, apply and save on OK only, shortcut upkeep, the Forgets folder's
// hidden mark. The tray sets the command's modal bit and stops the scheduler around them.

#include "ui/MessagePresenter.h"
#include "ui/TrayCore.h"

#include <QString>

#include <functional>

namespace orv::ui {

class COrvantaDlg;
class CForgetsFolderDlg;
class COthersSetupDlg;
struct DialogCommands;

// What the commands need of the desktop besides the core, replaceable by tests.
struct SettingsCommandHooks {
    // Runs the dialog modally; QDialog::exec when empty.
    std::function<int(CForgetsFolderDlg&)> runForgets;
    std::function<int(COthersSetupDlg&)> runOthers;
    // A yes/no question; a QMessageBox when empty.
    std::function<bool(const QString& text, const QString& caption)> ask;
    // Ends the program after the command (the removal of everything stored was chosen).
    std::function<void()> requestExit;
};

// Why a folder cannot be the Forgets folder, or empty when it can. Its top-level entries are
// deleted oldest first, so neither the root, the home folder nor a folder holding the home
// folder will do.
QString ForgetsFolderRefusal(Platform& platform, const ForgetsSettings& values);

void RunForgetsSettingsCommand(TrayCore& core, MessagePresenter& messages,
                               const SettingsCommandHooks& hooks);
void RunOtherSettingsCommand(TrayCore& core, MessagePresenter& messages,
                             const SettingsCommandHooks& hooks, bool& deleteSettingsAtExit);

// The action the general dialog shows: the stored one, or 0 when the feature it names is off.
std::uint32_t ActionShownInDialog(std::uint32_t stored, FeatureFlags on);

// Puts the two commands into the tray's dialog commands.
void InstallSettingsCommands(COrvantaDlg& tray, MessagePresenter& messages,
                             DialogCommands& commands, SettingsCommandHooks hooks = {});

} // namespace orv::ui
