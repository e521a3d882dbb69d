#pragma once

// "orvanta-cli confirm twins|mirror NAME" and "orvanta-cli restore twins NAME": the user's word
// on deletions a run held back, left for the next run to act on.

#include "app/RunDriver.h"
#include "cli/Cli.h"
#include "sync/HoldStore.h"

#include <string>

namespace orv::cli {

int DecideHold(CliContext& context, RunFeature feature, const std::string& name,
               HoldDecision decision);

// The holds for `status`: one line each, with the commands that decide them.
void ShowHolds(CliContext& context);

} // namespace orv::cli
