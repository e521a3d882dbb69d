#pragma once

// Keeps the additions-only record (records/AdditionsOnlyRecord.h) from the reports of the runs.

#include "platform/Platform.h"
#include "records/AdditionsOnlyRecord.h"
#include "sync/FeatureEnv.h"

#include <vector>

namespace orv {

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
