/*
 * Holds helpers that the feature settings commands share: seams for their dialogs built from the
 * hooks, a confirmation before a feature folder is made on a different volume, and the check of a
 * feature's own folder path.
 */
#include "ui/common/SettingsCommandSupport.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "ui/common/QtText.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace orv::ui {

DialogSeams SeamsFor(MessagePresenter& messages, const SettingsCommandHooks& hooks) {
    DialogSeams seams;
    seams.chooseFolder = hooks.chooseFolder;
    // The seams keep a pointer to the presenter, so the presenter has to outlive them.
    seams.messages = &messages;
    seams.ask = hooks.ask;
    seams.runDialog = hooks.runNested;
    return seams;
}

bool MayMakeFolderOnRecordedVolume(Platform& platform, const SettingsCommandHooks& hooks,
                                   const std::string& folder, const std::string& recordedVolume) {
    // An unplugged stick leaves its empty mount folder behind: the folder made there would
    // land on the wrong drive.
    if (recordedVolume.empty() || platform.Status(Path(folder)))
        return true;
    std::string volume;
    // The volume name is taken for the path where the folder would be made.
    GetDriveTypeAndVolumeName(platform, Path(folder), volume);
    if (volume == recordedVolume)
        return true;
    const QString text = QCoreApplication::translate(
                             "Settings", "「%1」はまだありません。記録されたボリューム「%2」では"
                                         "なく、ボリューム「%3」の上に作ります。よろしいですか?")
                             .arg(FromUtf8(folder), FromUtf8(recordedVolume), FromUtf8(volume));
    const QString caption = TableText(kTextQuestion);
    if (hooks.ask)
        return hooks.ask(text, caption);
    // With no ask hook, a question box without a parent asks; only Yes allows the folder.
    return QMessageBox::question(nullptr, caption, text) == QMessageBox::Yes;
}

QString OwnFolderRefusal(const std::string& folder, bool needed, const QString& what) {
    // An empty folder is refused only when the feature needs one.
    if (folder.empty())
        return needed ? QCoreApplication::translate("Settings", "%1を指定してください。").arg(what)
                      : QString();
    // A path that NormalizePath rejects gets the absolute-path message.
    if (!NormalizePath(folder))
        return QCoreApplication::translate("Settings",
                                           "%1は「/」で始まるフォルダの場所で指定してください。")
            .arg(what);
    return {};
}

} // namespace orv::ui
