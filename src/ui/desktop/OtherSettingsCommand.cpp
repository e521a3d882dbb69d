/*
 * Runs the general settings dialog. It reloads the general section and shows it with any action of
 * a disabled feature cleared. On OK it either requests the program's exit for the removal choice,
 * or copies the edited fields into the state, saves the section and updates the start-up entry.
 */
#include "ui/desktop/OtherSettingsCommand.h"

#include "desktop/Shortcuts.h"
#include "ui/desktop/OthersSetupDlg.h"

namespace orv::ui {

// Unlike FitDoubleClickAction, no other feature is chosen. For example, stored 2 with Mirror off
// shows 0. Values other than 1, 2 and 4 pass through unchanged.
std::uint32_t ActionShownInDialog(std::uint32_t stored, FeatureFlags on) {
    const bool namesOffFeature = (stored == kActionOpenForgets && !on.forgets) ||
                                 (stored == kActionRunMirror && !on.mirror) ||
                                 (stored == kActionRunTwins && !on.twin);
    return namesOffFeature ? kActionNone : stored;
}

void RunOtherSettingsCommand(TrayCore& core, const SettingsCommandHooks& hooks,
                             bool& deleteSettingsAtExit) {
    AppState& state = core.state();
    // Reloaded so that the dialog starts from the stored section rather than from earlier
    // in-memory edits.
    core.store().LoadGeneralSettings(state.general);
    const FeatureFlags on = core.Features();
    const std::uint32_t mask =
        (on.forgets ? kMaskForgets : 0) | (on.mirror ? kMaskMirror : 0) | (on.twin ? kMaskTwin : 0);
    GeneralSettings shown = state.general;
    // Only the copy given to the dialog changes; the state keeps the stored action unless OK saves
    // another.
    shown.doubleClick = ActionShownInDialog(shown.doubleClick, on);
    COthersSetupDlg dialog(shown, mask, deleteSettingsAtExit);
    // When set, hooks.runOthers is called in place of exec, and its return value is taken as the
    // dialog's result.
    const int result = hooks.runOthers ? hooks.runOthers(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // The removal choice wins over every other edit: nothing is saved, and the exit is only
    // requested when that hook is set.
    if (dialog.DeleteSettingsAtExit()) {
        deleteSettingsAtExit = true;
        if (hooks.requestExit)
            hooks.requestExit();
        return;
    }
    const GeneralSettings values = dialog.Values();
    // The fields are copied one by one, so fields of the general section that the dialog does not
    // edit stay as loaded.
    state.general.startupLink = values.startupLink;
    state.general.animation = values.animation;
    state.general.volumeCheck = values.volumeCheck;
    state.general.doubleClick = values.doubleClick;
    state.general.deletionGuardPercent = values.deletionGuardPercent;
    state.general.language = values.language;
    core.store().SaveGeneralSettings(state.general);
    UpdateStartupShortcut(core.platform(), state.general.startupLink);
}

} // namespace orv::ui
