#include "cli/CliArgs.h"

namespace orv::cli {

namespace {

ParsedArgs Error(std::string message, std::string topic) {
    ParsedArgs parsed;
    parsed.error = std::move(message);
    parsed.helpTopic = std::move(topic);
    return parsed;
}

ParsedArgs Ok(Request request) {
    ParsedArgs parsed;
    parsed.request = std::move(request);
    return parsed;
}

ParsedArgs Help(std::string topic) {
    Request r;
    r.command = Command::Help;
    r.helpTopic = std::move(topic);
    return Ok(std::move(r));
}

std::string TooMany(const std::vector<std::string>& words, std::size_t from) {
    return "unexpected argument \"" + words[from] + "\"";
}

ParsedArgs ParseSettings(const std::vector<std::string>& words) {
    // words[0] is "settings"
    if (words.size() < 2)
        return Error("settings: say list, get, set or unset", "settings");
    const std::string& action = words[1];
    Request r;
    auto need = [&](std::size_t count, const char* shape) -> std::optional<ParsedArgs> {
        if (words.size() < count)
            return Error("settings " + action + ": expected " + shape, "settings");
        if (words.size() > count)
            return Error(TooMany(words, count), "settings");
        return std::nullopt;
    };
    if (action == "list") {
        if (words.size() > 3)
            return Error(TooMany(words, 3), "settings");
        r.command = Command::SettingsList;
        if (words.size() == 3)
            r.section = words[2];
        return Ok(r);
    }
    if (action == "get") {
        if (auto e = need(4, "SECTION NAME"))
            return *e;
        r.command = Command::SettingsGet;
    } else if (action == "set") {
        if (auto e = need(5, "SECTION NAME VALUE"))
            return *e;
        r.command = Command::SettingsSet;
        r.value = words[4];
    } else if (action == "unset") {
        if (auto e = need(4, "SECTION NAME"))
            return *e;
        r.command = Command::SettingsUnset;
    } else {
        return Error("settings: unknown action \"" + action + "\" (list, get, set, unset)",
                     "settings");
    }
    r.section = words[2];
    r.name = words[3];
    return Ok(r);
}

} // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    bool help = false;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            help = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return Error("unknown option \"" + arg + "\"",
                         words.empty() ? std::string() : words.front());
        } else {
            words.push_back(arg);
        }
    }
    if (words.empty())
        return help ? Help("") : Error("no command given", "");

    const std::string& command = words.front();
    if (command == "help")
        return Help(words.size() > 1 ? words[1] : "");
    if (command != "status" && command != "log" && command != "run" && command != "daemon" &&
        command != "settings")
        return Error("unknown command \"" + command + "\"", "");
    if (help)
        return Help(command);

    Request r;
    if (command == "status" || command == "log" || command == "daemon") {
        if (words.size() > 1)
            return Error(TooMany(words, 1), command);
        r.command = command == "status" ? Command::Status
                    : command == "log"  ? Command::Log
                                        : Command::Daemon;
        return Ok(r);
    }
    if (command == "run") {
        if (words.size() < 2)
            return Error("run: say which: mirror, twins or forgets", "run");
        if (words.size() > 2)
            return Error(TooMany(words, 2), "run");
        r.command = Command::Run;
        if (words[1] == "mirror")
            r.feature = RunFeature::Mirror;
        else if (words[1] == "twins")
            r.feature = RunFeature::Twin;
        else if (words[1] == "forgets")
            r.feature = RunFeature::Forgets;
        else
            return Error("run: unknown feature \"" + words[1] + "\" (mirror, twins, forgets)",
                         "run");
        return Ok(r);
    }
    return ParseSettings(words);
}

} // namespace orv::cli
