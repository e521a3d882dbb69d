/*
 * Finds and opens the action journal in the log folder through context.openJournal. OpenJournal
 * serves runs that write to it and reports problems on stderr and in the log. OpenJournalToRead
 * serves readers and hands the problem back to them.
 */
#include "cli/JournalAccess.h"

#include "cli/RunLog.h"
#include "records/RecordFiles.h"

namespace orv::cli {

Path JournalFileOf(CliContext& context) {
    const Path folder = LogFolderOf(context);
    // With no log folder the path stays empty, which both openers take to mean "no journal".
    return folder.empty() ? Path() : folder / std::string(kActionJournalFile);
}

std::unique_ptr<ActionJournal> OpenJournal(CliContext& context, ReportLog* log,
                                           std::string_view who) {
    // Without an opener there is no journal and no warning.
    if (!context.openJournal)
        return nullptr;
    const Path file = JournalFileOf(context);
    if (file.empty()) {
        context.err << who
                    << ": warning: no state folder is known (HOME and XDG_STATE_HOME are "
                       "unset), so nothing is journaled\n";
        return nullptr;
    }
    std::string problem;
    // A problem is reported as a warning, but any journal the opener still returns is kept and
    // used.
    auto journal = context.openJournal(file, false, &problem);
    if (!problem.empty()) {
        context.err << who << ": warning: " << problem << "\n";
        if (log)
            (void)log->Append(problem);
    }
    return journal;
}

std::unique_ptr<ActionJournal> OpenJournalToRead(CliContext& context, std::string* problem) {
    const Path file = JournalFileOf(context);
    // A reader gets nullptr without a word, and `problem` is left untouched, when no folder or no
    // opener is known.
    if (file.empty() || !context.openJournal)
        return nullptr;
    return context.openJournal(file, true, problem);
}

} // namespace orv::cli
