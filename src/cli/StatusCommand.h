#pragma once

#include "cli/Cli.h"

namespace orv::cli {

// "orvanta-cli status": the stored settings in words, and whether another instance runs.
int ShowStatus(CliContext& context);

// "orvanta-cli log": the whole report log, its rotated files first.
int ShowLog(CliContext& context);

} // namespace orv::cli
