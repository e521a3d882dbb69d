/*
 * Turns one Report into a line of Japanese text for the user. RenderReportJapanese picks a
 * sentence by the report's code and fills it from the report's subject, path, detail and error
 * number. The helpers build the pieces that many sentences share: who the report is about
 * (SourceLead for Mirror reports, PairLead for the rest), the bracketed reason for an error number
 * (Because), and words taken from the string table by number (Text). A skipped Twin pair gets its
 * reason from PairSkipReason, which is called only for the thirteen pair-skip codes listed
 * together in the switch.
 */
#include "res/Report.h"
#include "res/Strings.h"

#include <array>
#include <cerrno>
#include <utility>

namespace orv {

namespace {

// The string table's texts the reports use, by their numbers.
constexpr int kMirrorFolderError = 121; // "移身フォルダエラー"
// These numbers repeat the ones Strings.h names for the same texts: 104 is kTextSourceFolder, and
// 128 and 129 are the elder and younger folders. A changed number has to be changed in both
// places.
constexpr int kSourceFolder = 104;      // "元のフォルダ"
constexpr int kElderFolder = 128;       // "姉のフォルダ"
constexpr int kYoungerFolder = 129;     // "妹のフォルダ"
constexpr int kMirrorRemoval = 123;     // "削除処理"
constexpr int kTwinSyncRun = 138;       // "ファイルリスト比較と削除処理"
constexpr int kTwinCopyRun = 139;       // "ファイル比較検索と複写処理"

// Copies the table's text into a std::string so that a sentence can be built with +. A number
// missing from the table yields an empty string, and the sentence then lacks that word.
std::string Text(int id) {
    return std::string(LoadString(id));
}

// The failures a report meets in practice; the rest show their number.
constexpr std::array<std::pair<int, std::string_view>, 13> kErrors{{
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "操作が許可されていません"},
    {ENOENT, "ファイルまたはフォルダがありません"},
    {EIO, "入出力エラーです"},
    {ENOSPC, "ディスクの空きがありません"},
    {EDQUOT, "ディスクの割り当てを超えています"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {EBUSY, "使用中です"},
    {ENOTDIR, "フォルダではありません"},
    {EEXIST, "既にあります"},
    {ENOTEMPTY, "フォルダが空ではありません"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {ENODEV, "デバイスがありません"},
}};

// Builds the reason appended after a failure, with its own leading space. Error 0 means no failure
// and gives nothing, so the sentence reads without brackets. A number in kErrors gives its text in
// brackets, and the first match in table order wins.
std::string Because(int error) {
    if (error == 0)
        return {};
    for (const auto& [number, text] : kErrors)
        if (number == error)
            return " (" + std::string(text) + ")";
    // Any other non-zero number still yields a reason showing the number itself, so a failure
    // always carries one.
    return " (エラー番号 " + std::to_string(error) + ")";
}

// Names the Mirror source: the fixed word for the Mirror folder, table text 104, then the subject
// in corner brackets. It ends with no space because callers attach particles directly.
std::string SourceLead(const Report& r) {
    return "移身フォルダの" + Text(kSourceFolder) + "「" + r.subject + "」";
}

std::string PairLead(const Report& r) {
    return "双子フォルダ「" + r.subject + "」";
}

// Joins both folders of a pair with a word for "or". The reports that use it carry the elder
// folder in path and the younger folder in detail.
std::string EitherFolder(const Report& r) {
    return Text(kElderFolder) + " " + r.path + " か" + Text(kYoungerFolder) + " " + r.detail;
}

// Why a Twin pair is skipped.
std::string PairSkipReason(const Report& r, const std::string& because) {
    // path holds the folder or list file concerned. detail holds a second value where the code
    // needs one, such as the expected volume name, the younger folder, the enclosing folder or a
    // broken line number.
    const std::string& path = r.path;
    switch (r.code) {
    case ReportCode::PairFolderNotAbsolute:
        return path + " は絶対パスではありません";
    case ReportCode::PairVolumeMismatch:
        return path + " のドライブのボリューム名が「" + r.detail + "」ではありません";
    case ReportCode::PairFolderIsRoot:
        return "ルートフォルダ " + path + " は使えません";
    case ReportCode::PairFoldersOverlap:
        return Text(kElderFolder) + " " + path + " と" + Text(kYoungerFolder) + " " + r.detail +
               " が同じか、一方が他方の中にあります";
    case ReportCode::PairInsideHistoryFolder:
        return path + " が弟のフォルダ " + r.detail + " の中にあります";
    case ReportCode::PairInsideListFolder:
        return path + " がリストファイルのフォルダ " + r.detail + " の中にあります";
    case ReportCode::PairInsideMirrorFolder:
        return path + " が移身フォルダ " + r.detail + " の中にあります";
    case ReportCode::PairInsideForgetsFolder:
        return path + " が忘却フォルダ " + r.detail + " の中にあります";
    case ReportCode::PairListUnreadable:
        return "リストファイル " + path + " を読めません" + because +
               (r.detail.empty() ? std::string() : "（" + r.detail + " 行目が壊れています）");
    case ReportCode::PairFolderNotCreated:
        return path + " を作れません" + because;
    case ReportCode::PairFolderMissing:
        return path + " が見つかりません";
    case ReportCode::PairFolderUnreadable:
        return path + " を読めません" + because;
    case ReportCode::PairFolderNotAFolder:
        return path + " はフォルダではありません";
    // Not reached from RenderReportJapanese, whose pair-skip cases are exactly these thirteen. Any
    // other code gives an empty reason.
    default:
        return {};
    }
}

} // namespace

std::string RenderReportJapanese(const Report& r) {
    const std::string& path = r.path;
    // The reason and the lead are computed once before the switch because most cases append them.
    // The lead is built even for cases that name their subject another way.
    const std::string because = Because(r.error);
    // Who the report is about, for the codes any walk may report.
    const std::string lead = r.feature == ReportFeature::Mirror ? SourceLead(r) : PairLead(r);
    switch (r.code) {
    case ReportCode::ForgetsDeleteFailed:
        return "忘却フォルダの項目を削除できませんでした: " + path + because;
    case ReportCode::ForgetsTrashFailed:
        return "忘却フォルダの項目をごみ箱へ移せませんでした: " + path + because;
    case ReportCode::ForgetsFolderRefused:
        return "忘却フォルダがルートフォルダ、ホームフォルダまたはその親フォルダのため、"
               "何も削除しません: " +
               path;
    // detail holds the earlier target and path the new one, so the sentence runs from detail to
    // path.
    case ReportCode::ForgetsFolderMoved:
        return "忘却フォルダの指す先が " + r.detail + " から " + path +
               " に変わったため、設定を確かめ直すまで何も削除しません";
    case ReportCode::MirrorLayoutUnusable:
        return Text(kMirrorFolderError) +
               ": 移身と影身のフォルダ名が使えないため、何も複写しません: " + path;
    case ReportCode::SourceNotAbsolute:
        return SourceLead(r) + "は絶対パスではないため、飛ばしました: " + path;
    case ReportCode::SourceInsideMirrorFolder:
        return SourceLead(r) + "は移身フォルダの中にあるため、飛ばしました: " + path;
    case ReportCode::SourceWithoutFolderName:
        return SourceLead(r) + "には移身のフォルダ名にできる名前がないため、飛ばしました: " + path;
    case ReportCode::SourceCopyFolderTaken:
        return SourceLead(r) + "の移身のフォルダは先に登録された" + Text(kSourceFolder) +
               "のものと同じため、飛ばしました: " + path;
    case ReportCode::SourceMissing:
        // ENOTDIR picks the wording that the source is not a folder. Every other value, 0
        // included, reads as not found.
        return SourceLead(r) +
               (r.error == ENOTDIR ? "がフォルダではないため" : "が見つからないため") +
               "、飛ばしました。移身はそのまま残します: " + path;
    case ReportCode::SourceEmptyCopyKept:
        return SourceLead(r) + "が空のため、移身はそのまま残します: " + path;
    case ReportCode::SourceGoneDuringRemoval:
        return SourceLead(r) + "が" + Text(kMirrorRemoval) +
               "の途中でなくなったため、移身からこれ以上削除しません: " + path;
    case ReportCode::SourceShadowUnavailable:
        // With error 0 the reason is empty and the two clauses join directly. Otherwise the
        // bracketed reason sits between them.
        return SourceLead(r) + ": 影身のフォルダ " + path + " を使えないため" + because +
               "、新しい項目だけを複写し、移身の置き換えも削除もしません";
    case ReportCode::PairFolderNotAbsolute:
    case ReportCode::PairVolumeMismatch:
    case ReportCode::PairFolderIsRoot:
    case ReportCode::PairFoldersOverlap:
    case ReportCode::PairInsideHistoryFolder:
    case ReportCode::PairInsideListFolder:
    case ReportCode::PairInsideMirrorFolder:
    case ReportCode::PairInsideForgetsFolder:
    case ReportCode::PairListUnreadable:
    case ReportCode::PairFolderNotCreated:
    case ReportCode::PairFolderMissing:
    case ReportCode::PairFolderUnreadable:
    case ReportCode::PairFolderNotAFolder:
        return PairLead(r) + "を飛ばしました: " + PairSkipReason(r, because);
    case ReportCode::PairListNotRenewed:
        return PairLead(r) + "の" + Text(kTwinCopyRun) + "を飛ばしました: リストファイル " + path +
               " を新しくすることも削除することもできません" + because;
    case ReportCode::PairListOtherFolders:
        return PairLead(r) + ": リストファイル " + path +
               " が別のフォルダを記録しているため、削除を反映しません";
    case ReportCode::PairFolderAbsent:
        return PairLead(r) + ": " + EitherFolder(r) + " が見つからないため、削除を反映しません";
    case ReportCode::PairFolderGoneBeforeSync:
        return PairLead(r) + ": " + Text(kTwinSyncRun) + "の前に" + EitherFolder(r) +
               " がなくなったため、次の実行を待ちます";
    case ReportCode::PairFolderGoneDuringSync:
        return PairLead(r) + ": " + Text(kTwinSyncRun) + "の途中で" + EitherFolder(r) +
               " がなくなったため、次の実行を待ちます";
    case ReportCode::PairFolderChangedBeforeCopy:
        return PairLead(r) + ": " + EitherFolder(r) + " が確かめたときのフォルダと違うため、" +
               Text(kTwinCopyRun) + "を飛ばし、リストファイルを捨てます";
    case ReportCode::PairFolderGoneDuringCopy:
        return PairLead(r) + ": " + Text(kTwinCopyRun) + "の途中で" + EitherFolder(r) +
               " がなくなったため、リストファイルを捨てます";
    case ReportCode::PairListNotWritten:
        return PairLead(r) + ": リストファイル " + path + " を書くことも削除することもできません" +
               because;
    case ReportCode::PairHistoryUnavailable:
        // An empty path means no history folder is set, and it is shown as a bracketed placeholder
        // instead of a blank.
        return PairLead(r) + ": 履歴のフォルダ " + (path.empty() ? "(未設定)" : path) +
               " を使えないため" + because +
               "、新しい項目だけを複写し、置き換えも削除も削除の反映もしません";
    case ReportCode::PairDeletionsHeld:
        // detail carries the count as text and is shown as given, so a detail of "250" reads as
        // 250 items deleted at once.
        return PairLead(r) + ": " + path + " から一度に多くの項目 (" + r.detail +
               " 件) "
               "が削除されたため、確認されるまで削除を反映しません。新しい項目と変更された項目は複"
               "写します";
    case ReportCode::SourceRemovalsHeld:
        return SourceLead(r) + ": 移身 " + path + " から一度に多くの項目 (" + r.detail +
               " 件) を取り除くことになるため、確認されるまで取り除きません";
    case ReportCode::PairSideMoved:
        return PairLead(r) + ": " + path + " が前回の実行時のフォルダ (" + r.detail +
               ") と異なるため、確認されるまで複写も削除もしません";
    case ReportCode::PairSideMovedEmpty:
        return PairLead(r) + ": " + path +
               " は親フォルダと同じドライブの空のフォルダのため、確認を受け付けません";
    case ReportCode::SourceMoved:
        return SourceLead(r) + ": " + path + " が前回の実行時のフォルダ (" + r.detail +
               ") と異なるため、確認されるまで複写も削除もしません";
    case ReportCode::SourceMovedEmpty:
        return SourceLead(r) + ": " + path +
               " は親フォルダと同じドライブの空のフォルダのため、確認を受け付けません";
    // From here most cases use lead, so one sentence serves both Mirror and Twin reports. Here
    // detail names where the other version was moved.
    case ReportCode::ConflictResolved:
        return lead + ": 選ばれた版を両側に残し、もう一方の版を " + r.detail +
               " へ移しました: " + path;
    case ReportCode::ConflictChoiceGone:
        return lead +
               ": 残すよう選ばれた版がなくなったため、選択を取り消し、両側をそのままにします: " +
               path;
    case ReportCode::HoldCleared:
        return lead + ": 保留していた削除を解除しました: " + path +
               (r.detail.empty() ? std::string() : " (" + r.detail + ")");
    case ReportCode::HoldAnswerVoid:
        return lead +
               ": 保留への回答が、回答した時の保留と一致しないため、実行せずに取り消しました。"
               "まだ保留中なら、もう一度回答してください: " +
               path;
    case ReportCode::EntryStatusUnknown:
        return lead + ": 状態を読めないため、そのままにしました: " + path + because;
    case ReportCode::EntryOtherKind:
        return lead + ": 相手側の同じ名前の項目が別の種類のため、そのままにしました: " + path;
    case ReportCode::EntryOtherSpelling:
        return lead +
               ": 複写先に大文字と小文字の違う同じ名前があるため、そのままにしました: " + path;
    case ReportCode::ModesNotKept:
        return lead +
               ": "
               "複写先のファイルシステムがアクセス権を保存しないため、アクセス権なしで複写しました"
               "（この実行の他の複写も同様です）: " +
               path;
    case ReportCode::EntryDatedAhead:
        return lead +
               ": "
               "両側の版が異なり、一方の日付が現在より一日以上先のため、どちらも置き換えません: " +
               path;
    case ReportCode::SurvivorChanged:
        return lead +
               ": "
               "相手側で削除されましたが、前回の実行後に変更されているため、残して複写し直します:"
               " " +
               path;
    case ReportCode::EntryNotCopied:
        return lead + ": " + r.detail + " を複写できませんでした" + because + ": " + path;
    case ReportCode::EntryNotReplaced:
        return lead + ": 新しい " + r.detail + " で置き換えられなかったため、古い版のままです" +
               because + ": " + path;
    case ReportCode::EntryNotMoved:
        // Only the consequence differs by feature: a Twin report says the deletion was not carried
        // over, and any other report says the entry stays in the copy.
        return lead + ": " + r.detail + " へ移せなかったため" + because +
               (r.feature == ReportFeature::Twin ? "、削除を反映しませんでした: "
                                                 : "、移身に残しました: ") +
               path;
    case ReportCode::EntryNotDeleted:
        return lead + ": 削除できなかったため" + because +
               (r.feature == ReportFeature::Twin ? "、削除を反映しませんでした: "
                                                 : "、移身に残しました: ") +
               path;
    case ReportCode::FolderNotMade:
        return lead + ": フォルダを作れなかったため" + because +
               "、その中へは何も複写しませんでした: " + path;
    case ReportCode::EntryChangedWhileCopied:
        return lead + ": 複写の間に変更されたため、" + r.detail +
               " は次の実行まで前の版のままです: " + path;
    case ReportCode::FilesystemNotFlushed:
        return lead + ": 書き込んだ内容をディスクへ書き出せませんでした" + because + ": " + path;
    case ReportCode::RunLedgerNotWritten:
        // The conditional yields a plain character pointer, so the next literal is wrapped in
        // std::string to start the concatenation. Adding two pointers would not compile.
        return (r.feature == ReportFeature::Mirror ? "移身フォルダ" : "双子フォルダ") +
               std::string(": 実行の記録 ") + path + " を書き込めませんでした" + because +
               "。この実行が強制終了されると、複写途中のファイルがそのまま残ります";
    case ReportCode::PairListNotSaved:
        return PairLead(r) + ": リストファイル " + path + " を保存できませんでした" + because +
               "。次の実行では削除を反映しないため、それまでに削除したものは元に戻ります";
    case ReportCode::RecordDamaged:
        // The text has two independent parts. A non-empty detail adds the line number, and error
        // says whether keeping the damaged record under another name worked: 0 means it was kept,
        // and anything else adds the reason it could not be.
        return lead + ": 記録 " + path + " が壊れています" +
               (r.detail.empty() ? std::string() : "（" + r.detail + " 行目）") +
               (r.error == 0 ? "。別の名前で残し、使いません"
                             : "。別の名前で残せませんでした" + because + "。使いません");
    case ReportCode::EntryNotRecorded:
        return lead + ": " + path + " を記録できません" + because + "。削除しても反映されません";
    case ReportCode::FurtherEntriesLeftOut:
        return lead + ": ほかにもそのままにした項目がありますが、省きます";
    }
    // Reached only for a code value that no case names. The text then shows the raw code number
    // with the path and the reason, so the report still says what it was.
    return "報告 " + std::to_string(static_cast<int>(r.code)) + ": " + path + because;
}

} // namespace orv
