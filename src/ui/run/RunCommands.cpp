/*
 * Runs the progress and held-deletions dialogs modally, through the hooks when they are set, and
 * writes each answer they hand back with DecideHold. HeldReports is fed from outside while the
 * progress dialog runs and supplies the reports that the dialog turns into stored holds at its
 * close.
 */
#include "ui/run/RunCommands.h"

#include "ui/common/QtText.h"
#include "ui/run/HeldDeletionsDlg.h"
#include "ui/run/HoldChoices.h"
#include "ui/run/MirrorExecDlg.h"

#include <algorithm>

namespace orv::ui {

namespace {

void RecordDecisions(Platform& platform, MessagePresenter& messages,
                     const std::vector<std::pair<Hold, HoldDecision>>& decisions) {
    // Decisions are written in the order given. A failure shows one error message for that hold,
    // and the rest are still written.
    for (const auto& [hold, decision] : decisions)
        if (DecideHold(platform, hold, decision) != 0)
            messages.ShowMessage(HoldDecisionFailedText(hold), TableText(kTextError),
                                 MessageIcon::Error);
}

ReportFeature FeatureOf(ProgressMode mode) {
    // Any mode other than Mirror maps to Twin.
    return mode == ProgressMode::Mirror ? ReportFeature::Mirror : ReportFeature::Twin;
}

} // namespace

void HeldReports::Add(const orv::Report& report) {
    // Two reports count as the same hold when their notification keys match, so duplicates are
    // dropped and the first one met is kept.
    const auto sameHold = [&](const orv::Report& seen) {
        return HoldNotificationKey(seen) == HoldNotificationKey(report);
    };
    if (IsHeldReport(report) && report.feature == FeatureOf(mode_) &&
        std::none_of(reports_.begin(), reports_.end(), sameHold))
        reports_.push_back(report);
}

void RunProgressCommand(TrayCore& core, MessagePresenter& messages, ProgressMode mode,
                        const RunCommandHooks& hooks, const HeldReports& held) {
    Platform& platform = core.platform();
    CMirrorExecDlg dialog(mode, core.JobOf(mode));
    // held is read only when the close is requested, so reports added during the run are included;
    // a report whose hold is no longer stored is left out.
    dialog.SetHoldsAtClose([&held, &platform] {
        std::vector<Hold> holds;
        for (const orv::Report& report : held.reports())
            if (std::optional<Hold> hold = HoldOfReport(platform, report))
                holds.push_back(std::move(*hold));
        return DescribeHolds(platform, holds);
    });

    dialog.SetAnsweredElsewhere(
        [&platform](const Hold& hold) { return AnsweredOrGone(platform, hold); });
    core.state().progress = &dialog;
    if (hooks.runProgress)
        hooks.runProgress(dialog);
    else
        dialog.exec();
    // Cleared before the dialog goes out of scope, so the state never points at a destroyed
    // dialog.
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

} // namespace orv::ui
