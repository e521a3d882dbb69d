/*
 * Runs the Mirror folder's settings dialog against the stored settings and turns registration
 * checks into messages. RunMirrorSettingsCommand loads the Mirror section into the app state and
 * the Forgets and Twin sections into locals, then gives the dialog two checks that see all three:
 * MirrorSourceRefusal for each source added or renamed, and on OK the own-folder rule,
 * MirrorFolderRefusal and the volume question. Only an accepted dialog whose folder could be made
 * changes the state and saves it.
 */
#include "ui/mirror/MirrorSettingsCommand.h"

#include "filesvc/PathUtil.h"
#include "ui/common/QtText.h"
#include "ui/common/RegistrationText.h"
#include "ui/mirror/MirrorFolderDlg.h"

#include <QCoreApplication>

namespace orv::ui {

QString MirrorSourceRefusal(Platform& platform, const RegisteredSettings& current,
                            const MirrorSource& candidate, std::optional<std::size_t> replaced) {
    const RegistrationCheck check = CheckMirrorSource(platform, candidate, current, replaced);
    // Points into check.refusals, which lives until the return, so RegistrationText reads a live
    // issue.
    const RegistrationIssue* shown = nullptr;
    // The first issue not skipped is shown, and a later Source-side issue displaces it only while
    // it is a None-side one. With refusals BadName, X (None), Y (Source): BadName is skipped, X is
    // taken, then Y replaces it.
    for (const RegistrationIssue& issue : check.refusals) {
        switch (issue.conflict) {
        // Display names are the user's labels: they may repeat and hold any character but the
        // record's separators, which the folder's own check and the rename catch.
        case RegistrationConflict::BadName:
        case RegistrationConflict::DuplicateName:
        // The list's limit has its own message (kTextListFull) or none ("標準").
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

QString MirrorFolderRefusal(Platform& platform, const RegisteredSettings& current) {
    // Without a Mirror folder there is nothing a source could hold or lie in.
    if (current.mirror.folder.empty())
        return {};
    const std::vector<MirrorSource>& sources = current.mirror.sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Each source is checked as replacing itself, and only the two Mirror-folder conflicts
        // count here; the first found is returned.
        const RegistrationCheck check = CheckMirrorSource(platform, sources[i], current, i);
        for (const RegistrationIssue& issue : check.refusals)
            if (issue.conflict == RegistrationConflict::SourceInMirror ||
                issue.conflict == RegistrationConflict::SourceHoldsMirror)
                return RegistrationText(issue);
    }
    return {};
}

void RunMirrorSettingsCommand(TrayCore& core, MessagePresenter& messages,
                              const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    // Loaded into state.mirror so the dialog starts from the stored section.
    core.store().LoadMirrorSettings(state.mirror);

    // The other features as stored now, for the checks of the folders registered.
    ForgetsSettings forgets;
    // Kept in locals: only the checks read them, and nothing here saves them.
    core.store().LoadForgetsSettings(forgets);
    TwinSettings twin;
    core.store().LoadTwinSettings(twin);

    // Copied before the dialog, so the accept check compares with the volume name as stored, not
    // the one the drive display reads.
    const std::string recordedVolume = state.mirror.volumeName;
    CMirrorFolderDlg dialog(platform, state.mirror, SeamsFor(messages, hooks));
    // Captures by reference; the dialog runs and ends inside this function, so the locals outlive
    // every call.
    dialog.SetSourceCheck([&](const MirrorSource& candidate, const MirrorSettings& current,
                              std::optional<std::size_t> replaced) {
        return MirrorSourceRefusal(platform, {forgets, current, twin}, candidate, replaced);
    });
    dialog.SetAcceptCheck([&](MirrorSettings& values) {
        // The own-folder rule goes first, then the folder against its sources; the volume question
        // is asked only when both pass.
        QString refusal = OwnFolderRefusal(values.folder, values.enabled,
                                           QCoreApplication::translate("Settings", "移身フォルダ"));
        if (refusal.isEmpty())
            refusal = MirrorFolderRefusal(platform, {forgets, values, twin});
        if (!refusal.isEmpty()) {
            messages.ShowMessage(refusal, TableText(kTextMirrorFolderError), MessageIcon::Error);
            return false;
        }
        // An empty folder is accepted as it is, with nothing to normalize.
        if (values.folder.empty())
            return true;
        // Written back into values, so CheckedValues and the save carry the normalized path.
        values.folder = NormalizePath(values.folder)->string();
        return MayMakeFolderOnRecordedVolume(platform, hooks, values.folder, recordedVolume);
    });
    // A hook, when set, runs the dialog in place of exec.
    const int result = hooks.runMirror ? hooks.runMirror(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;

    const MirrorSettings values = dialog.CheckedValues();
    // An empty folder with the feature off needs nothing made.
    const bool made = values.folder.empty() && !values.enabled
                          ? true
                          : CreateDirectoryChain(platform, Path(values.folder));
    if (!made) {
        messages.ShowMessage(TableText(kTextMirrorFolderNotMade), TableText(kTextMirrorFolderError),
                             MessageIcon::Error);
        return;
    }
    // Runs while state.mirror still holds the loaded sources, before they are overwritten below.
    core.store().ClearMirrorSourceValues(state.mirror);
    // Copied member by member, so any other member of state.mirror keeps its loaded value.
    MirrorSettings& m = state.mirror;
    m.enabled = values.enabled;
    m.intervalHours = values.intervalHours;
    m.shadowOn = values.shadowOn;
    m.keepCount = values.keepCount;
    m.folder = values.folder;
    m.sources = values.sources;
    m.volumeName = values.volumeName;
    core.store().SaveMirrorSettings(m);
    // Re-chosen once the saved values are in state.
    core.ChooseDoubleClickAction();
}

} // namespace orv::ui
