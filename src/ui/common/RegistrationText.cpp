/*
 * Builds the user-facing message for a registration conflict. The side of the pair or source that
 * the issue concerns is named first. The issue's path, the clashing folder and the clashing
 * entry's name are converted from UTF-8. The conflict kind then picks a template translated in the
 * "Registration" context, and its placeholders are filled from those pieces. Only ListFull and an
 * unlisted kind reuse string-table texts.
 */
#include "ui/common/RegistrationText.h"

#include "ui/common/QtText.h"

#include <QCoreApplication>

namespace orv::ui {

QString RegistrationText(const RegistrationIssue& issue) {
    using RC = RegistrationConflict;
    // The side text fills %1 in the messages that begin by naming which folder the issue concerns;
    // None gives a plain word for folder.
    QString side;
    switch (issue.side) {
    case RegistrationSide::Elder:
        side = QCoreApplication::translate("Registration", "姉のフォルダ");
        break;
    case RegistrationSide::Younger:
        side = QCoreApplication::translate("Registration", "妹のフォルダ");
        break;
    case RegistrationSide::Source:
        side = QCoreApplication::translate("Registration", "元のフォルダ");
        break;
    case RegistrationSide::None:
        side = QCoreApplication::translate("Registration", "フォルダ");
        break;
    }
    const QString path = FromUtf8(issue.path);
    const QString other = FromUtf8(issue.other);
    // The entry clashed with: its name and, where it differs, its folder.
    QString entry = FromUtf8(issue.otherName);
    // A name "Docs" with the folder "/home/u/Docs" gives "Docs（/home/u/Docs）"; an empty name gives
    // the folder alone; a folder equal to the name, or no folder, leaves the name as it is.
    if (!other.isEmpty() && other != entry)
        entry = entry.isEmpty()
                    ? other
                    : QCoreApplication::translate("Registration", "%1（%2）").arg(entry, other);
    // Kinds about one folder use side and path; the nesting and feature-folder kinds add the other
    // folder; kinds about an existing registration use the combined entry text instead.
    switch (issue.conflict) {
    case RC::EmptyFolder:
        return QCoreApplication::translate("Registration", "%1が指定されていません。").arg(side);
    case RC::ReservedCharacter:
        return QCoreApplication::translate("Registration",
                                           "%1「%2」には「;」「|」または改行が含まれています。"
                                           "設定に記録できないので登録できません。")
            .arg(side, path);
    case RC::NotAbsolute:
        return QCoreApplication::translate(
                   "Registration",
                   "%1「%2」は「/」で始まるフォルダの場所ではないので登録できません。")
            .arg(side, path);
    case RC::InvalidText:
        return QCoreApplication::translate(
                   "Registration", "「%1」には使えない文字が含まれているので登録できません。")
            .arg(path);
    case RC::BadName:
        return QCoreApplication::translate("Registration",
                                           "名称「%1」には \\/:,;*?\"<>| の文字は使えません。")
            .arg(path);
    case RC::NotAFolder:
        return QCoreApplication::translate("Registration",
                                           "%1「%2」はフォルダではないので登録できません。")
            .arg(side, path);
    case RC::NoFolderName:
        return QCoreApplication::translate(
                   "Registration",
                   "「%1」にはフォルダ名がないので、移身フォルダに写しを作れません。")
            .arg(path);
    case RC::SameFolders:
        return QCoreApplication::translate(
                   "Registration",
                   "姉のフォルダと妹のフォルダが同じフォルダ「%1」なので登録できません。")
            .arg(path);
    // Here %3 is the raw other folder rather than the combined entry text.
    case RC::NestedFolders:
        return QCoreApplication::translate(
                   "Registration",
                   "%1「%2」はもう一方のフォルダ「%3」の中にあるので登録できません。")
            .arg(side, path, other);
    case RC::InsideMirrorFolder:
        return QCoreApplication::translate(
                   "Registration", "%1「%2」は移身フォルダ「%3」の中にあるので登録できません。")
            .arg(side, path, other);
    case RC::InsideForgetsFolder:
        return QCoreApplication::translate(
                   "Registration", "%1「%2」は忘却フォルダ「%3」の中にあるので登録できません。")
            .arg(side, path, other);
    case RC::SourceInMirror:
        return QCoreApplication::translate(
                   "Registration", "「%1」は移身フォルダ「%2」またはその中のフォルダなので、"
                                   "元身にできません。")
            .arg(path, other);
    case RC::SourceHoldsMirror:
        return QCoreApplication::translate(
                   "Registration", "「%1」は移身フォルダ「%2」を含むので、元身にできません。")
            .arg(path, other);
    case RC::DuplicateSource:
        return QCoreApplication::translate("Registration", "「%1」は「%2」として登録されています。")
            .arg(path, entry);
    case RC::InsideSource:
        return QCoreApplication::translate(
                   "Registration", "「%1」は登録されている「%2」の中にあるので登録できません。")
            .arg(path, entry);
    case RC::HoldsSource:
        return QCoreApplication::translate("Registration",
                                           "「%1」は登録されている「%2」を含むので登録できません。")
            .arg(path, entry);
    case RC::CopyFolderTaken:
        return QCoreApplication::translate(
                   "Registration", "移身のフォルダ名「%1」は登録されている「%2」と同じです。"
                                   "二つの写しが一つのフォルダになるので登録できません。")
            .arg(path, entry);
    case RC::DuplicatePair:
        return QCoreApplication::translate("Registration",
                                           "同じフォルダの組が「%1」として登録されています。")
            .arg(entry);
    case RC::DuplicateName:
        return QCoreApplication::translate("Registration",
                                           "名称「%1」は「%2」で使われています。同じ名称の双子は"
                                           "リストファイルを共有してしまうので登録できません。")
            .arg(path, entry);
    case RC::ListFull:
        // The list-full text comes from the string table, so it is translated in the "Strings"
        // context.
        return TableText(kTextListFull);
    case RC::FolderMissing:
        return QCoreApplication::translate("Registration", "%1「%2」は今はありません。")
            .arg(side, path);
    }
    // Reached only for a conflict value outside the cases above; it gives the general
    // duplicate-or-unset text.
    return TableText(kTextFolderDuplicateOrUnset);
}

} // namespace orv::ui
