#include "ui/run/RunCommands.h"

#include "ui/run/HeldDeletionsDlg.h"
#include "ui/run/HoldChoices.h"
#include "ui/run/MirrorExecDlg.h"
#include "ui/tray/OrvantaDlg.h"

#include <algorithm>

namespace orv::ui {

namespace {

void RecordDecisions(Platform& platform, MessagePresenter& messages,
                     const std::vector<std::pair<Hold, HoldDecision>>& decisions) {
    for (const auto& [hold, decision] : decisions)
        if (DecideHold(platform, hold, decision) != 0)
            messages.ShowMessage(HoldDecisionFailedText(hold), TableText(135), MessageIcon::Error);
}

ReportFeature FeatureOf(ProgressMode mode) {
    return mode == ProgressMode::Mirror ? ReportFeature::Mirror : ReportFeature::Twin;
}

} // namespace

void RunProgressCommand(COrvantaDlg& tray, MessagePresenter& messages, ProgressMode mode,
                        const RunCommandHooks& hooks) {
    TrayCore& core = tray.core();
    Platform& platform = core.platform();
    // The holds this run reports while the dialog watches it, each once, in the order met.
    std::vector<orv::Report> held;
    CMirrorExecDlg dialog(mode, core.JobOf(mode));
    QObject::connect(&tray, &COrvantaDlg::reported, &dialog, [&held, mode](const Report& r) {
        if (IsHeldReport(r) && r.feature == FeatureOf(mode) &&
            std::none_of(held.begin(), held.end(), [&](const Report& seen) {
                return HoldNotificationKey(seen) == HoldNotificationKey(r);
            }))
            held.push_back(r);
    });
    dialog.SetHoldsAtClose([&held, &platform] {
        std::vector<Hold> holds;
        for (const Report& report : held)
            if (std::optional<Hold> hold = HoldOfReport(platform, report))
                holds.push_back(std::move(*hold));
        return DescribeHolds(platform, holds);
    });

    core.state().progress = &dialog;
    if (hooks.runProgress)
        hooks.runProgress(dialog);
    else
        dialog.exec();
    core.state().progress = nullptr;
    RecordDecisions(platform, messages, dialog.Decisions());
}

void RunHeldDeletionsCommand(TrayCore& core, MessagePresenter& messages,
                             const RunCommandHooks& hooks) {
    Platform& platform = core.platform();
    const std::vector<Hold> holds = LoadHolds(platform);
    if (holds.empty())
        return; // the last run cleared them since the menu showed
    CHeldDeletionsDlg dialog(DescribeHolds(platform, holds));
    if (hooks.runHeld)
        hooks.runHeld(dialog);
    else
        dialog.exec();
    RecordDecisions(platform, messages, dialog.Decisions());
}

bool AnyHeld(Platform& platform) {
    return !LoadHolds(platform).empty();
}

void InstallRunCommands(COrvantaDlg& tray, MessagePresenter& messages, DialogCommands& commands,
                        RunCommandHooks hooks) {
    commands.progress = [&tray, &messages, hooks](ProgressMode mode) {
        RunProgressCommand(tray, messages, mode, hooks);
    };
    commands.anyHeld = [&tray] { return AnyHeld(tray.core().platform()); };
    commands.heldDeletions = [&tray, &messages, hooks] {
        RunHeldDeletionsCommand(tray.core(), messages, hooks);
    };
}

} // namespace orv::ui
