#pragma once

// A run of one feature asked of the instance that runs the schedule (the tray program or the
// daemon, which hold the instance lock) by an orvanta-cli command given beside it: one file per
// feature beside the settings file and the lock (run-request-<feature>.txt), written by the
// command and removed by the instance as it starts the run, which is the command's sign that
// its request was taken. Only the user's own processes can write there.

#include "platform/Platform.h"
#include "res/Report.h"

#include <cstdint>

namespace orv {

ErrorCode WriteRunRequest(Platform& platform, ReportFeature feature, std::int64_t pid);
// True while a request for the feature waits to be taken.
bool RunRequested(Platform& platform, ReportFeature feature);
void RemoveRunRequest(Platform& platform, ReportFeature feature);

} // namespace orv
