#pragma once

// The command line of orvanta-cli, taken apart without doing anything.

#include "app/RunDriver.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

enum class Command : std::uint8_t {
    Help,
    Status,
    Log,
    Run,
    Daemon,
    SettingsList,
    SettingsGet,
    SettingsSet,
    SettingsUnset,
};

struct Request {
    Command command = Command::Help;
    std::string helpTopic; // with Help: "", "status", "log", "run", "daemon" or "settings"
    RunFeature feature = RunFeature::Mirror;
    std::optional<std::string> section;
    std::string name;
    std::string value;
};

struct ParsedArgs {
    std::optional<Request> request;
    std::string error;     // usage error, when there is no request
    std::string helpTopic; // the help that goes with the error
};

// "--help" or "-h" anywhere asks for the help of the command it follows; "--" ends the
// options, so that a value may begin with "-".
ParsedArgs ParseArgs(const std::vector<std::string>& args);

} // namespace orv::cli
