#pragma once

// "orvanta-cli confirm twins|mirror NAME" and "orvanta-cli restore twins NAME": the user's word
// on deletions a run held back, left for the next run to act on; "orvanta-cli keep twins" the
// user's choice between two versions.

#include "app/RunDriver.h"
#include "cli/Cli.h"
#include "sync/HoldStore.h"

#include <string>

namespace orv::cli {

int DecideHold(CliContext& context, RunFeature feature, const std::string& name,
               HoldDecision decision);

// "orvanta-cli keep twins NAME PATH elder|younger": the user's choice between the two versions
// of an entry that no run decides, left for the next run to carry out.
int KeepVersion(CliContext& context, const std::string& name, const std::string& path, bool elder);

// The holds for `status`: one line each, with the commands that decide them.
void ShowHolds(CliContext& context);

} // namespace orv::cli
