#pragma once

// The commands around the settings dialogs: load before the dialog, checks before OK closes
// it, apply and save on OK only, shortcut upkeep, the Forgets folder's hidden mark, the Mirror
// folder made. The tray sets the command's modal bit and stops the scheduler around them.

#include "settings/RegistrationRules.h"
#include "ui/common/DialogSeams.h"
#include "ui/common/MessagePresenter.h"
#include "ui/tray/TrayCore.h"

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

// Whether a missing feature folder may be made where its path leads: yes when no volume name
// is recorded or its nearest existing parent carries it; otherwise the user is asked first.
bool MayMakeFolderOnRecordedVolume(Platform& platform, const SettingsCommandHooks& hooks,
                                   const std::string& folder, const std::string& recordedVolume);

// Why a folder cannot be the Forgets folder, or empty when it can. Its top-level entries are
// deleted oldest first, so neither the root, the home folder nor a folder holding the home
// folder will do.
QString ForgetsFolderRefusal(Platform& platform, const ForgetsSettings& values);

// Why a Mirror source or a Twin pair cannot be registered as `candidate` beside the entries
// and feature folders of `current` (`replaced`: the stored-order index of the entry it
// replaces), as a message naming the conflict; empty when it can. The rules are the ones
// orvanta-cli applies; the dialogs pass over what they settle themselves (the list limit, the
// display names of sources) and show no warnings.
QString MirrorSourceRefusal(Platform& platform, const RegisteredSettings& current,
                            const MirrorSource& candidate, std::optional<std::size_t> replaced);
QString TwinPairRefusal(Platform& platform, const RegisteredSettings& current,
                        const TwinPairRecord& candidate, std::optional<std::size_t> replaced);
// Why the Mirror folder of `current` cannot go with its sources (a source holding it or lying
// in it), or empty.
QString MirrorFolderRefusal(Platform& platform, const RegisteredSettings& current);
// The Japanese message of a refusal.
QString RegistrationText(const RegistrationIssue& issue);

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
