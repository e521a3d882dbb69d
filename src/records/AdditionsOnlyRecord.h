#pragma once

// Which Mirror sources and Twin pairs ran additions only in their feature's last whole run,
// why, and since when, kept in the data folder (additions-only.txt) so that
// `orvanta-cli status` can show it long after the report scrolled by: a laptop whose history
// drive is usually absent must not quietly stop carrying changes.

#include "platform/Platform.h"
#include "res/Report.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv {

struct AdditionsOnlyEntry {
    ReportFeature feature = ReportFeature::Mirror;
    std::string subject; // the source's display name or the pair's name
    ReportCode reason{}; // SourceShadowUnavailable or PairHistoryUnavailable
    std::string path;    // the shadow or history folder as the report named it
    std::int64_t sinceNs = 0;

    friend bool operator==(const AdditionsOnlyEntry&, const AdditionsOnlyEntry&) = default;
};

// Whether a report says that its source or pair runs additions only.
bool IsAdditionsOnlyReport(const Report& report);

// The entries as last written; an error when the file cannot be read (kRecordDamaged when it
// is not this record) or the data folder is not known.
Result<std::vector<AdditionsOnlyEntry>> LoadAdditionsOnly(Platform& platform);
// Load, change, store (see RecordFile.h).
ErrorCode UpdateAdditionsOnly(Platform& platform,
                              const std::function<bool(std::vector<AdditionsOnlyEntry>&)>& change);

} // namespace orv
