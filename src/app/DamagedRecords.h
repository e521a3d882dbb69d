#pragma once

// The damaged records of ours that a run met (records/RecordDamage.h), told of once each as a
// note of the feature at work: the file, the line, and that it was kept aside.

#include "app/AppState.h"
#include "records/RecordDamage.h"

namespace orv {

void ReportDamagedRecords(RecordDamageWatch& watch, AppEvents& events, ReportFeature feature);

// The feature whose run is under way: the Mirror folder's, else the Twin folders' (theirs are
// most of the records).
ReportFeature FeatureAtWork(const AppState& state);

} // namespace orv
