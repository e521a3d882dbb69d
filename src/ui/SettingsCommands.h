#pragma once

// The commands around the settings dialogs: load before the dialog, checks before OK closes
// it, apply and save on OK only, shortcut upkeep, the Forgets folder's hidden mark, the Mirror
// folder made. The tray sets the command's modal bit and stops the scheduler around them.

#include "ui/DialogSeams.h"
#include "ui/MessagePresenter.h"
#include "ui/TrayCore.h"

#include <QString>

#include <functional>
#include <optional>

namespace orv::ui {

class COrvantaDlg;
class CForgetsFolderDlg;
class COthersSetupDlg;
class CMirrorFolderDlg;
class CSyncFolderDlg;
struct DialogCommands;

// What the commands need of the desktop besides the core, replaceable by tests.
struct SettingsCommandHooks {
    // Runs the dialog modally; QDialog::exec when empty.
    std::function<int(CForgetsFolderDlg&)> runForgets;
    std::function<int(COthersSetupDlg&)> runOthers;
    std::function<int(CMirrorFolderDlg&)> runMirror;
    std::function<int(CSyncFolderDlg&)> runTwins;
    // Runs a dialog that a settings dialog opens (rename, pair registration); exec when empty.
    std::function<int(QDialog&)> runNested;
    // The folder picker of the dialogs; ChooseFolder when empty.
    FolderChooser chooseFolder;
    // A yes/no question; a QMessageBox when empty.
    std::function<bool(const QString& text, const QString& caption)> ask;
    // Ends the program after the command (the removal of everything stored was chosen).
    std::function<void()> requestExit;
};

// Why a folder cannot be the Forgets folder, or empty when it can. Its top-level entries are
// deleted oldest first, so neither the root, the home folder nor a folder holding the home
// folder will do.
QString ForgetsFolderRefusal(Platform& platform, const ForgetsSettings& values);

// Why a Mirror source or a Twin pair cannot be registered as `candidate` beside the other
// entries of `current` (`replaced`: the stored-order index of the entry it replaces), with the
// other features as `state` holds them; empty when it can. One rule for the dialogs and
// orvanta-cli.
QString MirrorSourceRefusal(const AppState& state, const MirrorSource& candidate,
                            const MirrorSettings& current, std::optional<std::size_t> replaced);
QString TwinPairRefusal(const AppState& state, const TwinPairRecord& candidate,
                        const TwinSettings& current, std::optional<std::size_t> replaced);
// Why the Mirror settings as a whole cannot be stored (a source holding the Mirror folder or
// lying in it), or empty.
QString MirrorSettingsRefusal(const AppState& state, const MirrorSettings& values);

void RunForgetsSettingsCommand(TrayCore& core, MessagePresenter& messages,
                               const SettingsCommandHooks& hooks);
void RunMirrorSettingsCommand(TrayCore& core, MessagePresenter& messages,
                              const SettingsCommandHooks& hooks);
void RunTwinSettingsCommand(TrayCore& core, MessagePresenter& messages,
                            const SettingsCommandHooks& hooks);
void RunOtherSettingsCommand(TrayCore& core, MessagePresenter& messages,
                             const SettingsCommandHooks& hooks, bool& deleteSettingsAtExit);

// The action the general dialog shows: the stored one, or 0 when the feature it names is off.
std::uint32_t ActionShownInDialog(std::uint32_t stored, FeatureFlags on);

// Puts the four commands into the tray's dialog commands.
void InstallSettingsCommands(COrvantaDlg& tray, MessagePresenter& messages,
                             DialogCommands& commands, SettingsCommandHooks hooks = {});

} // namespace orv::ui
