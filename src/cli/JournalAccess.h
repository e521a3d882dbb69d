#pragma once

// The journal of actions as orvanta-cli's commands open it: the file in the state folder,
// through the context's opener. A journal that cannot be used is said once (stderr and the
// report log), and the command goes on without it.

#include "cli/Cli.h"
#include "records/ReportLog.h"

#include <memory>

namespace orv::cli {

Path JournalFileOf(CliContext& context);

// Null when no journal can be used; `log` (may be null) receives the problem as well.
std::unique_ptr<ActionJournal> OpenJournal(CliContext& context, ReportLog* log,
                                           std::string_view who);

// For those who only read: null when there is no journal yet (`problem` empty) or it cannot be
// read (`problem` says why). Nothing is made or set aside.
std::unique_ptr<ActionJournal> OpenJournalToRead(CliContext& context, std::string* problem);

} // namespace orv::cli
