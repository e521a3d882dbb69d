/*
 * Keeps a tab-separated text record of Mirror sources and Twin pairs that run additions only. Each
 * line holds the feature word, subject, since-nanoseconds, reason code name and path.
 * AdditionsOnlyRecorder passes every event to its inner sink and collects matching reports in
 * seen_. When a feature's run ends, Keep merges them with the loaded file and writes it back only
 * if something changed.
 */
#include "app/AdditionsOnlyRecord.h"

#include "filesvc/PathUtil.h"
#include "sync/RecordFields.h"
#include "sync/RunSupport.h"

#include <algorithm>
#include <charconv>

namespace orv {

namespace {

constexpr std::string_view kMirrorWord = "mirror";
constexpr std::string_view kTwinWord = "twins";

// Tabs and line breaks separate the fields and lines; a name holding one is shown with a space.
std::string Field(std::string_view text) {
    // For example, "a<tab>b" becomes "a b", so a name cannot split its line into more than five
    // fields.
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return out;
}

bool IsAdditionsOnlyReport(const Report& report) {
    return report.code == ReportCode::SourceShadowUnavailable ||
           report.code == ReportCode::PairHistoryUnavailable;
}

} // namespace

Path AdditionsOnlyFile(Platform& platform) {
    const Path folder = ListFolderOf(platform);
    // The file lies in the folder ListFolderOf gives; empty when that folder is unknown.
    return folder.empty() ? Path() : folder / std::string(kAdditionsOnlyFileName);
}

std::string FormatAdditionsOnly(const std::vector<AdditionsOnlyEntry>& entries) {
    std::string text;
    for (const AdditionsOnlyEntry& e : entries) {
        text += e.feature == ReportFeature::Mirror ? kMirrorWord : kTwinWord;
        text += '\t' + Field(e.subject) + '\t' + std::to_string(e.sinceNs) + '\t' +
                std::string(ReportCodeName(e.reason)) + '\t' + Field(e.path) + '\n';
    }
    return text;
}

std::vector<AdditionsOnlyEntry> ParseAdditionsOnly(std::string_view text) {
    std::vector<AdditionsOnlyEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line break is still parsed, and a final line break ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto fields = SplitFields(line);
        // A line with any other number of fields is skipped.
        if (fields.size() != 5)
            continue;
        AdditionsOnlyEntry e;
        if (fields[0] == kMirrorWord)
            e.feature = ReportFeature::Mirror;
        else if (fields[0] == kTwinWord)
            e.feature = ReportFeature::Twin;
        else
            continue;
        e.subject = fields[1];
        const auto [ptr, ec] =
            std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), e.sinceNs);
        // The since field must be digits only: "12x" is rejected.
        if (ec != std::errc() || ptr != fields[2].data() + fields[2].size())
            continue;
        // Only the two additions-only reason names are accepted.
        if (fields[3] == ReportCodeName(ReportCode::SourceShadowUnavailable))
            e.reason = ReportCode::SourceShadowUnavailable;
        else if (fields[3] == ReportCodeName(ReportCode::PairHistoryUnavailable))
            e.reason = ReportCode::PairHistoryUnavailable;
        else
            continue;
        e.path = fields[4];
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<AdditionsOnlyEntry> LoadAdditionsOnly(Platform& platform) {
    const Path file = AdditionsOnlyFile(platform);
    if (file.empty())
        return {};
    const auto text = platform.ReadWholeFile(file);
    return text ? ParseAdditionsOnly(*text) : std::vector<AdditionsOnlyEntry>{};
}

AdditionsOnlyRecorder::AdditionsOnlyRecorder(Platform& platform, AppEvents& inner)
    : platform_(platform), inner_(inner) {}

void AdditionsOnlyRecorder::PostAppMessage(AppMessage message) {
    inner_.PostAppMessage(message);
}

void AdditionsOnlyRecorder::Report(const orv::Report& report) {
    if (IsAdditionsOnlyReport(report))
        seen_.push_back(AdditionsOnlyEntry{.feature = report.feature,
                                           .subject = Field(report.subject),
                                           .reason = report.code,
                                           .path = Field(report.path),
                                           .sinceNs = platform_.NowNs()});
    inner_.Report(report);
}

void AdditionsOnlyRecorder::FeatureRunEnded(ReportFeature feature) {
    Keep(feature);
    inner_.FeatureRunEnded(feature);
}

void AdditionsOnlyRecorder::Keep(ReportFeature feature) {
    const std::vector<AdditionsOnlyEntry> before = LoadAdditionsOnly(platform_);
    std::vector<AdditionsOnlyEntry> after;
    // Entries of other features are kept exactly as loaded.
    for (const AdditionsOnlyEntry& e : before)
        if (e.feature != feature)
            after.push_back(e);
    for (const AdditionsOnlyEntry& e : seen_) {
        if (e.feature != feature)
            continue;
        AdditionsOnlyEntry kept = e;
        // A match on feature, subject and reason keeps the first "since"; a changed reason starts
        // a new one.
        const auto earlier = std::find_if(before.begin(), before.end(), [&](const auto& b) {
            return b.feature == e.feature && b.subject == e.subject && b.reason == e.reason;
        });
        if (earlier != before.end())
            kept.sinceNs = earlier->sinceNs;
        // Only the first report for a subject in a run is kept.
        const bool twice = std::any_of(after.begin(), after.end(), [&](const auto& a) {
            return a.feature == kept.feature && a.subject == kept.subject;
        });
        if (!twice)
            after.push_back(std::move(kept));
    }
    // The feature's seen entries are cleared even if the write below fails or is skipped.
    std::erase_if(seen_, [&](const AdditionsOnlyEntry& e) { return e.feature == feature; });
    // Nothing is written when the merged list equals the loaded one, field by field and in order.
    if (after == before)
        return;
    const Path file = AdditionsOnlyFile(platform_);
    // The folder chain is made first; a nonzero result leaves the file untouched.
    if (file.empty() || MakeFolderChain(platform_, file.parent_path()) != 0)
        return;
    // Best effort: the record only informs, the runs themselves decide afresh each time.
    (void)platform_.WriteFileAtomic(file, FormatAdditionsOnly(after));
}

} // namespace orv
