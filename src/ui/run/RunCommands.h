#pragma once

// The progress dialog of the run-now commands and the held deletions: the dialogs run, their
// answers recorded for the next run. The tray sets the modal bit, arms the run and marks the
// job watched around the progress dialog; these show the dialogs and record what was chosen.

#include "ui/common/MessagePresenter.h"
#include "ui/tray/TrayCore.h"

#include <functional>

namespace orv::ui {

class COrvantaDlg;
class CMirrorExecDlg;
class CHeldDeletionsDlg;
struct DialogCommands;

struct RunCommandHooks {
    // Run the dialog modally; QDialog::exec when empty.
    std::function<int(CMirrorExecDlg&)> runProgress;
    std::function<int(CHeldDeletionsDlg&)> runHeld;
};

// Shows the progress dialog of `mode` until the run's end or the user closes it; holds that
// the run reports meanwhile keep it open for their answers, which are then recorded.
void RunProgressCommand(COrvantaDlg& tray, MessagePresenter& messages, ProgressMode mode,
                        const RunCommandHooks& hooks);

// The held deletions dialog over the stored holds; the answers are recorded.
void RunHeldDeletionsCommand(TrayCore& core, MessagePresenter& messages,
                             const RunCommandHooks& hooks);

// True while the data folder records a hold.
bool AnyHeld(Platform& platform);

// Puts the progress dialog and the held deletions into the tray's dialog commands.
void InstallRunCommands(COrvantaDlg& tray, MessagePresenter& messages, DialogCommands& commands,
                        RunCommandHooks hooks = {});

} // namespace orv::ui
