/*
 * Runs the Forgets and general settings commands and holds the helpers shared with the Mirror and
 * Twin commands. Each command reloads its section from the store into AppState and runs its dialog
 * through a hook or exec. On OK only, it copies the checked values into state, saves them and
 * updates shortcuts and the double-click action. The Forgets command also shows its folder while
 * the dialog is open and restores the parent's ".hidden" file afterwards. InstallSettingsCommands
 * binds all four commands to the tray, and each command keeps its own copy of the hooks.
 */
#include "ui/SettingsCommands.h"

#include "desktop/HiddenMark.h"
#include "desktop/Shortcuts.h"
#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "ui/desktop/OthersSetupDlg.h"
#include "ui/forgets/ForgetsFolderDlg.h"
#include "ui/tray/OrvantaDlg.h"

#include <QMessageBox>
#include <QMetaObject>

#include <optional>

namespace orv::ui {

namespace {

// The bytes of the ".hidden" file beside a folder, to put back exactly as they were.
struct HiddenFileSnapshot {
    // Empty when the folder was empty or had no parent, and then Restore does nothing.
    Path file;
    std::optional<std::string> bytes; // nothing when there was no such file

    // A failed read is recorded as "no file", so Restore may later remove a ".hidden" that could
    // not be read here.
    static HiddenFileSnapshot Take(Platform& platform, const Path& folder) {
        HiddenFileSnapshot s;
        if (folder.empty() || !folder.has_parent_path())
            return s;
        s.file = folder.parent_path() / ".hidden";
        if (auto read = platform.ReadWholeFile(s.file))
            s.bytes = std::move(*read);
        return s;
    }

    // Rewrites the file only when its bytes differ from the snapshot. It removes the file only
    // when there was none at Take but one exists now.
    void Restore(Platform& platform) const {
        if (file.empty())
            return;
        auto now = platform.ReadWholeFile(file);
        if (bytes) {
            if (!now || *now != *bytes)
                platform.WriteFileAtomic(file, *bytes);
        } else if (now) {
            platform.RemoveFile(file);
        }
    }
};

// A path whose status cannot be read counts as not a folder.
bool IsFolder(Platform& platform, const Path& path) {
    const auto status = platform.Status(path);
    return status && status->IsFolder();
}

// Without an ask hook this falls back to a modal QMessageBox with no parent; only Yes counts as
// consent.
bool Ask(const SettingsCommandHooks& hooks, const QString& text, const QString& caption) {
    if (hooks.ask)
        return hooks.ask(text, caption);
    return QMessageBox::question(nullptr, caption, text) == QMessageBox::Yes;
}

} // namespace

bool MayMakeFolderOnRecordedVolume(Platform& platform, const SettingsCommandHooks& hooks,
                                   const std::string& folder, const std::string& recordedVolume) {
    // An unplugged stick leaves its empty mount folder behind: the folder made there would
    // land on the wrong drive.
    if (recordedVolume.empty() || platform.Status(Path(folder)))
        return true;
    std::string volume;
    // Only the volume name this call writes into `volume` is used here.
    GetDriveTypeAndVolumeName(platform, Path(folder), volume);
    return volume == recordedVolume ||
           Ask(hooks,
               QStringLiteral("「%1」はまだありません。記録されたボリューム「%2」では"
                              "なく、ボリューム「%3」の上に作ります。よろしいですか?")
                   .arg(QString::fromStdString(folder), QString::fromStdString(recordedVolume),
                        QString::fromStdString(volume)),
               TableText(136));
}

namespace {

// The stored values of the Forgets section, leaving the run state alone.
void CopyStoredValues(const ForgetsSettings& from, ForgetsSettings& to) {
    to.enabled = from.enabled;
    to.capacityPercent = from.capacityPercent;
    to.retentionPeriod = from.retentionPeriod;
    to.intervalChoice = from.intervalChoice;
    to.periodInDays = from.periodInDays;
    to.retentionOn = from.retentionOn;
    to.keepVisible = from.keepVisible;
    to.desktopLink = from.desktopLink;
    to.deleteDirect = from.deleteDirect;
    to.favouritesLink = from.favouritesLink;
    to.folder = from.folder;
    to.volumeName = from.volumeName;
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QString ForgetsFolderRefusal(Platform& platform, const ForgetsSettings& values) {
    // Example with home /home/ann: folder /home is refused because "/home/ann" starts with
    // "/home/". Folder /home/ann/old passes. Adding "/" keeps /home/an from counting as holding
    // /home/ann. The ternary avoids testing for "//" when the folder is the root.
    if (values.folder.empty())
        return values.enabled ? QStringLiteral("忘却フォルダを指定してください。") : QString();
    const auto folder = NormalizePath(values.folder);
    if (!folder)
        return QStringLiteral("忘却フォルダは「/」で始まるフォルダの場所で指定してください。");
    const Path home = platform.GetSpecialFolder(SpecialFolder::Home);
    const std::string f = folder->string();
    // The home path is normalized the same way as the folder, so both sides of the prefix test
    // take the same form.
    const std::string h = home.empty() ? std::string() : NormalizePath(home.string())->string();
    const bool holdsHome = !h.empty() && (h == f || h.starts_with(f == "/" ? f : f + "/"));
    if (f == "/" || holdsHome)
        return QStringLiteral("「%1」は忘却フォルダにできません。忘却フォルダの中身は古い順に"
                              "削除されるので、ルートフォルダ、ホームフォルダとそれを含む"
                              "フォルダは指定できません。")
            .arg(FromUtf8(f));
    return {};
}

// Unlike FitDoubleClickAction, this picks no replacement; an action that names a feature now off
// is shown as kActionNone.
std::uint32_t ActionShownInDialog(std::uint32_t stored, FeatureFlags on) {
    const bool namesOffFeature = (stored == kActionOpenForgets && !on.forgets) ||
                                 (stored == kActionRunMirror && !on.mirror) ||
                                 (stored == kActionRunTwins && !on.twin);
    return namesOffFeature ? kActionNone : stored;
}

void RunForgetsSettingsCommand(TrayCore& core, MessagePresenter& messages,
                               const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    core.store().LoadForgetsSettings(state.forgets);

    // The folder is shown while the dialog is open; its parent's ".hidden" is put back byte
    // for byte afterwards, and changed only by an applied OK.
    const Path before(state.forgets.folder);
    const HiddenFileSnapshot snapshot = HiddenFileSnapshot::Take(platform, before);
    // The hidden mark is cleared only when the stored folder exists and carries it. The snapshot
    // is taken first so the parent's ".hidden" can be put back afterwards.
    if (!before.empty() && IsFolder(platform, before) && IsHiddenMarked(platform, before))
        SetHiddenMark(platform, before, false);

    // Copied before the dialog runs, so the volume question compares against the volume stored at
    // load.
    const std::string recordedVolume = state.forgets.volumeName;
    CForgetsFolderDlg dialog(platform, state.forgetsJob, state.forgets);
    dialog.SetAcceptCheck([&](ForgetsSettings& values) {
        const QString refusal = ForgetsFolderRefusal(platform, values);
        if (!refusal.isEmpty()) {
            messages.ShowMessage(refusal, TableText(120), MessageIcon::Error);
            return false;
        }
        if (values.folder.empty())
            return true;
        values.folder = NormalizePath(values.folder)->string();
        return MayMakeFolderOnRecordedVolume(platform, hooks, values.folder, recordedVolume);
    });
    const int result = hooks.runForgets ? hooks.runForgets(dialog) : dialog.exec();

    // Set only when values were saved. It decides below whether the folder is marked again.
    bool applied = false;
    if (result == QDialog::Accepted) {
        const ForgetsSettings values = dialog.CheckedValues();
        // As in the Mirror command, creation is skipped only for an empty folder with the feature
        // off.
        const bool made = values.folder.empty() && !values.enabled
                              ? true
                              : CreateDirectoryChain(platform, Path(values.folder));
        if (!made) {
            messages.ShowMessage(TableText(118), TableText(120), MessageIcon::Error);
        } else {
            CopyStoredValues(values, state.forgets);
            core.store().SaveForgetsSettings(state.forgets);
            const ForgetsSettings& f = state.forgets;
            // Each shortcut is kept only while the feature is on and its own option is set.
            UpdateForgetsShortcuts(platform, f.enabled && f.desktopLink,
                                   f.enabled && f.favouritesLink, Path(f.folder));
            core.ChooseDoubleClickAction();
            applied = true;
        }
    }

    // Restore runs on every path, including cancel and failed creation. It comes before the mark
    // is set below, so restoring cannot undo a new mark.
    snapshot.Restore(platform);
    const Path after(state.forgets.folder);
    if (applied && !after.empty() && IsFolder(platform, after))
        SetHiddenMark(platform, after, !state.forgets.keepVisible);
}

// The messages parameter is unused; only the hooks and the exit flag take part.
void RunOtherSettingsCommand(TrayCore& core, MessagePresenter& /*messages*/,
                             const SettingsCommandHooks& hooks, bool& deleteSettingsAtExit) {
    AppState& state = core.state();
    core.store().LoadGeneralSettings(state.general);
    const FeatureFlags on = core.Features();
    // Limits the dialog to the features now enabled.
    const std::uint32_t mask =
        (on.forgets ? kMaskForgets : 0) | (on.mirror ? kMaskMirror : 0) | (on.twin ? kMaskTwin : 0);
    GeneralSettings shown = state.general;
    // The dialog works on a copy. The stored action changes only through an accepted dialog.
    shown.doubleClick = ActionShownInDialog(shown.doubleClick, on);
    COthersSetupDlg dialog(shown, mask, deleteSettingsAtExit);
    const int result = hooks.runOthers ? hooks.runOthers(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // Choosing deletion sets the flag and asks for exit, then returns without saving any of the
    // dialog's other values.
    if (dialog.DeleteSettingsAtExit()) {
        deleteSettingsAtExit = true;
        if (hooks.requestExit)
            hooks.requestExit();
        return;
    }
    const GeneralSettings values = dialog.Values();
    // Five fields are copied; any other member of state.general keeps its stored value.
    state.general.startupLink = values.startupLink;
    state.general.animation = values.animation;
    state.general.volumeCheck = values.volumeCheck;
    state.general.doubleClick = values.doubleClick;
    state.general.deletionGuardPercent = values.deletionGuardPercent;
    core.store().SaveGeneralSettings(state.general);
    UpdateStartupShortcut(core.platform(), state.general.startupLink);
}

void InstallSettingsCommands(COrvantaDlg& tray, MessagePresenter& messages,
                             DialogCommands& commands, SettingsCommandHooks hooks) {
    // The default queues the exit command on the tray's event loop, so it runs only after the
    // current command has returned.
    if (!hooks.requestExit)
        hooks.requestExit = [&tray] {
            // Like a posted close: the program ends once the command has returned.
            QMetaObject::invokeMethod(
                &tray, [&tray] { tray.RunCommand(kCmdExit); }, Qt::QueuedConnection);
        };
    // Each command holds its own copy of the hooks, but the tray and messages only by reference,
    // so both must outlive the commands.
    commands.forgetsSettings = [&tray, &messages, hooks] {
        RunForgetsSettingsCommand(tray.core(), messages, hooks);
    };
    commands.mirrorSettings = [&tray, &messages, hooks] {
        RunMirrorSettingsCommand(tray.core(), messages, hooks);
    };
    commands.twinSettings = [&tray, &messages, hooks] {
        RunTwinSettingsCommand(tray.core(), messages, hooks);
    };
    commands.otherSettings = [&tray, &messages, hooks] {
        bool deleteAtExit = false;
        RunOtherSettingsCommand(tray.core(), messages, hooks, deleteAtExit);
        // The flag is passed to the tray only when the dialog chose deletion.
        if (deleteAtExit)
            tray.SetDeleteSettingsAtExit(true);
    };
}

} // namespace orv::ui
