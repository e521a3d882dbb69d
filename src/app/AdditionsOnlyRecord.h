#pragma once

// Which Mirror sources and Twin pairs ran additions only in their feature's last whole run,
// why, and since when, kept in the data folder ($XDG_DATA_HOME/Orvanta/<logon name>/
// additions-only.txt) so that `orvanta-cli status` can show it long after the report scrolled
// by: a laptop whose history drive is usually absent must not quietly stop carrying changes.

#include "platform/Platform.h"
#include "res/Report.h"
#include "sync/FeatureEnv.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace orv {

inline constexpr std::string_view kAdditionsOnlyFileName = "additions-only.txt";

struct AdditionsOnlyEntry {
    ReportFeature feature = ReportFeature::Mirror;
    std::string subject; // the source's display name or the pair's name
    ReportCode reason{}; // SourceShadowUnavailable or PairHistoryUnavailable
    std::string path;    // the shadow or history folder as the report named it
    std::int64_t sinceNs = 0;

    friend bool operator==(const AdditionsOnlyEntry&, const AdditionsOnlyEntry&) = default;
};

// The record's file; empty when the data folder is not known.
Path AdditionsOnlyFile(Platform& platform);
// Entries as last written; none when the file is missing or unreadable (lines that do not
// parse are skipped: the record only informs).
std::vector<AdditionsOnlyEntry> LoadAdditionsOnly(Platform& platform);
std::string FormatAdditionsOnly(const std::vector<AdditionsOnlyEntry>& entries);
std::vector<AdditionsOnlyEntry> ParseAdditionsOnly(std::string_view text);

// Passes everything on to `inner` and keeps the record: a source or pair reported as running
// additions only joins it (keeping its first "since" while the condition lasts); when a Mirror
// or Twin run has gone through all its sources or pairs, the feature's entries become exactly
// those reported in that run, so a condition that is gone leaves the record.
class AdditionsOnlyRecorder final : public AppEvents {
public:
    AdditionsOnlyRecorder(Platform& platform, AppEvents& inner);
    void PostAppMessage(AppMessage message) override;
    void Report(const orv::Report& report) override;
    void FeatureRunEnded(ReportFeature feature) override;

private:
    void Keep(ReportFeature feature);

    Platform& platform_;
    AppEvents& inner_;
    std::vector<AdditionsOnlyEntry> seen_; // in the runs not yet ended
};

} // namespace orv
