#pragma once

// The command line of orvanta-cli, taken apart without doing anything, and its help.

#include "app/RunDriver.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

enum class Command : std::uint8_t {
    Help,
    Version,
    Status,
    Log,
    Run,
    Daemon,
    SettingsList,
    SettingsGet,
    SettingsSet,
    SettingsUnset,
    SettingsDescribe,
    MirrorAdd,
    MirrorRemove,
    MirrorList,
    TwinsAdd,
    TwinsRemove,
    TwinsList,
    HoldConfirm, // confirm twins|mirror NAME
    HoldRestore, // restore twins NAME
    HoldLater,   // later twins|mirror NAME
    Keep,        // keep twins NAME PATH elder|younger
    Journal,     // journal [RUN] [filters]
    Undo,        // undo RUN [--dry-run] [--remove-copies]
};

// journal's filters.
struct JournalArgs {
    std::optional<std::int64_t> run;
    std::string feature; // "forgets", "mirror", "twins" or empty
    std::string pathPrefix;
    std::string action; // an action word or empty
    std::string since;  // as given: a date, a date and time, or an age ("7d", "12h")
    std::size_t limit = 20;
    bool all = false;
};

struct Request {
    Command command = Command::Help;
    // With Help: "", "status", "log", "run", "daemon", "settings", "mirror" or "twins".
    std::string helpTopic;
    RunFeature feature = RunFeature::Mirror;
    // Settings: a SECTION NAME pair, or only `name` holding an English key ("mirror.shadows").
    std::optional<std::string> section;
    std::string name;
    std::string value;
    // mirror add PATH [--name NAME]; mirror remove NAME|PATH; twins add NAME ELDER YOUNGER;
    // twins remove NAME: the words after the action; keep twins NAME PATH SIDE: NAME, PATH, SIDE.
    std::vector<std::string> operands;
    std::optional<std::string> entryName; // --name
    bool json = false;                    // status --json
    bool quiet = false;                   // run --quiet
    bool verbose = false;                 // run --verbose
    std::optional<std::size_t> lines;     // log --lines N
    bool dryRun = false;                  // run --dry-run, undo --dry-run
    bool runNow = false;                  // confirm|restore --run
    bool noWait = false;                  // run --no-wait
    JournalArgs journal;                  // journal; undo takes its RUN from here
    bool removeCopies = false;            // undo --remove-copies
};

struct ParsedArgs {
    std::optional<Request> request{};
    std::string error{};     // usage error, when there is no request
    std::string helpTopic{}; // the help that goes with the error
};

// "--help" or "-h" anywhere asks for the help of the command it goes with; "--" ends the
// options, so that an operand may begin with "-". The value of "settings set" is taken as it
// is even when it begins with "-" ("settings set forgets.expire-after -3" is refused as a
// value, not as an unknown option).
ParsedArgs ParseArgs(const std::vector<std::string>& args);

// Help of one command ("status", "run", "settings", ...), or of the program for any other
// topic.
std::string HelpText(std::string_view topic);

} // namespace orv::cli
