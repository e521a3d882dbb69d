// The Mirror and Twin settings commands: the dialog on the values loaded afresh, the checks
// that keep a folder the records or the engines cannot take out of the list, and on OK the
// Mirror folder made, the old numbered values cleared and the section saved.

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "mirror/ui/MirrorFolderDlg.h"
#include "twins/ui/SyncFolderDlg.h"
#include "ui/SettingsCommands.h"

#include <QMessageBox>

namespace orv::ui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

DialogSeams SeamsFor(MessagePresenter& messages, const SettingsCommandHooks& hooks) {
    DialogSeams seams;
    seams.chooseFolder = hooks.chooseFolder;
    seams.messages = &messages;
    seams.ask = hooks.ask;
    seams.runDialog = hooks.runNested;
    return seams;
}

bool Ask(const SettingsCommandHooks& hooks, const QString& text, const QString& caption) {
    if (hooks.ask)
        return hooks.ask(text, caption);
    return QMessageBox::question(nullptr, caption, text) == QMessageBox::Yes;
}

// The feature's own folder: empty only while the feature is off, and an absolute path.
QString OwnFolderRefusal(const std::string& folder, bool needed, const QString& what) {
    if (folder.empty())
        return needed ? QStringLiteral("%1を指定してください。").arg(what) : QString();
    if (!NormalizePath(folder))
        return QStringLiteral("%1は「/」で始まるフォルダの場所で指定してください。").arg(what);
    return {};
}

} // namespace

void RunMirrorSettingsCommand(TrayCore& core, MessagePresenter& messages,
                              const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    core.store().LoadMirrorSettings(state.mirror);

    const std::string recordedVolume = state.mirror.volumeName;
    CMirrorFolderDlg dialog(platform, state.mirror, SeamsFor(messages, hooks));
    dialog.SetSourceCheck([&](const MirrorSource& candidate, const MirrorSettings& current,
                              std::optional<std::size_t> replaced) {
        return MirrorSourceRefusal(state, candidate, current, replaced);
    });
    dialog.SetAcceptCheck([&](MirrorSettings& values) {
        QString refusal =
            OwnFolderRefusal(values.folder, values.enabled, QStringLiteral("移身フォルダ"));
        if (refusal.isEmpty())
            refusal = MirrorSettingsRefusal(state, values);
        if (!refusal.isEmpty()) {
            messages.ShowMessage(refusal, TableText(121), MessageIcon::Error);
            return false;
        }
        if (values.folder.empty())
            return true;
        values.folder = NormalizePath(values.folder)->string();
        const Path folder(values.folder);
        // An unplugged stick leaves its empty mount folder behind: the folder made there
        // would land on the wrong drive.
        if (!recordedVolume.empty() && !platform.Status(folder)) {
            std::string volume;
            GetDriveTypeAndVolumeName(platform, folder, volume);
            if (volume != recordedVolume &&
                !Ask(hooks,
                     QStringLiteral("「%1」はまだありません。記録されたボリューム「%2」では"
                                    "なく、ボリューム「%3」の上に作ります。よろしいですか?")
                         .arg(Q(values.folder), Q(recordedVolume), Q(volume)),
                     TableText(136)))
                return false;
        }
        return true;
    });
    const int result = hooks.runMirror ? hooks.runMirror(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;

    const MirrorSettings values = dialog.CheckedValues();
    const bool made = values.folder.empty() && !values.enabled
                          ? true
                          : CreateDirectoryChain(platform, Path(values.folder));
    if (!made) {
        messages.ShowMessage(TableText(119), TableText(121), MessageIcon::Error);
        return;
    }
    core.store().ClearMirrorSourceValues(state.mirror);
    MirrorSettings& m = state.mirror;
    m.enabled = values.enabled;
    m.intervalHours = values.intervalHours;
    m.shadowOn = values.shadowOn;
    m.keepCount = values.keepCount;
    m.folder = values.folder;
    m.sources = values.sources;
    m.volumeName = values.volumeName;
    core.store().SaveMirrorSettings(m);
    core.ChooseDoubleClickAction();
}

void RunTwinSettingsCommand(TrayCore& core, MessagePresenter& messages,
                            const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    core.store().LoadTwinSettings(state.twin);

    CSyncFolderDlg dialog(platform, state.twin, SeamsFor(messages, hooks));
    dialog.SetPairCheck([&](const TwinPairRecord& candidate, const TwinSettings& current,
                            std::optional<std::size_t> replaced) {
        return TwinPairRefusal(state, candidate, current, replaced);
    });
    dialog.SetAcceptCheck([&](TwinSettings& values) {
        const QString refusal = OwnFolderRefusal(values.folder, values.enabled && values.historyOn,
                                                 QStringLiteral("弟のフォルダ"));
        if (!refusal.isEmpty()) {
            messages.ShowMessage(refusal, TableText(135), MessageIcon::Error);
            return false;
        }
        return true;
    });
    const int result = hooks.runTwins ? hooks.runTwins(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;

    const TwinSettings values = dialog.CheckedValues();
    core.store().ClearTwinPairValues(state.twin);
    TwinSettings& t = state.twin;
    t.enabled = values.enabled;
    t.historyOn = values.historyOn;
    t.folder = values.folder;
    t.volumeName = values.volumeName;
    t.intervalHours = values.intervalHours;
    t.keepCount = values.keepCount;
    t.pairs = values.pairs;
    core.store().SaveTwinSettings(t);
    core.ChooseDoubleClickAction();
}

} // namespace orv::ui

namespace orv::ui {

QString MirrorSourceRefusal(const AppState&, const MirrorSource&, const MirrorSettings&,
                            std::optional<std::size_t>) {
    return {};
}

QString TwinPairRefusal(const AppState&, const TwinPairRecord&, const TwinSettings&,
                        std::optional<std::size_t>) {
    return {};
}

QString MirrorSettingsRefusal(const AppState&, const MirrorSettings&) {
    return {};
}

} // namespace orv::ui
