#pragma once

#include "cli/Cli.h"

namespace orv::cli {

// "orvanta-cli status": the stored settings in words, and whether another instance runs.
// With `json` the same as one JSON object (its shape is in "orvanta-cli status --help").
int ShowStatus(CliContext& context, bool json = false);

// "orvanta-cli log": the whole report log, its rotated files first.
int ShowLog(CliContext& context);

} // namespace orv::cli
