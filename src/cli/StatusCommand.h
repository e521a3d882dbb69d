#pragma once

#include "cli/Cli.h"

#include <cstddef>
#include <optional>

namespace orv::cli {

// "orvanta-cli status": the stored settings in words, and whether another instance runs.
// With `json` the same as one JSON object (its shape is in "orvanta-cli status --help").
int ShowStatus(CliContext& context, bool json = false);

// "orvanta-cli log": the whole report log, its rotated files first; with `lastLines` only
// that many of its last lines.
int ShowLog(CliContext& context, std::optional<std::size_t> lastLines = std::nullopt);

} // namespace orv::cli
