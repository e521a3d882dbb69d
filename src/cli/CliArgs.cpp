#include "cli/CliArgs.h"

#include <algorithm>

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

constexpr const char* kCommands[] = {"status",   "log",     "run",   "daemon",
                                     "settings", "mirror",  "twins", "version",
                                     "confirm",  "restore", "keep"};

bool IsCommand(const std::string& word) {
    return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
}

ParsedArgs ParseSettings(const std::vector<std::string>& words) {
    // words[0] is "settings"
    if (words.size() < 2)
        return Error("settings: say list, describe, get, set or unset", "settings");
    const std::string& action = words[1];
    Request r;
    const std::size_t rest = words.size() - 2;
    // KEY or SECTION NAME, then `values` more words.
    auto target = [&](std::size_t values, const char* shape) -> std::optional<ParsedArgs> {
        if (rest == 1 + values) {
            r.name = words[2];
        } else if (rest == 2 + values) {
            r.section = words[2];
            r.name = words[3];
        } else if (rest < 1 + values) {
            return Error("settings " + action + ": expected " + shape, "settings");
        } else {
            return Error(TooMany(words, 4 + values), "settings");
        }
        if (values == 1)
            r.value = words.back();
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
    if (action == "describe") {
        if (words.size() > 3)
            return Error(TooMany(words, 3), "settings");
        r.command = Command::SettingsDescribe;
        if (words.size() == 3)
            r.name = words[2];
        return Ok(r);
    }
    if (action == "get") {
        r.command = Command::SettingsGet;
        if (auto e = target(0, "KEY or SECTION NAME"))
            return *e;
    } else if (action == "set") {
        r.command = Command::SettingsSet;
        if (auto e = target(1, "KEY VALUE or SECTION NAME VALUE"))
            return *e;
    } else if (action == "unset") {
        r.command = Command::SettingsUnset;
        if (auto e = target(0, "KEY or SECTION NAME"))
            return *e;
    } else {
        return Error("settings: unknown action \"" + action +
                         "\" (list, describe, get, set, unset)",
                     "settings");
    }
    return Ok(r);
}

ParsedArgs ParseList(const std::vector<std::string>& words, const std::string& command) {
    const bool mirror = command == "mirror";
    if (words.size() < 2)
        return Error(command + ": say add, remove or list", command);
    const std::string& action = words[1];
    Request r;
    r.operands.assign(words.begin() + 2, words.end());
    auto count = [&](std::size_t n, const char* shape) -> std::optional<ParsedArgs> {
        if (r.operands.size() < n)
            return Error(command + " " + action + ": expected " + shape, command);
        if (r.operands.size() > n)
            return Error(TooMany(words, 2 + n), command);
        return std::nullopt;
    };
    if (action == "add") {
        r.command = mirror ? Command::MirrorAdd : Command::TwinsAdd;
        if (auto e = mirror ? count(1, "PATH") : count(3, "NAME ELDER YOUNGER"))
            return *e;
    } else if (action == "remove") {
        r.command = mirror ? Command::MirrorRemove : Command::TwinsRemove;
        if (auto e = count(1, mirror ? "NAME or PATH" : "NAME"))
            return *e;
    } else if (action == "list") {
        r.command = mirror ? Command::MirrorList : Command::TwinsList;
        if (auto e = count(0, ""))
            return *e;
    } else {
        return Error(command + ": unknown action \"" + action + "\" (add, remove, list)", command);
    }
    return Ok(r);
}

} // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    bool help = false;
    bool optionsEnded = false;
    bool json = false;
    bool quiet = false;
    bool verbose = false;
    bool dryRun = false;
    bool version = false;
    std::optional<std::string> entryName;
    std::optional<std::size_t> lines;
    auto topic = [&] { return words.empty() ? std::string() : words.front(); };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value of "settings set" after its name is a value, whatever it begins with.
        const bool settingValue = words.size() >= 3 && words[0] == "settings" &&
                                  words[1] == "set" && arg != "--" && arg != "--help" &&
                                  arg != "-h";
        if (optionsEnded || settingValue || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--quiet" || arg == "-q") {
            quiet = true;
        } else if (arg == "--verbose" || arg == "-v") {
            verbose = true;
        } else if (arg == "--dry-run" || arg == "-n") {
            dryRun = true;
        } else if (arg == "--name" || arg.starts_with("--name=")) {
            if (arg == "--name") {
                if (i + 1 >= args.size())
                    return Error("--name needs a value", topic());
                entryName = args[++i];
            } else {
                entryName = arg.substr(7);
            }
        } else if (arg == "--lines" || arg.starts_with("--lines=")) {
            const bool joined = arg != "--lines";
            if (!joined && i + 1 >= args.size())
                return Error("--lines needs a number", topic());
            const std::string count = joined ? arg.substr(8) : args[++i];
            if (count.empty() || count.size() > 9 ||
                count.find_first_not_of("0123456789") != std::string::npos)
                return Error("--lines takes a number of lines, not \"" + count + "\"", topic());
            lines = std::stoul(count);
        } else {
            return Error("unknown option \"" + arg + "\"", topic());
        }
    }
    if (words.empty()) {
        if (version) {
            Request r;
            r.command = Command::Version;
            return Ok(r);
        }
        return help ? Help("") : Error("no command given", "");
    }

    const std::string& command = words.front();
    if (command == "help")
        return Help(words.size() > 1 ? words[1] : "");
    if (!IsCommand(command))
        return Error("unknown command \"" + command + "\"", "");
    if (help)
        return Help(command);
    if (json && command != "status")
        return Error("--json goes with status only", command);
    if ((quiet || verbose) && command != "run")
        return Error("--quiet and --verbose go with run only", command);
    if (dryRun && command != "run")
        return Error("--dry-run goes with run only", command);
    if (quiet && verbose)
        return Error("run: --quiet or --verbose, not both", "run");
    if (entryName && command != "mirror")
        return Error("--name goes with mirror add only", command);
    if (lines && command != "log")
        return Error("--lines goes with log only", command);

    Request r;
    if (command == "version" || command == "status" || command == "log" || command == "daemon") {
        if (words.size() > 1)
            return Error(TooMany(words, 1), command);
        r.command = command == "status"    ? Command::Status
                    : command == "log"     ? Command::Log
                    : command == "version" ? Command::Version
                                           : Command::Daemon;
        r.json = json;
        r.lines = lines;
        return Ok(r);
    }
    if (command == "run") {
        if (words.size() < 2)
            return Error("run: say which: mirror, twins or forgets", "run");
        if (words.size() > 2)
            return Error(TooMany(words, 2), "run");
        r.command = Command::Run;
        r.quiet = quiet;
        r.verbose = verbose;
        r.dryRun = dryRun;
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
    if (command == "confirm" || command == "restore") {
        const bool confirm = command == "confirm";
        const char* shape = confirm ? "twins|mirror NAME" : "twins NAME";
        if (words.size() < 3)
            return Error(command + ": expected " + shape, command);
        if (words.size() > 3)
            return Error(TooMany(words, 3), command);
        if (words[1] == "twins")
            r.feature = RunFeature::Twin;
        else if (words[1] == "mirror" && confirm)
            r.feature = RunFeature::Mirror;
        else
            return Error(command + ": expected " + shape, command);
        r.command = confirm ? Command::HoldConfirm : Command::HoldRestore;
        r.operands = {words[2]};
        return Ok(r);
    }
    if (command == "keep") {
        const char* shape = "keep: expected twins NAME PATH elder|younger";
        if (words.size() < 5 || words[1] != "twins")
            return Error(shape, command);
        if (words.size() > 5)
            return Error(TooMany(words, 5), command);
        if (words[4] != "elder" && words[4] != "younger")
            return Error("keep: say elder or younger, not \"" + words[4] + "\"", command);
        r.command = Command::Keep;
        r.feature = RunFeature::Twin;
        r.operands = {words[2], words[3], words[4]};
        return Ok(r);
    }
    if (command == "mirror" || command == "twins") {
        ParsedArgs parsed = ParseList(words, command);
        if (parsed.request) {
            if (entryName && parsed.request->command != Command::MirrorAdd)
                return Error("--name goes with mirror add only", command);
            parsed.request->entryName = entryName;
        }
        return parsed;
    }
    return ParseSettings(words);
}

} // namespace orv::cli
