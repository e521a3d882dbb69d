#pragma once

// "orvanta-cli confirm twins|mirror NAME", "orvanta-cli restore twins NAME" and "orvanta-cli
// later twins|mirror NAME": the user's word on deletions a run held back, carried out by the
// next run (at once where the tray program or the daemon runs); "orvanta-cli keep twins" the
// user's choice between two versions.

#include "app/RunDriver.h"
#include "cli/Cli.h"
#include "sync/HoldStore.h"

#include <string>

namespace orv::cli {

// The answer to a hold, replacing any earlier one; None ("later") withdraws it. With `runNow`
// and no tray program or daemon running, the feature's run follows at once and its status is
// the command's.
int DecideHold(CliContext& context, RunFeature feature, const std::string& name,
               HoldDecision decision, bool runNow = false);

// "orvanta-cli keep twins NAME PATH elder|younger": the user's choice between the two versions
// of an entry that no run decides, left for the next run to carry out.
int KeepVersion(CliContext& context, const std::string& name, const std::string& path, bool elder);

// The name a hold is shown by: a pair's name, a Mirror source's name (its path when it has none).
std::string HoldDisplayName(CliContext& context, const Hold& hold);
// "confirmed 18:31, carried out at the next run of P"; empty for no answer.
std::string PendingAnswerText(CliContext& context, const Hold& hold, const HoldAnswer& answer);

// The holds for `status`: one line each, with the commands that decide them.
void ShowHolds(CliContext& context);

} // namespace orv::cli
