/*
 * Runs the Twin folders' settings dialog on freshly loaded settings and saves the edited section
 * only when OK closes it. The Forgets and Mirror sections are loaded too, so that each pair the
 * dialog adds or edits can be checked against their folders through TwinPairRefusal. The accept
 * check passes the history folder to OwnFolderRefusal, with the flag set only while both the
 * feature and history are on. On acceptance the stored pair values are cleared, the new section is
 * copied into the shared state and saved, and the double-click action is chosen again.
 */
#include "ui/twins/TwinSettingsCommand.h"

#include "ui/common/QtText.h"
#include "ui/common/RegistrationText.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QCoreApplication>

namespace orv::ui {

QString TwinPairRefusal(Platform& platform, const RegisteredSettings& current,
                        const TwinPairRecord& candidate, std::optional<std::size_t> replaced) {
    const RegistrationCheck check =
        CheckTwinPair(platform, candidate.name, candidate.elder.folderText,
                      candidate.younger.folderText, current, replaced);
    // Refusals are scanned in order, and the first one that is not ListFull becomes the text.
    // ListFull is passed over because the dialog keeps its own limit, so a full list on its own
    // gives an empty answer.
    for (const RegistrationIssue& issue : check.refusals)
        if (issue.conflict != RegistrationConflict::ListFull)
            return RegistrationText(issue);
    return {};
}

void RunTwinSettingsCommand(TrayCore& core, MessagePresenter& messages,
                            const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    // The dialog starts from the stored section, loaded into the shared state it will later be
    // copied back into.
    core.store().LoadTwinSettings(state.twin);

    ForgetsSettings forgets;
    core.store().LoadForgetsSettings(forgets);
    MirrorSettings mirror;
    core.store().LoadMirrorSettings(mirror);

    CSyncFolderDlg dialog(platform, state.twin, SeamsFor(messages, hooks));
    // The check captures platform, forgets and mirror by reference, and all three are locals that
    // outlive the dialog. The candidate is checked against the dialog's current Twin values, not
    // the stored ones.
    dialog.SetPairCheck([&](const TwinPairRecord& candidate, const TwinSettings& current,
                            std::optional<std::size_t> replaced) {
        return TwinPairRefusal(platform, {forgets, mirror, current}, candidate, replaced);
    });
    dialog.SetAcceptCheck([&](TwinSettings& values) {
        const QString refusal =
            OwnFolderRefusal(values.folder, values.enabled && values.historyOn,
                             QCoreApplication::translate("Settings", "弟のフォルダ"));
        if (!refusal.isEmpty()) {
            messages.ShowMessage(refusal, TableText(kTextError), MessageIcon::Error);
            return false;
        }
        return true;
    });
    // A hook may run the dialog in place of exec(); its result is then compared with
    // QDialog::Accepted the same way.
    const int result = hooks.runTwins ? hooks.runTwins(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;

    // These are the values the accept check saw, not a fresh call to Values().
    const TwinSettings values = dialog.CheckedValues();
    // This runs while state.twin still holds the old pairs, so it works on the values being
    // replaced.
    core.store().ClearTwinPairValues(state.twin);
    // Fields are copied one by one, so any TwinSettings member not listed here keeps its loaded
    // value.
    TwinSettings& t = state.twin;
    t.enabled = values.enabled;
    t.historyOn = values.historyOn;
    t.folder = values.folder;
    t.volumeName = values.volumeName;
    t.intervalHours = values.intervalHours;
    t.keepCount = values.keepCount;
    t.pairs = values.pairs;
    core.store().SaveTwinSettings(t);
    // This runs only once the new section is in the shared state and saved.
    core.ChooseDoubleClickAction();
}

} // namespace orv::ui
