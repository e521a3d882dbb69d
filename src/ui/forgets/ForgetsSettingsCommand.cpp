/*
 * Runs the Forgets settings dialog. It reloads the section and shows the folder while the dialog
 * is open. On OK it checks the values against refused folders and the recorded volume, creates the
 * folder, saves, and updates the shortcuts and the double-click action. Afterwards the parent's
 * ".hidden" file is put back to its snapshot. Only after an applied OK is the folder's hidden mark
 * then set from keepVisible.
 */
#include "ui/forgets/ForgetsSettingsCommand.h"

#include "desktop/HiddenMark.h"
#include "desktop/Shortcuts.h"
#include "filesvc/PathUtil.h"
#include "ui/common/QtText.h"
#include "ui/forgets/ForgetsFolderDlg.h"

#include <optional>

#include <QCoreApplication>

namespace orv::ui {

namespace {

// The bytes of the ".hidden" file beside a folder, to put back exactly as they were.
struct HiddenFileSnapshot {
    Path file;
    std::optional<std::string> bytes; // nothing when there was no such file

    // An empty folder, or one without a parent, leaves file empty so that Restore does nothing.
    // For example, "/home/u/Forgets" gives "/home/u/.hidden".
    static HiddenFileSnapshot Take(Platform& platform, const Path& folder) {
        HiddenFileSnapshot s;
        if (folder.empty() || !folder.has_parent_path())
            return s;
        s.file = folder.parent_path() / ".hidden";
        if (auto read = platform.ReadWholeFile(s.file))
            s.bytes = std::move(*read);
        return s;
    }

    // The file is rewritten only when its bytes differ. A file that could not be read at Take
    // counts as absent, and a file that appears since then is removed.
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

bool IsFolder(Platform& platform, const Path& path) {
    const auto status = platform.Status(path);
    return status && status->IsFolder();
}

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

} // namespace

// Refuses the root, and any folder that equals the home folder or contains it. The prefix test
// adds a slash, so with home "/home/user" the folder "/home/u" is allowed while "/home" and
// "/home/user" are refused. An empty home skips the home test.
QString ForgetsFolderRefusal(Platform& platform, const ForgetsSettings& values) {
    const QString refusal = OwnFolderRefusal(
        values.folder, values.enabled, QCoreApplication::translate("Settings", "忘却フォルダ"));
    if (!refusal.isEmpty() || values.folder.empty())
        return refusal;
    const std::string f = NormalizePath(values.folder)->string();
    const Path home = platform.GetSpecialFolder(SpecialFolder::Home);
    const std::string h = home.empty() ? std::string() : NormalizePath(home.string())->string();
    const bool holdsHome = !h.empty() && (h == f || h.starts_with(f == "/" ? f : f + "/"));
    if (f == "/" || holdsHome)
        return QCoreApplication::translate(
                   "Settings", "「%1」は忘却フォルダにできません。忘却フォルダの中身は古い順に"
                               "削除されるので、ルートフォルダ、ホームフォルダとそれを含む"
                               "フォルダは指定できません。")
            .arg(FromUtf8(f));
    return {};
}

void RunForgetsSettingsCommand(TrayCore& core, MessagePresenter& messages,
                               const SettingsCommandHooks& hooks) {
    Platform& platform = core.platform();
    AppState& state = core.state();
    core.store().LoadForgetsSettings(state.forgets);

    // The folder is shown while the dialog is open; its parent's ".hidden" is put back byte
    // for byte afterwards, and changed only by an applied OK.
    const Path before(state.forgets.folder);
    // Taken before the mark is cleared, so Restore brings back the parent's ".hidden" as it was
    // before the dialog.
    const HiddenFileSnapshot snapshot = HiddenFileSnapshot::Take(platform, before);
    // Only an existing folder that is marked hidden gets unmarked.
    if (!before.empty() && IsFolder(platform, before) && IsHiddenMarked(platform, before))
        SetHiddenMark(platform, before, false);

    // Copied before the dialog opens; the dialog's values carry the volume name read again for the
    // edited path.
    const std::string recordedVolume = state.forgets.volumeName;
    CForgetsFolderDlg dialog(platform, state.forgetsJob, state.forgets);
    // Captures locals by reference; it runs only from accept while exec or the hook is running.
    dialog.SetAcceptCheck([&](ForgetsSettings& values) {
        const QString refusal = ForgetsFolderRefusal(platform, values);
        if (!refusal.isEmpty()) {
            messages.ShowMessage(refusal, TableText(kTextForgetsFolderError), MessageIcon::Error);
            return false;
        }
        // An empty folder is accepted without normalizing it or checking its volume.
        if (values.folder.empty())
            return true;
        // The normalized path is what CheckedValues returns and what gets saved.
        values.folder = NormalizePath(values.folder)->string();
        return MayMakeFolderOnRecordedVolume(platform, hooks, values.folder, recordedVolume);
    });
    const int result = hooks.runForgets ? hooks.runForgets(dialog) : dialog.exec();

    bool applied = false;
    if (result == QDialog::Accepted) {
        const ForgetsSettings values = dialog.CheckedValues();
        // An empty folder with the feature off needs no folder; every other case creates the
        // folder chain.
        const bool made = values.folder.empty() && !values.enabled
                              ? true
                              : CreateDirectoryChain(platform, Path(values.folder));
        // When creation fails, nothing is saved and the state keeps the loaded values; the
        // ".hidden" file is still restored below.
        if (!made) {
            messages.ShowMessage(TableText(kTextForgetsFolderNotMade),
                                 TableText(kTextForgetsFolderError), MessageIcon::Error);
        } else {
            CopyStoredValues(values, state.forgets);
            core.store().SaveForgetsSettings(state.forgets);
            const ForgetsSettings& f = state.forgets;
            UpdateForgetsShortcuts(platform, f.enabled && f.desktopLink,
                                   f.enabled && f.favouritesLink, Path(f.folder));
            // Runs after the save, so the double-click action fits the new enabled flag.
            core.ChooseDoubleClickAction();
            applied = true;
        }
    }

    // Runs on every way out, cancel and failed creation included, and before the new mark is set.
    snapshot.Restore(platform);
    const Path after(state.forgets.folder);
    if (applied && !after.empty() && IsFolder(platform, after))
        SetHiddenMark(platform, after, !state.forgets.keepVisible);
}

} // namespace orv::ui
