/*
 * Reads and writes the record of sources and pairs that run additions only. Each entry is one line
 * of five fields: feature word, subject, sinceNs, report code name and path. kFormat ties together
 * the current parser, a parser for the older plain tab-separated text and the formatter, for
 * LoadRecord and UpdateRecord to use. A single bad line makes either parser reject the whole file.
 */
#include "records/AdditionsOnlyRecord.h"

#include "records/RecordFile.h"
#include "records/RecordFiles.h"

namespace orv {

namespace {

using Entries = std::vector<AdditionsOnlyEntry>;

std::optional<AdditionsOnlyEntry> EntryOf(const std::vector<std::string_view>& f) {
    if (f.size() != 5)
        return std::nullopt;
    AdditionsOnlyEntry e;
    // An unknown feature word falls back to Forgets, which is refused along with Forgets itself,
    // so only Mirror and Twins lines pass.
    const ReportFeature feature = FeatureOfWord(f[0]).value_or(ReportFeature::Forgets);
    const auto since = ParseNumber<std::int64_t>(f[2]);
    if (feature == ReportFeature::Forgets || !since)
        return std::nullopt;
    // Only the two codes that IsAdditionsOnlyReport accepts can be read back; any other code name
    // rejects the line.
    if (f[3] == ReportCodeName(ReportCode::SourceShadowUnavailable))
        e.reason = ReportCode::SourceShadowUnavailable;
    else if (f[3] == ReportCodeName(ReportCode::PairHistoryUnavailable))
        e.reason = ReportCode::PairHistoryUnavailable;
    else
        return std::nullopt;
    e.feature = feature;
    e.subject = f[1];
    e.sinceNs = *since;
    e.path = f[4];
    return e;
}

std::optional<Entries> ParseEntries(const std::vector<RecordFields>& lines) {
    Entries entries;
    for (const RecordFields& fields : lines) {
        // The record's fields are viewed in place; EntryOf copies what it keeps into the entry's
        // strings.
        auto e = EntryOf(std::vector<std::string_view>(fields.begin(), fields.end()));
        if (!e)
            return std::nullopt;
        entries.push_back(std::move(*e));
    }
    return entries;
}

// Earlier versions wrote the same fields as they were, a tab or line break turned into a space.
std::optional<Entries> ParseEarlierEntries(std::string_view text) {
    Entries entries;
    for (std::string_view line : SplitLines(text)) {
        const std::vector<std::string_view> fields = SplitTabs(line);
        // The same five-field check as current lines, applied to each tab-split line of the older
        // text.
        auto e = EntryOf(fields);
        if (!e)
            return std::nullopt;
        entries.push_back(std::move(*e));
    }
    return entries;
}

std::vector<RecordFields> FormatEntries(const Entries& entries) {
    std::vector<RecordFields> lines;
    for (const AdditionsOnlyEntry& e : entries)
        lines.push_back({std::string(FeatureWord(e.feature)), e.subject, std::to_string(e.sinceNs),
                         std::string(ReportCodeName(e.reason)), e.path});
    return lines;
}

constexpr RecordFormat<Entries> kFormat{"additions-only", ParseEntries, ParseEarlierEntries,
                                        FormatEntries};

RecordPlace Place(Platform& platform) {
    const Path folder = DataFolderOf(platform);
    // With no known data folder, the place has an empty file path.
    return {.file = folder.empty() ? Path() : folder / std::string(kAdditionsOnlyFile)};
}

} // namespace

bool IsAdditionsOnlyReport(const Report& report) {
    return report.code == ReportCode::SourceShadowUnavailable ||
           report.code == ReportCode::PairHistoryUnavailable;
}

Result<std::vector<AdditionsOnlyEntry>> LoadAdditionsOnly(Platform& platform) {
    return LoadRecord(platform, Place(platform), kFormat);
}

ErrorCode UpdateAdditionsOnly(Platform& platform,
                              const std::function<bool(std::vector<AdditionsOnlyEntry>&)>& change) {
    return UpdateRecord(platform, Place(platform), kFormat, change);
}

} // namespace orv
