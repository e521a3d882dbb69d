/*
 * Keeps, for each feature, a record of its last run and the next run a scheduler has due, in the
 * state folder's runs file. ParseRecords reads the current lines of fields. ParseEarlierRecords
 * reads the earlier "name=value" lines and passes over anything it cannot use. FormatRecords
 * writes everything back in the fixed order of kFeatures. SaveLastRun and SaveSchedule each
 * replace one part of the records through UpdateRecord and leave the other part as it is.
 * NextDueFrom moves a due time that has passed forward to the next slot of its period.
 */
#include "records/RunRecords.h"

#include "records/RecordFile.h"
#include "records/RecordFiles.h"

namespace orv {

namespace {

// Fixes the order of the file: every "last" line in this order, then every "next" line.
constexpr ReportFeature kFeatures[] = {ReportFeature::Forgets, ReportFeature::Mirror,
                                       ReportFeature::Twin};
constexpr std::string_view kLastWord = "last";
constexpr std::string_view kNextWord = "next";

// Strict: any bad line rejects the whole file, and so does a second "last" or "next" line for a
// feature that already has one. A "last" line has six fixed fields followed by name and count
// pairs, so its field count must be even. For example, "last", a feature word, 100, 160, a result
// word, the writer, "copied", "4" is eight fields, with copied = 4. A "next" line has exactly five
// fields.
std::optional<RunRecords> ParseRecords(const std::vector<RecordFields>& lines) {
    RunRecords records;
    for (const RecordFields& f : lines) {
        if (f.size() < 2 || !FeatureOfWord(f[1]))
            return std::nullopt;
        const ReportFeature feature = FeatureOfWord(f[1]).value_or(ReportFeature::Forgets);
        if (f[0] == kLastWord && f.size() >= 6 && f.size() % 2 == 0 && !records.LastOf(feature)) {
            const auto started = ParseNumber<std::int64_t>(f[2]);
            const auto ended = ParseNumber<std::int64_t>(f[3]);
            const auto result = RunResultOfWord(f[4]);
            if (!started || !ended || !result)
                return std::nullopt;
            LastRun run{.feature = feature,
                        .startedS = *started,
                        .endedS = *ended,
                        .result = *result,
                        .by = f[5]};
            // Because the field count is even and i starts at 6 and steps by 2, f[i + 1] is always
            // in range.
            for (std::size_t i = 6; i < f.size(); i += 2) {
                const auto count = ParseNumber<std::uint64_t>(f[i + 1]);
                if (!count)
                    return std::nullopt;
                // A name that appears twice keeps the later count and is not stored twice.
                run.SetCount(f[i], *count);
            }
            records.last.push_back(std::move(run));
        } else if (f[0] == kNextWord && f.size() == 5 && !records.NextOf(feature)) {
            const auto due = ParseNumber<std::int64_t>(f[2]);
            const auto every = ParseNumber<std::int64_t>(f[3]);
            if (!due || !every)
                return std::nullopt;
            records.next.push_back(
                NextRun{.feature = feature, .dueS = *due, .everyS = *every, .by = f[4]});
        } else {
            return std::nullopt;
        }
    }
    return records;
}

// Earlier versions wrote each field but the first two as "name=value", with a tab, line break
// or "=" in a name turned into a space, and passed over fields and lines they did not know.
std::optional<RunRecords> ParseEarlierRecords(std::string_view text) {
    RunRecords records;
    for (std::string_view line : SplitLines(text)) {
        const std::vector<std::string_view> fields = SplitTabs(line);
        const auto feature = fields.size() >= 2 ? FeatureOfWord(fields[1]) : std::nullopt;
        if (!feature)
            continue;
        LastRun run{.feature = *feature};
        NextRun next{.feature = *feature};
        bool whole = true;
        for (std::size_t i = 2; i < fields.size() && whole; ++i) {
            const std::size_t eq = fields[i].find('=');
            if (eq == std::string_view::npos) {
                whole = false;
                break;
            }
            const std::string_view name = fields[i].substr(0, eq);
            const std::string_view value = fields[i].substr(eq + 1);
            if (name == "by") {
                run.by = next.by = std::string(value);
            } else if (fields[0] == kLastWord && name == "result") {
                const auto result = RunResultOfWord(value);
                whole = result.has_value();
                if (result)
                    run.result = *result;
            } else if (name == "started" || name == "ended" || name == "due" || name == "every") {
                const auto n = ParseNumber<std::int64_t>(value);
                whole = n.has_value();
                if (!n)
                    break;
                (name == "started" ? run.startedS
                 : name == "ended" ? run.endedS
                 : name == "due"   ? next.dueS
                                   : next.everyS) = *n;
            } else if (fields[0] == kLastWord) {
                // Counts are taken only from "last" lines whose value is a number; any other field
                // is dropped without rejecting the line.
                if (const auto n = ParseNumber<std::uint64_t>(value))
                    run.SetCount(name, *n); // anything else is a field of a later version
            }
        }
        if (!whole)
            continue;
        if (fields[0] == kLastWord && !records.LastOf(*feature))
            records.last.push_back(std::move(run));
        else if (fields[0] == kNextWord && !records.NextOf(*feature))
            records.next.push_back(std::move(next));
    }
    return records;
}

// Only features listed in kFeatures are written. Each run's counts follow its fixed fields in
// their stored order.
std::vector<RecordFields> FormatRecords(const RunRecords& records) {
    std::vector<RecordFields> lines;
    for (ReportFeature f : kFeatures) {
        if (const LastRun* run = records.LastOf(f)) {
            RecordFields line{std::string(kLastWord),
                              std::string(FeatureWord(f)),
                              std::to_string(run->startedS),
                              std::to_string(run->endedS),
                              std::string(RunResultWord(run->result)),
                              run->by};
            for (const auto& [name, value] : run->counts) {
                line.push_back(name);
                line.push_back(std::to_string(value));
            }
            lines.push_back(std::move(line));
        }
    }
    for (ReportFeature f : kFeatures)
        if (const NextRun* next = records.NextOf(f))
            lines.push_back({std::string(kNextWord), std::string(FeatureWord(f)),
                             std::to_string(next->dueS), std::to_string(next->everyS), next->by});
    return lines;
}

constexpr RecordFormat<RunRecords> kFormat{"runs", ParseRecords, ParseEarlierRecords,
                                           FormatRecords};

} // namespace

// SetCount keeps names unique, so the first match is the only one.
std::optional<std::uint64_t> LastRun::Count(std::string_view name) const {
    for (const auto& [n, value] : counts)
        if (n == name)
            return value;
    return std::nullopt;
}

void LastRun::SetCount(std::string_view name, std::uint64_t value) {
    for (auto& [n, v] : counts) {
        if (n == name) {
            v = value;
            return;
        }
    }
    counts.emplace_back(std::string(name), value);
}

// Counts {copied 4, removed 1} give "4 copied, 1 removed"; no counts give an empty string.
std::string LastRun::CountsText() const {
    std::string text;
    for (const auto& [name, value] : counts)
        text += (text.empty() ? "" : ", ") + std::to_string(value) + " " + name;
    return text;
}

// The pointer points into `last` and becomes invalid when that vector changes.
const LastRun* RunRecords::LastOf(ReportFeature feature) const {
    for (const LastRun& run : last)
        if (run.feature == feature)
            return &run;
    return nullptr;
}

const NextRun* RunRecords::NextOf(ReportFeature feature) const {
    for (const NextRun& run : next)
        if (run.feature == feature)
            return &run;
    return nullptr;
}

// A due time that is now or later, or a period that is not positive, is returned unchanged.
// Otherwise the result is rounded up to the first slot due + k * every that is not before now.
// With due 100, every 60 and now 250: (150 + 59) / 60 = 3, giving 280. A slot that falls exactly
// on now is kept as it is.
std::int64_t NextDueFrom(const NextRun& next, std::int64_t nowS) {
    if (next.dueS >= nowS || next.everyS <= 0)
        return next.dueS;
    const std::int64_t periods = (nowS - next.dueS + next.everyS - 1) / next.everyS;
    return next.dueS + periods * next.everyS;
}

// An empty or relative state folder gives the empty path.
Path RunRecordFile(const Path& stateFolder) {
    if (stateFolder.empty() || !stateFolder.is_absolute())
        return {};
    return stateFolder / std::string(kRunRecordsFile);
}

Result<RunRecords> LoadRunRecords(Platform& platform, const Path& file) {
    return LoadRecord(platform, RecordPlace{.file = file}, kFormat);
}

// Drops any "last" record of the same feature and appends the new one, so each feature keeps at
// most one. The change always counts, and the "next" records are left alone. The order in the
// vector does not matter, because FormatRecords writes in kFeatures order.
ErrorCode SaveLastRun(Platform& platform, const Path& file, const LastRun& run) {
    return UpdateRecord<RunRecords>(platform, {.file = file}, kFormat, [&](RunRecords& records) {
        std::erase_if(records.last, [&](const LastRun& r) { return r.feature == run.feature; });
        records.last.push_back(run);
        return true;
    });
}

// Replaces the whole "next" list but leaves the "last" records alone. It returns false when the
// new schedule equals the stored one, telling UpdateRecord that nothing changed.
ErrorCode SaveSchedule(Platform& platform, const Path& file, const std::vector<NextRun>& next) {
    return UpdateRecord<RunRecords>(platform, {.file = file}, kFormat, [&](RunRecords& records) {
        if (records.next == next)
            return false;
        records.next = next;
        return true;
    });
}

} // namespace orv
