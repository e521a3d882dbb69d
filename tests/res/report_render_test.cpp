// The two renderers of reports: every code has words in both languages that name what the report
// is about, no two codes read alike, the Japanese words take the string table's texts where it
// has them, and the English lines keep the wording orvanta-cli has always printed.

#include "res/Report.h"
#include "res/Strings.h"
#include "support/ReportMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace orv::test {
namespace {

using ::testing::HasSubstr;

// One row per report code; strings lists string-table ids whose texts the Japanese rendering must
// contain.
struct RenderCase {
    Report report;
    std::vector<int> strings; // string-table entries the Japanese words must contain
};

// A failing row is shown as its report, through the Report printer.
void PrintTo(const RenderCase& c, std::ostream* os) {
    PrintTo(c.report, os);
}

// Builds a Report in field order; detail and error default to empty and 0, and error 0 renders
// with no cause.
Report Make(ReportCode code, ReportFeature feature, std::string subject, std::string path,
            std::string detail = {}, int error = 0) {
    return Report{code, feature, std::move(subject), std::move(path), std::move(detail), error};
}

// Short names for the three features keep each table row on one line.
constexpr auto F = ReportFeature::Forgets;
constexpr auto M = ReportFeature::Mirror;
constexpr auto T = ReportFeature::Twin;
using C = ReportCode;

// Every code once, with the parameters the engines give it.
const RenderCase kCases[] = {
    {Make(C::ForgetsDeleteFailed, F, "", "/f/old.txt", "", EACCES), {}},
    {Make(C::ForgetsTrashFailed, F, "", "/f/old.txt", "", EIO), {}},
    {Make(C::ForgetsFolderRefused, F, "", "/home/ann"), {}},
    {Make(C::ForgetsFolderMoved, F, "", "/disk2/Forgets", "/disk1/Forgets"), {}},
    {Make(C::MirrorLayoutUnusable, M, "", "/m"), {121}},
    {Make(C::SourceNotAbsolute, M, "Docs", "rel/docs"), {104}},
    {Make(C::SourceInsideMirrorFolder, M, "Docs", "/m/移身/docs"), {104}},
    {Make(C::SourceWithoutFolderName, M, "Root", "/"), {104}},
    {Make(C::SourceCopyFolderTaken, M, "Docs", "/y/docs"), {104}},
    {Make(C::SourceMissing, M, "Docs", "/src/docs.txt", "", ENOTDIR), {104}},
    {Make(C::SourceEmptyCopyKept, M, "Docs", "/src/docs"), {104}},
    {Make(C::SourceGoneDuringRemoval, M, "Docs", "/src/docs"), {104, 123}},
    {Make(C::SourceShadowUnavailable, M, "Docs", "/m/影身", "", EROFS), {104}},
    {Make(C::PairFolderNotAbsolute, T, "P", "rel/y"), {}},
    {Make(C::PairVolumeMismatch, T, "P", "/usb/y", "DATA"), {}},
    {Make(C::PairFolderIsRoot, T, "P", "/"), {}},
    {Make(C::PairFoldersOverlap, T, "P", "/t", "/t/inner"), {128, 129}},
    {Make(C::PairInsideHistoryFolder, T, "P", "/hist/x", "/hist"), {}},
    {Make(C::PairInsideListFolder, T, "P", "/data/x", "/data"), {}},
    {Make(C::PairInsideMirrorFolder, T, "P", "/m/x", "/m"), {}},
    {Make(C::PairInsideForgetsFolder, T, "P", "/f/x", "/f"), {}},
    {Make(C::PairListUnreadable, T, "P", "/data/SyncData(P).txt"), {}},
    {Make(C::PairFolderNotCreated, T, "P", "/blocker/y", "", ENOTDIR), {}},
    {Make(C::PairFolderMissing, T, "P", "/y"), {}},
    {Make(C::PairFolderUnreadable, T, "P", "/y", "", EACCES), {}},
    {Make(C::PairFolderNotAFolder, T, "P", "/y"), {}},
    {Make(C::PairListNotRenewed, T, "P", "/data/SyncData(P).txt", "", EIO), {139}},
    {Make(C::PairListOtherFolders, T, "P", "/data/SyncData(P).txt"), {}},
    {Make(C::PairFolderAbsent, T, "P", "/e", "/y"), {128, 129}},
    {Make(C::PairFolderGoneBeforeSync, T, "P", "/e", "/y"), {128, 129, 138}},
    {Make(C::PairFolderGoneDuringSync, T, "P", "/e", "/y"), {128, 129, 138}},
    {Make(C::PairFolderChangedBeforeCopy, T, "P", "/e", "/y"), {128, 129, 139}},
    {Make(C::PairFolderGoneDuringCopy, T, "P", "/e", "/y"), {128, 129, 139}},
    {Make(C::PairListNotWritten, T, "P", "/data/SyncData(P).txt", "", EROFS), {}},
    {Make(C::PairHistoryUnavailable, T, "P", "/mnt/usb/hist", "", EROFS), {}},
    {Make(C::EntryStatusUnknown, M, "Docs", "/src/docs/a.txt", "", EACCES), {104}},
    {Make(C::EntryOtherKind, T, "P", "/y/sub"), {}},
    {Make(C::EntryOtherSpelling, M, "Docs", "/usb/d/Readme.txt"), {104}},
    {Make(C::SurvivorChanged, T, "P", "/e/notes.txt"), {}},
    {Make(C::EntryDatedAhead, T, "P", "/e/photo.jpg"), {}},
    {Make(C::ModesNotKept, M, "Docs", "/stick/Docs/run.sh"), {}},
    {Make(C::PairDeletionsHeld, T, "P", "/y", "12"), {}},
    {Make(C::SourceRemovalsHeld, M, "Docs", "/m/移身/Docs", "12"), {}},
    {Make(C::HoldCleared, T, "P", "/y", "12: /d/a.txt and 11 more"), {}},
    {Make(C::HoldAnswerVoid, T, "P", "/e"), {}},
    {Make(C::PairSideMoved, T, "P", "/y2", "/y"), {}},
    {Make(C::PairSideMovedEmpty, T, "P", "/usb"), {}},
    {Make(C::SourceMoved, M, "Docs", "/s2", "/s1"), {}},
    {Make(C::SourceMovedEmpty, M, "Docs", "/usb"), {}},
    {Make(C::ConflictResolved, T, "P", "/e/photo.jpg", "/y/photo-conflict.jpg"), {}},
    {Make(C::ConflictChoiceGone, T, "P", "/y/photo.jpg"), {}},
    {Make(C::EntryNotCopied, M, "Docs", "/m/移身/Docs/a.txt", "/src/docs/a.txt", EIO), {}},
    {Make(C::EntryNotReplaced, T, "P", "/y/a.txt", "/e/a.txt", ENOSPC), {}},
    {Make(C::EntryNotMoved, T, "P", "/e/a.txt", "/h/弟0101-0000/a.txt", EACCES), {}},
    {Make(C::EntryNotDeleted, T, "P", "/e/a.txt", "", EACCES), {}},
    {Make(C::FolderNotMade, M, "Docs", "/m/移身/Docs/sub", "", EROFS), {}},
    {Make(C::EntryChangedWhileCopied, T, "P", "/e/big.iso", "/y/big.iso"), {}},
    {Make(C::FilesystemNotFlushed, M, "Docs", "/m/移身/Docs", "", EIO), {}},
    {Make(C::RunLedgerNotWritten, M, "", "/data/runs.txt", "", ENOSPC), {}},
    {Make(C::PairListNotSaved, T, "P", "/data/SyncData(P).txt", "", ENOSPC), {}},
    {Make(C::RecordDamaged, T, "", "/data/holds.txt", "3"), {}},
    {Make(C::EntryNotRecorded, T, "P", "/e/a\nb.txt", "", ENOSPC), {}},
    {Make(C::FurtherEntriesLeftOut, T, "P", ""), {}},
};

// Codes are taken from 0 up to kReportCodeCount, so a code added to the enum without a name or
// without a row in kCases fails here.
TEST(ReportCodes, EveryCodeHasANameAndARowInTheTable) {
    // Collects the codes kCases uses, to be checked against that full range.
    std::set<ReportCode> covered;
    for (const RenderCase& c : kCases)
        covered.insert(c.report.code);
    for (std::size_t i = 0; i < kReportCodeCount; ++i) {
        const auto code = static_cast<ReportCode>(i);
        EXPECT_NE(ReportCodeName(code), "Unknown") << i;
        EXPECT_TRUE(covered.contains(code)) << ReportCodeName(code) << " has no row below";
    }
}

class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, BothLanguagesNameWhatTheReportIsAbout) {
    const Report& report = GetParam().report;
    for (auto* render : {&RenderReportEnglish, &RenderReportJapanese}) {
        // render points to either free function, so both languages go through one set of checks.
        const std::string text = render(report);
        // Every failure shows the rendered text.
        SCOPED_TRACE(text);
        // Never an empty rendering, even for FurtherEntriesLeftOut, whose path is empty.
        EXPECT_FALSE(text.empty());
        // An empty subject, path or detail is found in any text, so these checks bind only where
        // the row fills the field.
        EXPECT_THAT(text, HasSubstr(report.subject));
        // Paths must appear as given, including EntryNotRecorded's, which holds a line feed.
        EXPECT_THAT(text, HasSubstr(report.path));
        EXPECT_THAT(text, HasSubstr(report.detail));
        // A cause must change the text: the same report with error 0 has to render differently.
        if (report.error != 0) {
            // A copy differing only in error isolates the cause's effect on the text.
            Report without = report;
            without.error = 0;
            EXPECT_NE(text, render(without)) << "the failure's cause is shown";
        }
    }
}

TEST_P(RenderTest, JapaneseTakesTheStringTableTexts) {
    // Rows with an empty strings list check nothing here.
    const std::string text = RenderReportJapanese(GetParam().report);
    for (int id : GetParam().strings) {
        // Checked first, since an empty table text would be found in any rendering and pass
        // unseen.
        ASSERT_FALSE(LoadString(id).empty()) << id;
        // The table's text must appear whole.
        EXPECT_THAT(text, HasSubstr(std::string(LoadString(id)))) << "string " << id;
    }
}

// Each instance is named by its code's name.
INSTANTIATE_TEST_SUITE_P(Codes, RenderTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    return std::string(ReportCodeName(info.param.report.code));
});

// With the same parameters, two codes must not read alike: each situation has its own words.
TEST(ReportRender, NoTwoCodesReadAlike) {
    // Per feature, every code renders with the same subject, paths and error; a failed insert
    // means two codes gave identical text.
    for (const auto feature : {F, M, T}) {
        std::set<std::string> english;
        std::set<std::string> japanese;
        // Every code index is rendered for each feature, in both languages.
        for (std::size_t i = 0; i < kReportCodeCount; ++i) {
            const Report report =
                Make(static_cast<ReportCode>(i), feature, "S", "/p", "/q", EACCES);
            // insert's second is false when the same text is already in the set.
            EXPECT_TRUE(english.insert(RenderReportEnglish(report)).second)
                << ReportCodeName(report.code);
            EXPECT_TRUE(japanese.insert(RenderReportJapanese(report)).second)
                << ReportCodeName(report.code);
        }
    }
}

// The lines orvanta-cli prints keep the wording they always had.
TEST(ReportRender, EnglishLines) {
    // The expected cause is the library's own message for EACCES, so the lines do not hang on one
    // platform's wording.
    const std::string denied = std::generic_category().message(EACCES);
    // Pairs of a report and the exact line the command prints for it.
    const struct {
        Report report;
        std::string line;
    } cases[] = {
        {Make(C::PairVolumeMismatch, T, "P", "/usb/y", "OTHER"),
         "Twin folders P: the drive of /usb/y does not carry the volume name \"OTHER\"; skipped"},
        {Make(C::PairFolderNotCreated, T, "P", "/blocker/y", "", EACCES),
         "Twin folders P: /blocker/y cannot be created (" + denied + "); skipped"},
        {Make(C::SourceMoved, M, "Docs", "/s2", "/s1"),
         "Mirror source Docs: /s2 is not the folder of its last run (/s1): nothing is copied or "
         "removed until 'orvanta-cli confirm mirror' accepts it"},
        {Make(C::EntryStatusUnknown, M, "Docs", "/s/a.txt", "", EACCES),
         "Mirror source Docs: /s/a.txt: left alone, its status cannot be read (" + denied + ")"},
        {Make(C::EntryOtherKind, T, "P", "/y/sub"),
         "Twin folders P: /y/sub: left alone, the other side holds another kind of entry under "
         "this name"},
        {Make(C::FurtherEntriesLeftOut, M, "Docs", ""),
         "Mirror source Docs: further entries were left alone"},
        {Make(C::ForgetsTrashFailed, F, "", "/f/a", "", EACCES),
         "Forgets folder: /f/a could not be moved to the trash (" + denied + ")"},
    };
    // Each line must match exactly, not just contain its parts.
    for (const auto& c : cases)
        EXPECT_EQ(RenderReportEnglish(c.report), c.line);
}

// The Forgets folder's words are the ones the tray has always shown; a cause it knows is given
// in Japanese, one it does not by its number.
TEST(ReportRender, JapaneseLines) {
    // EIO has a Japanese message, given in parentheses after the path.
    EXPECT_EQ(RenderReportJapanese(Make(C::ForgetsTrashFailed, F, "", "/f/a", "", EIO)),
              "忘却フォルダの項目をごみ箱へ移せませんでした: /f/a (入出力エラーです)");
    // Error 0 renders with no parentheses at all.
    EXPECT_EQ(RenderReportJapanese(Make(C::ForgetsDeleteFailed, F, "", "/f/a", "", 0)),
              "忘却フォルダの項目を削除できませんでした: /f/a");
    // 9999 is no known error, so it is shown by its number.
    EXPECT_EQ(RenderReportJapanese(Make(C::ForgetsDeleteFailed, F, "", "/f/a", "", 9999)),
              "忘却フォルダの項目を削除できませんでした: /f/a (エラー番号 9999)");
    EXPECT_EQ(RenderReportJapanese(Make(C::MirrorLayoutUnusable, M, "", "/m")),
              "移身フォルダエラー: 移身と影身のフォルダ名が使えないため、何も複写しません: /m");
}

} // namespace
} // namespace orv::test
