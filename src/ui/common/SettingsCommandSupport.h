#pragma once

// What the settings commands of the features share: the desktop's part that tests replace,
// the question before a folder is made on another volume than the recorded one, and the check
// of a feature's own folder.

#include "platform/Platform.h"
#include "ui/common/DialogSeams.h"
#include "ui/common/MessagePresenter.h"

#include <QString>

#include <functional>
#include <string>

class QDialog;

namespace orv::ui {

class CForgetsFolderDlg;
class COthersSetupDlg;
class CMirrorFolderDlg;
class CSyncFolderDlg;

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

// The seams a settings dialog gets from the command's hooks and message boxes.
DialogSeams SeamsFor(MessagePresenter& messages, const SettingsCommandHooks& hooks);

// Whether a missing feature folder may be made where its path leads: yes when no volume name
// is recorded or its nearest existing parent carries it; otherwise the user is asked first.
bool MayMakeFolderOnRecordedVolume(Platform& platform, const SettingsCommandHooks& hooks,
                                   const std::string& folder, const std::string& recordedVolume);

// Why a feature's own folder (`what` names it) cannot be taken: empty only while it is not
// `needed`, and an absolute path. Empty when it can.
QString OwnFolderRefusal(const std::string& folder, bool needed, const QString& what);

} // namespace orv::ui
