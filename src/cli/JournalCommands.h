#pragma once

// "journal" (the runs and their actions) and "undo" (a run taken back).

#include "cli/Cli.h"
#include "cli/CliArgs.h"

#include <optional>

namespace orv::cli {

int ShowJournal(CliContext& context, const JournalArgs& args, bool json);
int UndoJournaledRun(CliContext& context, std::int64_t run, bool dryRun, bool removeCopies);

// --since: a local date ("2026-12-01"), date and time ("2026-12-01T08:00", seconds optional)
// or an age back from now ("7d", "12h", "30min", "45s"); none when it is none of these.
std::optional<std::int64_t> SinceSeconds(Platform& platform, std::string_view text);

} // namespace orv::cli
