#pragma once

// How finely each probed filesystem keeps last-write times (granularity.txt in the data
// folder), by the filesystem's identity ("label:..." or "mount:..."). Without a step recorded a
// run probes the filesystem again.

#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct ProbedStep {
    std::string filesystem;
    std::int64_t stepNs = 0; // above 0

    friend bool operator==(const ProbedStep&, const ProbedStep&) = default;
};

// The steps recorded; an error when the file cannot be read (kRecordDamaged when it is not a
// record of steps) or the data folder is not known.
Result<std::vector<ProbedStep>> LoadProbedSteps(Platform& platform);
// Records or replaces the step of one filesystem.
ErrorCode StoreProbedStep(Platform& platform, std::string_view filesystem, std::int64_t stepNs);

} // namespace orv
