/*
 * Runs one orvanta-cli command line. ParseArgs turns the words into a Request or a usage error,
 * and Dispatch hands the Request to that command's own function, whose return value is the exit
 * status. Commands that show or save settings first pass through a check of the settings file:
 * when it cannot be read, a warning goes to stderr, and after the command each settings file it
 * set aside is named. All output goes to the context's two streams.
 */
#include "cli/Cli.h"

#include "cli/CliArgs.h"
#include "cli/DaemonCommand.h"
#include "cli/HoldCommands.h"
#include "cli/JournalCommands.h"
#include "cli/ListCommands.h"
#include "cli/RunCommand.h"
#include "cli/SettingsCommand.h"
#include "cli/StartupSettings.h"
#include "cli/StatusCommand.h"

#include <algorithm>

#ifndef ORVANTA_VERSION
// A build that defines no version reports this word, both for "version" and for "--version", since
// Parse turns "--version" into the same Version request.
#define ORVANTA_VERSION "unknown"
#endif

namespace orv::cli {

std::string_view VersionText() {
    return ORVANTA_VERSION;
}

namespace {

// The commands that write the settings file. Together with ShowsSettings it picks the commands
// RunCli checks the file for. Being true, it also keeps the note about defaults off the warning.
bool SavesSettings(Command command) {
    switch (command) {
    case Command::SettingsSet:
    case Command::SettingsUnset:
    case Command::MirrorAdd:
    case Command::MirrorRemove:
    case Command::TwinsAdd:
    case Command::TwinsRemove:
        return true;
    default:
        return false;
    }
}

// The commands that only read settings and print them. For these an unreadable file means the
// defaults are shown, and the warning says so.
bool ShowsSettings(Command command) {
    switch (command) {
    case Command::SettingsList:
    case Command::SettingsDescribe:
    case Command::SettingsGet:
    case Command::MirrorList:
    case Command::TwinsList:
        return true;
    default:
        return false;
    }
}

// Maps the parsed command to its handler. Operands are indexed without a bounds check: the parser
// declares every operand these commands read as required, so any Request that reaches here holds
// them.
int Dispatch(const Request& r, CliContext& context) {
    switch (r.command) {
    case Command::Help:
        context.out << HelpText(r.helpTopic);
        return kExitOk;
    case Command::Version:
        context.out << "orvanta-cli " << VersionText() << "\n";
        return kExitOk;
    case Command::Status:
        return ShowStatus(context, r.json);
    case Command::Log:
        return ShowLog(context, r.lines);
    case Command::Run:
        // Quiet is tested first, so it would win if both flags were set; the parser already
        // refuses them together.
        return RunFeatureNow(context, r.feature,
                             r.quiet     ? RunVerbosity::Quiet
                             : r.verbose ? RunVerbosity::Verbose
                                         : RunVerbosity::Normal,
                             r.dryRun, nullptr, r.noWait);
    case Command::Daemon:
        return RunDaemon(context);
    case Command::SettingsList:
        return ListSettings(context, r.section);
    case Command::SettingsDescribe:
        return DescribeSettings(context, r.name);
    case Command::SettingsGet:
        return GetSetting(context, r.section, r.name);
    case Command::SettingsSet:
        return SetSetting(context, r.section, r.name, r.value);
    case Command::SettingsUnset:
        return UnsetSetting(context, r.section, r.name);
    case Command::MirrorAdd:
        return AddMirrorSource(context, r.operands[0], r.entryName);
    case Command::MirrorRemove:
        return RemoveMirrorSource(context, r.operands[0]);
    case Command::MirrorList:
        return ListMirrorSources(context);
    case Command::TwinsAdd:
        return AddTwinPair(context, r.operands[0], r.operands[1], r.operands[2]);
    case Command::TwinsRemove:
        return RemoveTwinPair(context, r.operands[0]);
    case Command::TwinsList:
        return ListTwinPairs(context);
    case Command::HoldConfirm:
        return DecideHold(context, r.feature, r.operands[0], HoldDecision::Confirm, r.runNow);
    case Command::HoldRestore:
        return DecideHold(context, r.feature, r.operands[0], HoldDecision::Restore, r.runNow);
    // Later only withdraws an answer, so it passes no decision and never starts a run.
    case Command::HoldLater:
        return DecideHold(context, r.feature, r.operands[0], HoldDecision::None);
    case Command::Keep:
        // Keep's operands are NAME, PATH and the side word. The parser allows only elder or
        // younger, so false here means younger.
        return KeepVersion(context, r.operands[0], r.operands[1], r.operands[2] == "elder");
    case Command::Journal:
        return ShowJournal(context, r.journal, r.json);
    case Command::Undo:
        // A RUN that did not fit a number arrives as 0, which no run has (see RunNumber).
        return UndoJournaledRun(context, r.journal.run.value_or(0), r.dryRun, r.removeCopies);
    }
    // Reached only for a value outside the enumeration's cases, since the switch has no default.
    return kExitUsage;
}

} // namespace

int RunCli(const std::vector<std::string>& args, CliContext& context) {
    const ParsedArgs parsed = ParseArgs(args);
    // The help printed after the error is the help of the command the words named, or the
    // program's help when none was named.
    if (!parsed.request) {
        context.err << "orvanta-cli: " << parsed.error << "\n\n" << HelpText(parsed.helpTopic);
        return kExitUsage;
    }
    const Request& r = *parsed.request;
    const bool saves = SavesSettings(r.command);
    if (!saves && !ShowsSettings(r.command))
        return Dispatch(r, context); // each says itself what an unreadable file means to it

    // A file that cannot be read is never shown or changed as if it held the defaults without
    // a word; a change saved over it sets it aside first.
    SettingsStore store(context.platform);
    // An empty result means the file was read, and the command runs with no warning.
    const std::optional<SettingsReadProblem> problem = store.Check();
    if (!problem)
        return Dispatch(r, context);
    // The defaults note goes only to commands that show settings, and never for a WrongValues
    // problem. Example: "settings get" on a file damaged at a line prints the warning followed by
    // "What is shown here are the defaults."
    context.err << "orvanta-cli: warning: " << UnreadableSettingsText(*problem)
                << (saves || problem->WrongValues() ? "" : " What is shown here are the defaults.")
                << "\n";
    // The files set aside before the command are noted, so that afterwards only the ones this
    // command set aside are reported.
    const std::vector<Path> before = store.SetAsideFiles();
    const int status = Dispatch(r, context);
    // The wording follows the problem. A file with wrong values is kept as it was. An unreadable
    // one is kept, and the settings start again from the defaults with this change.
    for (const Path& aside : store.SetAsideFiles())
        if (std::find(before.begin(), before.end(), aside) == before.end())
            context.err << (problem->WrongValues()
                                ? "orvanta-cli: the settings file as it was is kept as " +
                                      aside.string() + "\n"
                                : "orvanta-cli: the unreadable settings file was kept as " +
                                      aside.string() +
                                      "; the settings start afresh from the defaults with this "
                                      "change\n");
    // The command's own status stands; the warnings above never change it.
    return status;
}

} // namespace orv::cli
