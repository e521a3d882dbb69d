/*
 * Holds the program's texts as a fixed table of number and text pairs and looks them up by number.
 * LoadString scans the table in order and returns a view of the matching string literal, which
 * lasts for the whole program, so callers may keep the view. A number with no entry, such as 133
 * or 134, gives an empty view.
 */
#include "res/Strings.h"

#include <array>
#include <utility>

namespace orv {

namespace {

// Thirty-six entries, one for each constant in Strings.h. The order does not matter to the lookup,
// but a repeated number would always resolve to its first entry.
constexpr std::array<std::pair<int, std::string_view>, 36> kStrings{{
    {kTextProgramName, "Orvanta"},
    {kTextChooseFolder, "フォルダの選択"},
    {kTextSourceFolder, "元のフォルダ"},
    {kTextStartupLinkName, "\\Orvanta.lnk"},
    {kTextForgetsLinkName, "\\忘却フォルダ.lnk"},
    {kTextMakesSpecialFolders, "特殊なフォルダを作ります。"},
    {kTextForgettingFolder, "忘れゆくフォルダ"},
    {kTextForgetsFolderMissing, "忘却フォルダが見つかりません。"},
    {kTextMirrorFolderMissing, "移身フォルダが見つかりません。"},
    {kTextRemovableDisk, "リムーバブルディスク"},
    {kTextFixedDisk, "固定ディスク"},
    {kTextNetworkDisk, "ネットワークディスク"},
    {kTextOpticalDisk, "CD/DVD/BRディスク"},
    {kTextRamDisk, "RAMディスク"},
    {kTextDriveInfo, "ドライブ情報"},
    {kTextSharedFolder, "共有フォルダ"},
    {kTextForgetsFolderNotMade, "忘却フォルダが作れませんでした。"},
    {kTextMirrorFolderNotMade, "移身フォルダが作れませんでした。"},
    {kTextForgetsFolderError, "忘却フォルダエラー"},
    {kTextMirrorFolderError, "移身フォルダエラー"},
    {kTextSearchAndCopy, "ファイル検索と複写処理"},
    {kTextDeleting, "削除処理"},
    {kTextName, "名 称"},
    {kTextProgramUsedByOthers, "実行ファイルは他のユーザーが使用しています。"},
    {kTextWarning, "Warning"},
    {kTextListFull, "最大登録数に達して登録できません。"},
    {kTextElderFolder, "姉のフォルダ"},
    {kTextYoungerFolder, "妹のフォルダ"},
    {kTextFolderDuplicateOrUnset, "フォルダが重複または未設定で登録できませんでした。"},
    {kTextParentRegistered, "親フォルダが登録されているのでこのフォルダは登録しません。"},
    {kTextReplaceChildFolders, "子フォルダが登録されていす。このフォルダに置き換えますか?"},
    {kTextError, "Error"},
    {kTextQuestion, "Question"},
    {kTextTwinListInvalid, "双子のフォルダリストが不正です。登録を確認してください。"},
    {kTextCompareListsAndDelete, "ファイルリスト比較と削除処理"},
    {kTextCompareAndCopy, "ファイル比較検索と複写処理"},
}};

} // namespace

std::string_view LoadString(int id) {
    for (const auto& [key, text] : kStrings)
        if (key == id)
            return text;
    // With no match the view is empty, and callers such as Text turn it into an empty string.
    return {};
}

} // namespace orv
