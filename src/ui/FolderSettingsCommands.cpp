// The Mirror and Twin settings commands: the dialog on the values loaded afresh, the checks
// that keep a folder the records or the engines cannot take out of the list, and on OK the
// Mirror folder made, the old numbered values cleared and the section saved.

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "ui/SettingsCommands.h"
#include "ui/mirror/MirrorFolderDlg.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QMessageBox>

namespace orv::ui {

namespace {

// Converts a UTF-8 std::string into a QString.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Copies the caller's hooks into the dialog's seams as they are, so an empty hook stays empty and
// the dialog falls back to its own default. The messages object is held by pointer and must
// outlive the dialog.
DialogSeams SeamsFor(MessagePresenter& messages, const SettingsCommandHooks& hooks) {
    DialogSeams seams;
    seams.chooseFolder = hooks.chooseFolder;
    seams.messages = &messages;
    seams.ask = hooks.ask;
    seams.runDialog = hooks.runNested;
    return seams;
}

// The feature's own folder: empty only while the feature is off, and an absolute path.
QString OwnFolderRefusal(const std::string& folder, bool needed, const QString& what) {
    // An empty folder is refused only when the feature needs one. A folder that NormalizePath
    // cannot turn into an absolute path is refused with the "/" message.
    if (folder.empty())
        return needed ? QStringLiteral("%1を指定してください。").arg(what) : QString();
    if (!NormalizePath(folder))
        return QStringLiteral("%1は「/」で始まるフォルダの場所で指定してください。").arg(what);
    return {};
}

} // namespace

// Reloads the Mirror section into the shared state before the dialog, so the dialog starts from
// the stored values. The Forgets and Twin sections are read into locals only for the checks and
// are never saved from here.
void RunMirrorSettingsCommand(TrayCore& core, MessagePresenter& messages,
                              const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    core.store().LoadMirrorSettings(state.mirror);

    // The other features as stored now, for the checks of the folders registered.
    ForgetsSettings forgets;
    core.store().LoadForgetsSettings(forgets);
    TwinSettings twin;
    core.store().LoadTwinSettings(twin);

    // Copied before the dialog opens, so the volume check compares against the volume stored at
    // load, whatever the dialog puts into values.volumeName.
    const std::string recordedVolume = state.mirror.volumeName;
    CMirrorFolderDlg dialog(platform, state.mirror, SeamsFor(messages, hooks));
    // Each candidate source is checked against the stored Forgets and Twin settings and the
    // dialog's current Mirror values. `replaced` keeps an edited entry from clashing with itself.
    dialog.SetSourceCheck([&](const MirrorSource& candidate, const MirrorSettings& current,
                              std::optional<std::size_t> replaced) {
        return MirrorSourceRefusal(platform, {forgets, current, twin}, candidate, replaced);
    });
    // The checks run in order: the feature's own folder first, then the clash between the Mirror
    // folder and its sources, and last the volume question. Normalizing the folder writes back
    // into the dialog's values. The dereference is reached only once OwnFolderRefusal has accepted
    // a non-empty folder, which requires NormalizePath to succeed.
    dialog.SetAcceptCheck([&](MirrorSettings& values) {
        QString refusal =
            OwnFolderRefusal(values.folder, values.enabled, QStringLiteral("移身フォルダ"));
        if (refusal.isEmpty())
            refusal = MirrorFolderRefusal(platform, {forgets, values, twin});
        if (!refusal.isEmpty()) {
            messages.ShowMessage(refusal, TableText(121), MessageIcon::Error);
            return false;
        }
        if (values.folder.empty())
            return true;
        values.folder = NormalizePath(values.folder)->string();
        return MayMakeFolderOnRecordedVolume(platform, hooks, values.folder, recordedVolume);
    });
    // A test hook can stand in for the modal exec; any result other than Accepted leaves state and
    // store unchanged.
    const int result = hooks.runMirror ? hooks.runMirror(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;

    const MirrorSettings values = dialog.CheckedValues();
    // Folder creation is skipped only when the folder is empty and the feature is off. An empty
    // folder with the feature on never gets this far, because the accept check refuses it.
    const bool made = values.folder.empty() && !values.enabled
                          ? true
                          : CreateDirectoryChain(platform, Path(values.folder));
    if (!made) {
        messages.ShowMessage(TableText(119), TableText(121), MessageIcon::Error);
        return;
    }
    // Runs before the copy below, while state.mirror still holds the section as loaded at the
    // start of the command.
    core.store().ClearMirrorSourceValues(state.mirror);
    // Copies the fields one by one, so any other member of state.mirror keeps its current value.
    MirrorSettings& m = state.mirror;
    m.enabled = values.enabled;
    m.intervalHours = values.intervalHours;
    m.shadowOn = values.shadowOn;
    m.keepCount = values.keepCount;
    m.folder = values.folder;
    m.sources = values.sources;
    m.volumeName = values.volumeName;
    core.store().SaveMirrorSettings(m);
    // The enabled flag may have changed, so the double-click action is fitted again to the
    // features now on.
    core.ChooseDoubleClickAction();
}

void RunTwinSettingsCommand(TrayCore& core, MessagePresenter& messages,
                            const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    // Same load-then-check flow as Mirror, with the Forgets and Mirror sections loaded into locals
    // for the pair check.
    core.store().LoadTwinSettings(state.twin);

    ForgetsSettings forgets;
    core.store().LoadForgetsSettings(forgets);
    MirrorSettings mirror;
    core.store().LoadMirrorSettings(mirror);

    CSyncFolderDlg dialog(platform, state.twin, SeamsFor(messages, hooks));
    dialog.SetPairCheck([&](const TwinPairRecord& candidate, const TwinSettings& current,
                            std::optional<std::size_t> replaced) {
        return TwinPairRefusal(platform, {forgets, mirror, current}, candidate, replaced);
    });
    // The Twin folder is required only when both the feature and its history are on. Unlike
    // Mirror, it is neither normalized nor created here.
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
    // Clearing runs on the loaded state before the new pairs are copied in and saved.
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

// Builds one message from the side's label, the path in question and the entry it clashes with.
// Unknown conflict values fall through to the table text at the end.
QString RegistrationText(const RegistrationIssue& issue) {
    using RC = RegistrationConflict;
    QString side;
    switch (issue.side) {
    case RegistrationSide::Elder:
        side = QStringLiteral("姉のフォルダ");
        break;
    case RegistrationSide::Younger:
        side = QStringLiteral("妹のフォルダ");
        break;
    case RegistrationSide::Source:
        side = QStringLiteral("元のフォルダ");
        break;
    case RegistrationSide::None:
        side = QStringLiteral("フォルダ");
        break;
    }
    const QString path = Q(issue.path);
    const QString other = Q(issue.other);
    // The entry clashed with: its name and, where it differs, its folder.
    QString entry = Q(issue.otherName);
    // Example: name "Docs" with folder "/a/docs" gives "Docs（/a/docs）". An empty name gives just
    // the folder, and a folder equal to the name gives just the name.
    if (!other.isEmpty() && other != entry)
        entry = entry.isEmpty() ? other : QStringLiteral("%1（%2）").arg(entry, other);
    switch (issue.conflict) {
    case RC::EmptyFolder:
        return QStringLiteral("%1が指定されていません。").arg(side);
    case RC::ReservedCharacter:
        return QStringLiteral("%1「%2」には「;」「|」または改行が含まれています。"
                              "設定に記録できないので登録できません。")
            .arg(side, path);
    case RC::NotAbsolute:
        return QStringLiteral("%1「%2」は「/」で始まるフォルダの場所ではないので登録できません。")
            .arg(side, path);
    case RC::InvalidText:
        return QStringLiteral("「%1」には使えない文字が含まれているので登録できません。").arg(path);
    case RC::BadName:
        return QStringLiteral("名称「%1」には \\/:,;*?\"<>| の文字は使えません。").arg(path);
    case RC::NotAFolder:
        return QStringLiteral("%1「%2」はフォルダではないので登録できません。").arg(side, path);
    case RC::NoFolderName:
        return QStringLiteral("「%1」にはフォルダ名がないので、移身フォルダに写しを作れません。")
            .arg(path);
    case RC::SameFolders:
        return QStringLiteral(
                   "姉のフォルダと妹のフォルダが同じフォルダ「%1」なので登録できません。")
            .arg(path);
    case RC::NestedFolders:
        return QStringLiteral("%1「%2」はもう一方のフォルダ「%3」の中にあるので登録できません。")
            .arg(side, path, other);
    case RC::InsideMirrorFolder:
        return QStringLiteral("%1「%2」は移身フォルダ「%3」の中にあるので登録できません。")
            .arg(side, path, other);
    case RC::InsideForgetsFolder:
        return QStringLiteral("%1「%2」は忘却フォルダ「%3」の中にあるので登録できません。")
            .arg(side, path, other);
    case RC::SourceInMirror:
        return QStringLiteral("「%1」は移身フォルダ「%2」またはその中のフォルダなので、"
                              "元身にできません。")
            .arg(path, other);
    case RC::SourceHoldsMirror:
        return QStringLiteral("「%1」は移身フォルダ「%2」を含むので、元身にできません。")
            .arg(path, other);
    case RC::DuplicateSource:
        return QStringLiteral("「%1」は「%2」として登録されています。").arg(path, entry);
    case RC::InsideSource:
        return QStringLiteral("「%1」は登録されている「%2」の中にあるので登録できません。")
            .arg(path, entry);
    case RC::HoldsSource:
        return QStringLiteral("「%1」は登録されている「%2」を含むので登録できません。")
            .arg(path, entry);
    case RC::CopyFolderTaken:
        return QStringLiteral("移身のフォルダ名「%1」は登録されている「%2」と同じです。"
                              "二つの写しが一つのフォルダになるので登録できません。")
            .arg(path, entry);
    case RC::DuplicatePair:
        return QStringLiteral("同じフォルダの組が「%1」として登録されています。").arg(entry);
    case RC::DuplicateName:
        return QStringLiteral("名称「%1」は「%2」で使われています。同じ名称の双子は"
                              "リストファイルを共有してしまうので登録できません。")
            .arg(path, entry);
    case RC::ListFull:
        return TableText(127);
    case RC::FolderMissing:
        return QStringLiteral("%1「%2」は今はありません。").arg(side, path);
    }
    // Reached only for a conflict value outside the cases above.
    return TableText(130);
}

// Picks at most one issue out of the check's refusals to show. An empty result lets the dialog
// accept the source.
QString MirrorSourceRefusal(Platform& platform, const RegisteredSettings& current,
                            const MirrorSource& candidate, std::optional<std::size_t> replaced) {
    const RegistrationCheck check = CheckMirrorSource(platform, candidate, current, replaced);
    const RegistrationIssue* shown = nullptr;
    for (const RegistrationIssue& issue : check.refusals) {
        switch (issue.conflict) {
        // Display names are the user's labels: they may repeat and hold any character but the
        // record's separators, which the folder's own check and the rename catch.
        case RegistrationConflict::BadName:
        case RegistrationConflict::DuplicateName:
        // The list's limit has its own message (127) or none ("標準").
        case RegistrationConflict::ListFull:
            continue;
        default:
            break;
        }
        // What is wrong with the folder comes before what is wrong with the name made of it.
        if (!shown ||
            (shown->side == RegistrationSide::None && issue.side == RegistrationSide::Source))
            shown = &issue;
    }
    return shown ? RegistrationText(*shown) : QString();
}

QString TwinPairRefusal(Platform& platform, const RegisteredSettings& current,
                        const TwinPairRecord& candidate, std::optional<std::size_t> replaced) {
    // The first refusal in the check's order wins, except that a full list is passed over.
    const RegistrationCheck check =
        CheckTwinPair(platform, candidate.name, candidate.elder.folderText,
                      candidate.younger.folderText, current, replaced);
    for (const RegistrationIssue& issue : check.refusals)
        if (issue.conflict != RegistrationConflict::ListFull)
            return RegistrationText(issue);
    return {};
}

// Each stored source is checked again with its own index as `replaced`, so it never clashes with
// itself. Only the two conflicts between the Mirror folder and its sources stop OK; an empty
// Mirror folder skips every check.
QString MirrorFolderRefusal(Platform& platform, const RegisteredSettings& current) {
    if (current.mirror.folder.empty())
        return {};
    const std::vector<MirrorSource>& sources = current.mirror.sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const RegistrationCheck check = CheckMirrorSource(platform, sources[i], current, i);
        for (const RegistrationIssue& issue : check.refusals)
            if (issue.conflict == RegistrationConflict::SourceInMirror ||
                issue.conflict == RegistrationConflict::SourceHoldsMirror)
                return RegistrationText(issue);
    }
    return {};
}

} // namespace orv::ui
