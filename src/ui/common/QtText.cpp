/*
 * Turns the core's UTF-8 texts and string-table entries into QStrings in the program's language.
 * Table texts are looked up by id through LoadString and then translated in the "Strings" context,
 * the same context the marked copy of the table above uses, so a text found there gets its catalog
 * translation. TableSources hands out that copy as id and text pairs.
 */
#include "ui/common/QtText.h"

#include <QCoreApplication>

#include <array>
#include <string>
#include <utility>

namespace orv::ui {

namespace {

// The string table once more, marked for lupdate, which reads only Qt's markers: the catalogs
// are made from these. TableText translates what LoadString gives, so a table text changed
// without this copy shows untranslated, and the tests catch that.
constexpr std::array<std::pair<int, const char*>, 36> kTableSources{{
    {kTextProgramName, QT_TRANSLATE_NOOP("Strings", "Orvanta")},
    {kTextChooseFolder, QT_TRANSLATE_NOOP("Strings", "フォルダの選択")},
    {kTextSourceFolder, QT_TRANSLATE_NOOP("Strings", "元のフォルダ")},
    {kTextStartupLinkName, QT_TRANSLATE_NOOP("Strings", "\\Orvanta.lnk")},
    {kTextForgetsLinkName, QT_TRANSLATE_NOOP("Strings", "\\忘却フォルダ.lnk")},
    {kTextMakesSpecialFolders, QT_TRANSLATE_NOOP("Strings", "特殊なフォルダを作ります。")},
    {kTextForgettingFolder, QT_TRANSLATE_NOOP("Strings", "忘れゆくフォルダ")},
    {kTextForgetsFolderMissing, QT_TRANSLATE_NOOP("Strings", "忘却フォルダが見つかりません。")},
    {kTextMirrorFolderMissing, QT_TRANSLATE_NOOP("Strings", "移身フォルダが見つかりません。")},
    {kTextRemovableDisk, QT_TRANSLATE_NOOP("Strings", "リムーバブルディスク")},
    {kTextFixedDisk, QT_TRANSLATE_NOOP("Strings", "固定ディスク")},
    {kTextNetworkDisk, QT_TRANSLATE_NOOP("Strings", "ネットワークディスク")},
    {kTextOpticalDisk, QT_TRANSLATE_NOOP("Strings", "CD/DVD/BRディスク")},
    {kTextRamDisk, QT_TRANSLATE_NOOP("Strings", "RAMディスク")},
    {kTextDriveInfo, QT_TRANSLATE_NOOP("Strings", "ドライブ情報")},
    {kTextSharedFolder, QT_TRANSLATE_NOOP("Strings", "共有フォルダ")},
    {kTextForgetsFolderNotMade, QT_TRANSLATE_NOOP("Strings", "忘却フォルダが作れませんでした。")},
    {kTextMirrorFolderNotMade, QT_TRANSLATE_NOOP("Strings", "移身フォルダが作れませんでした。")},
    {kTextForgetsFolderError, QT_TRANSLATE_NOOP("Strings", "忘却フォルダエラー")},
    {kTextMirrorFolderError, QT_TRANSLATE_NOOP("Strings", "移身フォルダエラー")},
    {kTextSearchAndCopy, QT_TRANSLATE_NOOP("Strings", "ファイル検索と複写処理")},
    {kTextDeleting, QT_TRANSLATE_NOOP("Strings", "削除処理")},
    {kTextName, QT_TRANSLATE_NOOP("Strings", "名 称")},
    {kTextProgramUsedByOthers,
     QT_TRANSLATE_NOOP("Strings", "実行ファイルは他のユーザーが使用しています。")},
    {kTextWarning, QT_TRANSLATE_NOOP("Strings", "Warning")},
    {kTextListFull, QT_TRANSLATE_NOOP("Strings", "最大登録数に達して登録できません。")},
    {kTextElderFolder, QT_TRANSLATE_NOOP("Strings", "姉のフォルダ")},
    {kTextYoungerFolder, QT_TRANSLATE_NOOP("Strings", "妹のフォルダ")},
    {kTextFolderDuplicateOrUnset,
     QT_TRANSLATE_NOOP("Strings", "フォルダが重複または未設定で登録できませんでした。")},
    {kTextParentRegistered,
     QT_TRANSLATE_NOOP("Strings", "親フォルダが登録されているのでこのフォルダは登録しません。")},
    {kTextReplaceChildFolders,
     QT_TRANSLATE_NOOP("Strings", "子フォルダが登録されていす。このフォルダに置き換えますか?")},
    {kTextError, QT_TRANSLATE_NOOP("Strings", "Error")},
    {kTextQuestion, QT_TRANSLATE_NOOP("Strings", "Question")},
    {kTextTwinListInvalid,
     QT_TRANSLATE_NOOP("Strings", "双子のフォルダリストが不正です。登録を確認してください。")},
    {kTextCompareListsAndDelete, QT_TRANSLATE_NOOP("Strings", "ファイルリスト比較と削除処理")},
    {kTextCompareAndCopy, QT_TRANSLATE_NOOP("Strings", "ファイル比較検索と複写処理")},
}};

} // namespace

QString FromUtf8(std::string_view text) {
    // The explicit length is needed because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString TableText(int id) {
    // Translation goes by the loaded text itself, not by the id, so the text must match its marked
    // copy exactly.
    return TranslateTableText(LoadString(id));
}

QString TranslateTableText(std::string_view text) {
    // translate takes a null-terminated source, which a string_view does not promise, hence the
    // copy.
    const std::string source(text);
    // When the catalog has no translation, Qt hands back the source text unchanged.
    return QCoreApplication::translate("Strings", source.c_str());
}

std::vector<std::pair<int, std::string_view>> TableSources() {
    std::vector<std::pair<int, std::string_view>> sources;
    // The views point into the table's string literals, which live as long as the program.
    for (const auto& [id, text] : kTableSources)
        sources.emplace_back(id, text);
    return sources;
}

} // namespace orv::ui
