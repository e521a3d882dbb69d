/*
 * Turns each damaged record a run met into one RecordDamaged report of the given feature. It also
 * picks which feature such reports are filed under.
 */
#include "app/DamagedRecords.h"

namespace orv {

// A line number of 0 leaves the report's detail empty rather than writing "0".
void ReportDamagedRecords(RecordDamageWatch& watch, AppEvents& events, ReportFeature feature) {
    for (const DamagedRecord& met : watch.Take())
        events.Report(Report{.code = ReportCode::RecordDamaged,
                             .feature = feature,
                             .path = met.file.native(),
                             .detail = met.line != 0 ? std::to_string(met.line) : std::string(),
                             .error = met.error});
}

// Any Mirror state but Idle wins, so Twin is the answer whenever Mirror is idle, even when no run
// is under way.
ReportFeature FeatureAtWork(const AppState& state) {
    if (state.mirror.runState != MirrorRunState::Idle)
        return ReportFeature::Mirror;
    return ReportFeature::Twin;
}

} // namespace orv
