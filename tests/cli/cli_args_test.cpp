/*
 * Checks the command-line parser and the exit-status ranking without starting a process. Table
 * tests feed word lists to ParseArgs and compare the parsed Request, flattened by Detail into one
 * string, or, on failure, the usage error and the help topic it points to. Further tests cover
 * operands, the --name and --lines options, the last-one-wins rule for a repeated option, and the
 * wording of some errors. The last two tables pin ExitStatusOf: which of a run's ending, held-back
 * work and skipped work decides the status when several apply.
 */
#include "cli/CliArgs.h"
#include "cli/RunCommand.h"

#include <gtest/gtest.h>

namespace orv::cli {
namespace {

// One parse that must succeed: the words as typed, the command expected, and the string Detail
// must produce for the resulting request.
struct ArgsCase {
    std::vector<std::string> args;
    Command command;
    std::string detail; // help topic, or section/name/value joined by "|"
};

// Flattens the parts of a request that each command fills into one comparable string. Help gives
// its topic and Run gives its feature word. Every other command gives section|name|value, with "-"
// for an absent section. For example, settings get Mirror フォルダ0 gives "Mirror|フォルダ0|" and a bare
// status gives "-||".
std::string Detail(const Request& r) {
    if (r.command == Command::Help)
        return r.helpTopic;
    // Any Run feature other than Mirror and Twin is shown as "forgets".
    if (r.command == Command::Run)
        return r.feature == RunFeature::Mirror ? "mirror"
               : r.feature == RunFeature::Twin ? "twins"
                                               : "forgets";
    return r.section.value_or("-") + "|" + r.name + "|" + r.value;
}

TEST(CliArgs, TakesEveryCommandApart) {
    const std::vector<ArgsCase> cases{
        {{"--help"}, Command::Help, ""},
        {{"help", "settings"}, Command::Help, "settings"},
        {{"status"}, Command::Status, "-||"},
        {{"status", "--help"}, Command::Help, "status"},
        {{"log"}, Command::Log, "-||"},
        {{"log", "-h"}, Command::Help, "log"},
        {{"run", "mirror"}, Command::Run, "mirror"},
        {{"run", "twins"}, Command::Run, "twins"},
        {{"-h", "run", "forgets"}, Command::Help, "run"},
        {{"run", "forgets"}, Command::Run, "forgets"},
        {{"daemon"}, Command::Daemon, "-||"},
        {{"settings", "list"}, Command::SettingsList, "-||"},
        {{"settings", "list", "Sync"}, Command::SettingsList, "Sync||"},
        {{"settings", "get", "Mirror", "フォルダ0"}, Command::SettingsGet, "Mirror|フォルダ0|"},
        {{"settings", "set", "Forgets", "名前", "x y"}, Command::SettingsSet, "Forgets|名前|x y"},
        {{"settings", "set", "--", "Forgets", "名前", "-x"},
         Command::SettingsSet,
         "Forgets|名前|-x"},
        {{"settings", "set", "Forgets", "名前", "--", "--help"},
         Command::SettingsSet,
         "Forgets|名前|--help"},
        {{"settings", "unset", "Setting", "Registry"}, Command::SettingsUnset, "Setting|Registry|"},
        {{"settings", "unset", "Setting", "Registry", "--help"}, Command::Help, "settings"},
        {{"settings", "get", "mirror.shadows"}, Command::SettingsGet, "-|mirror.shadows|"},
        {{"settings", "set", "mirror.shadows", "on"}, Command::SettingsSet, "-|mirror.shadows|on"},
        {{"settings", "set", "forgets.expire-after", "-3"},
         Command::SettingsSet,
         "-|forgets.expire-after|-3"},
        {{"settings", "set", "Forgets", "保持期間", "-3"},
         Command::SettingsSet,
         "Forgets|保持期間|-3"},
        {{"settings", "unset", "forgets.expire-unit"},
         Command::SettingsUnset,
         "-|forgets.expire-unit|"},
        {{"settings", "describe"}, Command::SettingsDescribe, "-||"},
        {{"settings", "describe", "twins.history"}, Command::SettingsDescribe, "-|twins.history|"},
        {{"status", "--json"}, Command::Status, "-||"},
        {{"--version"}, Command::Version, "-||"},
        {{"version"}, Command::Version, "-||"},
        {{"mirror", "list"}, Command::MirrorList, "-||"},
        {{"twins", "list"}, Command::TwinsList, "-||"},
        // The help wins over words that are wrong, and over an action's own help.
        {{"run", "all", "--help"}, Command::Help, "run"},
        {{"log", "--lines", "x", "-h"}, Command::Help, "log"},
        {{"mirror", "add", "--help"}, Command::Help, "mirror"},
        // After the key of "settings set" every word is an operand, but for a help request.
        {{"settings", "set", "Forgets", "-x", "--y"}, Command::SettingsSet, "Forgets|-x|--y"},
        {{"settings", "set", "mirror.folder", "--", "-h"},
         Command::SettingsSet,
         "-|mirror.folder|-h"},
        {{"settings", "set", "forgets.expire-after", "-3", "--help"}, Command::Help, "settings"},
    };
    // Each case has at least one word, so front() is safe as a label. ASSERT leaves the test at
    // the first parse that fails and prints its error, since the checks after it would dereference
    // an empty request.
    for (const ArgsCase& c : cases) {
        const ParsedArgs parsed = ParseArgs(c.args);
        ASSERT_TRUE(parsed.request) << c.args.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.request->command, c.command) << c.args.front();
        // One string comparison covers the help topic, the run feature or the settings address,
        // whichever the command carries.
        EXPECT_EQ(Detail(*parsed.request), c.detail) << c.args.front();
    }
}

// Every bad command line here yields no request, a non-empty error and the help topic to point at.
// An empty command line and an unknown command word both give the empty topic, the general help.
TEST(CliArgs, UsageErrorsNameTheHelpThatGoesWithThem) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, ""},
        {{"mirror"}, "mirror"},
        {{"mirror", "add"}, "mirror"},
        {{"mirror", "add", "/a", "/b"}, "mirror"},
        {{"twins", "add", "n", "/a"}, "twins"},
        {{"twins", "remove", "n", "--name", "x"}, "twins"},
        {{"twins", "move"}, "twins"},
        {{"log", "--json"}, "log"},
        {{"status", "--quiet"}, "status"},
        {{"run", "mirror", "--quiet", "--verbose"}, "run"},
        {{"mirror", "add", "/a", "--name"}, "mirror"},
        {{"run"}, "run"},
        {{"run", "all"}, "run"},
        {{"status", "now"}, "status"},
        {{"log", "all"}, "log"},
        {{"daemon", "--foreground"}, "daemon"},
        {{"settings"}, "settings"},
        {{"settings", "remove", "A", "B"}, "settings"},
        {{"settings", "set", "mirror.shadows"}, "settings"},
        {{"settings", "set", "Mirror", "使用", "1", "2"}, "settings"},
        {{"settings", "get", "Mirror", "使用", "extra"}, "settings"},
        {{"settings", "list", "Mirror", "extra"}, "settings"},
        {{"keep", "twins", "P", "a.txt"}, "keep"},
        {{"keep", "mirror", "P", "a.txt", "elder"}, "keep"},
        {{"keep", "twins", "P", "a.txt", "newer"}, "keep"},
        {{"keep", "twins", "P", "a.txt", "elder", "x"}, "keep"},
        {{"stauts"}, ""},
        {{"status", "--version"}, "status"},
        {{"log", "--lines", "-3"}, "log"},
        {{"log", "--lines", "0x10"}, "log"},
    };
    for (const auto& [args, topic] : cases) {
        const ParsedArgs parsed = ParseArgs(args);
        // The first case has no words, hence the guard before front().
        EXPECT_FALSE(parsed.request) << (args.empty() ? "(none)" : args.front());
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.helpTopic, topic) << parsed.error;
    }
}

TEST(CliArgs, ListCommandsTakeTheirOperandsAndTheNameOption) {
    // The word after --name is taken as its value even though it starts with a dash, and the path
    // stays the only operand.
    auto add = ParseArgs({"mirror", "add", "/home/ann/Docs", "--name", "-Docs-"});
    ASSERT_TRUE(add.request) << add.error;
    EXPECT_EQ(add.request->command, Command::MirrorAdd);
    EXPECT_EQ(add.request->operands, std::vector<std::string>{"/home/ann/Docs"});
    EXPECT_EQ(add.request->entryName, "-Docs-");
    // twins add takes the pair name and both folders as three operands.
    auto pair = ParseArgs({"twins", "add", "Work", "/a", "/b"});
    ASSERT_TRUE(pair.request) << pair.error;
    EXPECT_EQ(pair.request->command, Command::TwinsAdd);
    EXPECT_EQ(pair.request->operands, (std::vector<std::string>{"Work", "/a", "/b"}));
    // keep takes the feature word, then the pair name, the path within the pair and the side to
    // keep; the feature word is not among the operands.
    auto keep = ParseArgs({"keep", "twins", "Work", "Docs/a.txt", "younger"});
    ASSERT_TRUE(keep.request) << keep.error;
    EXPECT_EQ(keep.request->command, Command::Keep);
    EXPECT_EQ(keep.request->operands, (std::vector<std::string>{"Work", "Docs/a.txt", "younger"}));
    // An option may come before the feature word.
    auto run = ParseArgs({"run", "--quiet", "twins"});
    ASSERT_TRUE(run.request) << run.error;
    EXPECT_TRUE(run.request->quiet);
    // A word that names a command or an action is an operand where an operand is due.
    auto named = ParseArgs({"twins", "add", "list", "/a", "/b"});
    ASSERT_TRUE(named.request) << named.error;
    EXPECT_EQ(named.request->command, Command::TwinsAdd);
    EXPECT_EQ(named.request->operands, (std::vector<std::string>{"list", "/a", "/b"}));
    // The word after confirm selects the feature, so only the entry name is left as an operand,
    // even though that name is itself a feature word.
    auto confirm = ParseArgs({"confirm", "twins", "mirror"});
    ASSERT_TRUE(confirm.request) << confirm.error;
    EXPECT_EQ(confirm.request->operands, std::vector<std::string>{"mirror"});
    // A count is decimal, leading zeros and all; an option given twice takes the last.
    auto lines = ParseArgs({"log", "--lines=010"});
    ASSERT_TRUE(lines.request) << lines.error;
    // 010 is read as ten, not as an octal number.
    EXPECT_EQ(lines.request->lines, 10u);
    auto twice = ParseArgs({"log", "--lines", "2", "--lines", "3"});
    ASSERT_TRUE(twice.request) << twice.error;
    EXPECT_EQ(twice.request->lines, 3u);
}

// Messages are matched as substrings, so the error may carry more text around them.
TEST(CliArgs, UsageErrorsSayWhatWasWrong) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"twins", "remove", "n", "--name", "x"}, "--name goes with mirror add only"},
        {{"log", "-q"}, "-q goes with run only"},
        {{"status", "now", "later"}, "unexpected arguments \"now\" \"later\""},
        {{"stauts"}, "unknown command \"stauts\""},
        {{"mirror"}, "mirror: say add, remove or list"},
    };
    for (const auto& [args, message] : cases) {
        const ParsedArgs parsed = ParseArgs(args);
        EXPECT_NE(parsed.error.find(message), std::string::npos) << parsed.error;
    }
}

// Stopped before skipped before held before declined.
TEST(RunExitStatus, SkippedWorkRanksBetweenStoppedAndHeld) {
    // Expected status of the three-argument ExitStatusOf for each mix of ending, held-back work
    // and skipped work.
    const struct {
        RunEnding ending;
        bool heldBack;
        bool skipped;
        int status;
    } cases[] = {
        {RunEnding::Completed, false, true, 6},
        {RunEnding::Completed, true, true, 6},
        {RunEnding::StoppedByMessage, true, true, 3},
        {RunEnding::DeletionFailed, false, true, 6},
        {RunEnding::DeclinedFeatureOff, false, false, 1},
        {RunEnding::Completed, false, false, 0},
    };
    // Traced from the table: a completed run that both held back and skipped ends 6, so a skip
    // outranks a hold. A run stopped by a message ends 3 whatever else was flagged. A failed
    // deletion with a skip stays 6.
    for (const auto& c : cases)
        EXPECT_EQ(ExitStatusOf(c.ending, c.heldBack, c.skipped), c.status)
            << static_cast<int>(c.ending) << " held " << c.heldBack << " skipped " << c.skipped;
}

// A run that held something back says so, below a stopped run and above a declined one; a
// failed deletion is a failure, never a refusal.
TEST(RunExitStatus, HeldWorkRanksBetweenStoppedAndDeclined) {
    // The two-argument call, which passes held-back work but no skip flag.
    const struct {
        RunEnding ending;
        bool heldBack;
        int status;
    } cases[] = {
        {RunEnding::Completed, false, 0},       {RunEnding::Completed, true, 5},
        {RunEnding::DeletionFailed, false, 6},  {RunEnding::DeletionFailed, true, 6},
        {RunEnding::StoppedByMessage, true, 3}, {RunEnding::DeclinedFeatureOff, false, 1},
    };
    // A completed run ends 0 when clean and 5 when something was held. A failed deletion ends 6
    // with or without a hold. A run stopped by a message ends 3 even with a hold.
    for (const auto& c : cases)
        EXPECT_EQ(ExitStatusOf(c.ending, c.heldBack), c.status)
            << static_cast<int>(c.ending) << " held " << c.heldBack;
}

} // namespace
} // namespace orv::cli
