#include "cli/CliArgs.h"
#include "cli/RunCommand.h"

#include <gtest/gtest.h>

namespace orv::cli {
namespace {

struct ArgsCase {
    std::vector<std::string> args;
    Command command;
    std::string detail; // help topic, or section/name/value joined by "|"
};

std::string Detail(const Request& r) {
    if (r.command == Command::Help)
        return r.helpTopic;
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
    };
    for (const ArgsCase& c : cases) {
        const ParsedArgs parsed = ParseArgs(c.args);
        ASSERT_TRUE(parsed.request) << c.args.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.request->command, c.command) << c.args.front();
        EXPECT_EQ(Detail(*parsed.request), c.detail) << c.args.front();
    }
}

TEST(CliArgs, UsageErrorsNameTheHelpThatGoesWithThem) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, ""},
        {{"mirror"}, ""},
        {{"run"}, "run"},
        {{"run", "all"}, "run"},
        {{"status", "now"}, "status"},
        {{"log", "all"}, "log"},
        {{"daemon", "--foreground"}, "daemon"},
        {{"settings"}, "settings"},
        {{"settings", "remove", "A", "B"}, "settings"},
        {{"settings", "set", "Mirror", "使用"}, "settings"},
        {{"settings", "get", "Mirror", "使用", "extra"}, "settings"},
        {{"settings", "list", "Mirror", "extra"}, "settings"},
    };
    for (const auto& [args, topic] : cases) {
        const ParsedArgs parsed = ParseArgs(args);
        EXPECT_FALSE(parsed.request) << (args.empty() ? "(none)" : args.front());
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.helpTopic, topic) << parsed.error;
    }
}

// A run that held something back says so, below a stopped run and above a declined one.
TEST(RunExitStatus, HeldWorkRanksBetweenStoppedAndDeclined) {
    const struct {
        RunEnding ending;
        bool heldBack;
        int status;
    } cases[] = {
        {RunEnding::Completed, false, 0},       {RunEnding::Completed, true, 5},
        {RunEnding::DeletionFailed, false, 1},  {RunEnding::DeletionFailed, true, 5},
        {RunEnding::StoppedByMessage, true, 3}, {RunEnding::DeclinedFeatureOff, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExitStatusOf(c.ending, c.heldBack), c.status)
            << static_cast<int>(c.ending) << " held " << c.heldBack;
}

} // namespace
} // namespace orv::cli
