#pragma once

#include "cli/Cli.h"

namespace orv::cli {

// "orvanta-cli daemon": the scheduler without a tray until a stop request. A reload request
// stops the scheduler, loads the settings afresh and arms it again.
int RunDaemon(CliContext& context);

} // namespace orv::cli
