#pragma once

// The progress dialog of the run-now commands and the held deletions: the dialogs run, their
// answers recorded for the next run. The tray sets the modal bit, arms the run and marks the
// job watched around the progress dialog; these show the dialogs and record what was chosen.

#include "res/Report.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/TrayCore.h"

#include <functional>
#include <vector>

namespace orv::ui {

class CMirrorExecDlg;
class CHeldDeletionsDlg;

struct RunCommandHooks {
    // Run the dialog modally; QDialog::exec when empty.
    std::function<int(CMirrorExecDlg&)> runProgress;
    std::function<int(CHeldDeletionsDlg&)> runHeld;
};

// The holds a run reports while its progress dialog watches it: each once, in the order met.
class HeldReports {
public:
    explicit HeldReports(ProgressMode mode) : mode_(mode) {}

    // Keeps a report of a hold of the watched feature that was not met before.
    void Add(const orv::Report& report);
    const std::vector<orv::Report>& reports() const { return reports_; }

private:
    ProgressMode mode_;
    std::vector<orv::Report> reports_;
};

// Shows the progress dialog of `mode` until the run's end or the user closes it. The holds
// that `held` gathers meanwhile keep it open for their answers, which are then recorded.
void RunProgressCommand(TrayCore& core, MessagePresenter& messages, ProgressMode mode,
                        const RunCommandHooks& hooks, const HeldReports& held);

// The held deletions dialog over the stored holds; the answers are recorded.
void RunHeldDeletionsCommand(TrayCore& core, MessagePresenter& messages,
                             const RunCommandHooks& hooks);

// True while the data folder records a hold.
bool AnyHeld(Platform& platform);

} // namespace orv::ui
