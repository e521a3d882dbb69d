#pragma once

#include "cli/Cli.h"

namespace orv::cli {

// "orvanta-cli status": the stored settings in words, and whether another instance runs.
int ShowStatus(CliContext& context);

} // namespace orv::cli
