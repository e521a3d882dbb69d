/*
 * Fills the tray's DialogCommands with lambdas that forward to the settings and run commands,
 * passing the tray's core and the message presenter. Each lambda keeps its own copy of the hooks.
 * The tray and the presenter are held by reference, so both must outlive the commands.
 */
#include "ui/tray/InstallCommands.h"

#include "ui/desktop/OtherSettingsCommand.h"
#include "ui/forgets/ForgetsSettingsCommand.h"
#include "ui/mirror/MirrorSettingsCommand.h"
#include "ui/tray/OrvantaDlg.h"
#include "ui/twins/TwinSettingsCommand.h"

#include <QMetaObject>

namespace orv::ui {

void InstallSettingsCommands(COrvantaDlg& tray, MessagePresenter& messages,
                             DialogCommands& commands, SettingsCommandHooks hooks) {
    // A requestExit supplied by the caller is kept, and only an empty one gets this queued exit.
    if (!hooks.requestExit)
        hooks.requestExit = [&tray] {
            // Like a posted close: the program ends once the command has returned.
            QMetaObject::invokeMethod(
                &tray, [&tray] { tray.RunCommand(kCmdExit); }, Qt::QueuedConnection);
        };
    commands.forgetsSettings = [&tray, &messages, hooks] {
        RunForgetsSettingsCommand(tray.core(), messages, hooks);
    };
    commands.mirrorSettings = [&tray, &messages, hooks] {
        RunMirrorSettingsCommand(tray.core(), messages, hooks);
    };
    commands.twinSettings = [&tray, &messages, hooks] {
        RunTwinSettingsCommand(tray.core(), messages, hooks);
    };
    commands.otherSettings = [&tray, hooks] {
        // The settings command reports through this flag; only true is passed on, so an earlier
        // request for deletion at exit stays set.
        bool deleteAtExit = false;
        RunOtherSettingsCommand(tray.core(), hooks, deleteAtExit);
        if (deleteAtExit)
            tray.SetDeleteSettingsAtExit(true);
    };
}

void InstallRunCommands(COrvantaDlg& tray, MessagePresenter& messages, DialogCommands& commands,
                        RunCommandHooks hooks) {
    commands.progress = [&tray, &messages, hooks](ProgressMode mode) {
        HeldReports held(mode);
        // The connection feeds the reports the tray emits into the local held while the dialog
        // runs, and it is removed before held goes out of scope.
        const QMetaObject::Connection watch = QObject::connect(
            &tray, &COrvantaDlg::reported, [&held](const orv::Report& r) { held.Add(r); });
        RunProgressCommand(tray.core(), messages, mode, hooks, held);
        QObject::disconnect(watch);
    };
    commands.anyHeld = [&tray] { return AnyHeld(tray.core().platform()); };
    commands.heldDeletions = [&tray, &messages, hooks] {
        RunHeldDeletionsCommand(tray.core(), messages, hooks);
    };
}

} // namespace orv::ui
