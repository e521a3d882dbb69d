/*
 * Loads and stores the ledger of runs under way as lines of four fields, through the shared
 * record-file functions. kLedgerFormat bundles the parser, the reader for the earlier file and the
 * formatter. LedgerPlace points the format at the current and the earlier file names in the data
 * folder. Each run is one "run" line, followed by one "root" line for each folder it writes into.
 */
#include "records/RunLedgerRecord.h"

#include "platform/TemporaryNames.h"
#include "records/RecordFile.h"
#include "records/RecordFiles.h"

namespace orv {

namespace {

constexpr std::string_view kRunWord = "run";
constexpr std::string_view kRootWord = "root";

// Strict: any line without exactly four fields, or with a bad value, rejects the whole file. A
// "root" line belongs to the nearest "run" line above it; a root that comes before any run, or
// whose path is relative, is rejected.
std::optional<std::vector<RunLedgerEntry>> ParseLedger(const std::vector<RecordFields>& lines) {
    std::vector<RunLedgerEntry> runs;
    for (const RecordFields& f : lines) {
        if (f.size() != 4)
            return std::nullopt;
        if (f[0] == kRunWord) {
            // An unknown feature word becomes Forgets, so it is rejected by the same test as a
            // real Forgets run. The ledger never holds a Forgets run.
            const ReportFeature feature = FeatureOfWord(f[2]).value_or(ReportFeature::Forgets);
            const auto started = ParseNumber<std::int64_t>(f[3]);
            if (!IsRunId(f[1]) || feature == ReportFeature::Forgets || !started)
                return std::nullopt;
            runs.push_back(RunLedgerEntry{f[1], feature, *started, {}});
        } else if (f[0] == kRootWord && !runs.empty() && Path(f[1]).is_absolute()) {
            runs.back().roots.push_back(RunRoot{f[1], f[2], f[3]});
        } else {
            return std::nullopt;
        }
    }
    return runs;
}

// Earlier versions wrote the same lines, without the header, under the earlier name.
std::optional<std::vector<RunLedgerEntry>> ParseEarlierLedger(std::string_view text) {
    // Text that does not decode into lines gives nullopt, just as an invalid line does.
    const auto lines = DecodeLines(text);
    return lines ? ParseLedger(*lines) : std::nullopt;
}

// Writes each run's line and then its roots, in vector order, so ParseLedger reads every root back
// under the same run.
std::vector<RecordFields> FormatLedger(const std::vector<RunLedgerEntry>& runs) {
    std::vector<RecordFields> lines;
    for (const RunLedgerEntry& run : runs) {
        lines.push_back({std::string(kRunWord), run.id, std::string(FeatureWord(run.feature)),
                         std::to_string(run.startedNs)});
        for (const RunRoot& root : run.roots)
            lines.push_back({std::string(kRootWord), root.path.native(), root.anchor.native(),
                             root.filesystem});
    }
    return lines;
}

constexpr RecordFormat<std::vector<RunLedgerEntry>> kLedgerFormat{"unfinished-runs", ParseLedger,
                                                                  ParseEarlierLedger, FormatLedger};

// Without a data folder this returns a default RecordPlace, whose file is empty; that is how
// RunLedgerFile comes to return an empty path.
RecordPlace LedgerPlace(Platform& platform) {
    const Path folder = DataFolderOf(platform);
    if (folder.empty())
        return {};
    return {.file = folder / std::string(kRunLedgerFile),
            .earlierFile = folder / std::string(kEarlierRunLedgerFile)};
}

} // namespace

Path RunLedgerFile(Platform& platform) {
    return LedgerPlace(platform).file;
}

Result<std::vector<RunLedgerEntry>> LoadRunLedger(Platform& platform) {
    return LoadRecord(platform, LedgerPlace(platform), kLedgerFormat);
}

// The place is worked out again on each call, so the data folder is looked up afresh every time.
ErrorCode UpdateRunLedger(Platform& platform,
                          const std::function<bool(std::vector<RunLedgerEntry>&)>& change) {
    return UpdateRecord(platform, LedgerPlace(platform), kLedgerFormat, change);
}

} // namespace orv
