#include "cli/Cli.h"

#include "cli/CliArgs.h"
#include "cli/CliHelp.h"
#include "cli/DaemonCommand.h"
#include "cli/RunCommand.h"
#include "cli/SettingsCommand.h"
#include "cli/StatusCommand.h"

namespace orv::cli {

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
    case Command::Status:
        return ShowStatus(context);
    case Command::Log:
        return ShowLog(context);
    case Command::Run:
        return RunFeatureNow(context, r.feature);
    case Command::Daemon:
        return RunDaemon(context);
    case Command::SettingsList:
        return ListSettings(context, r.section);
    case Command::SettingsGet:
        return GetSetting(context, *r.section, r.name);
    case Command::SettingsSet:
        return SetSetting(context, *r.section, r.name, r.value);
    case Command::SettingsUnset:
        return UnsetSetting(context, *r.section, r.name);
    }
    return kExitUsage;
}

} // namespace orv::cli
