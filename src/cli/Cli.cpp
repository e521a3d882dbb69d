#include "cli/Cli.h"

#include "cli/CliArgs.h"
#include "cli/CliHelp.h"
#include "cli/DaemonCommand.h"
#include "cli/HoldCommands.h"
#include "cli/ListCommands.h"
#include "cli/RunCommand.h"
#include "cli/SettingsCommand.h"
#include "cli/StatusCommand.h"

#ifndef ORVANTA_VERSION
#define ORVANTA_VERSION "unknown"
#endif

namespace orv::cli {

std::string_view VersionText() {
    return ORVANTA_VERSION;
}

int RunCli(const std::vector<std::string>& args, CliContext& context) {
    const ParsedArgs parsed = ParseArgs(args);
    if (!parsed.request) {
        context.err << "orvanta-cli: " << parsed.error << "\n\n" << HelpText(parsed.helpTopic);
        return kExitUsage;
    }
    const Request& r = *parsed.request;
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
        return ShowLog(context);
    case Command::Run:
        return RunFeatureNow(context, r.feature,
                             r.quiet     ? RunVerbosity::Quiet
                             : r.verbose ? RunVerbosity::Verbose
                                         : RunVerbosity::Normal,
                             r.dryRun);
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
    case Command::HoldRestore:
        return DecideHold(context, r.feature, r.operands[0],
                          r.command == Command::HoldConfirm ? HoldDecision::Confirm
                                                            : HoldDecision::Restore);
    }
    return kExitUsage;
}

} // namespace orv::cli
