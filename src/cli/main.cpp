// orvanta-cli: the real platform, the standard streams and the signals around RunCli.

#include "cli/Cli.h"
#include "cli/ProgressLine.h"
#include "cli/SignalControl.h"
#include "platform/linux/LinuxPlatform.h"
#include "records/sqlite/SqliteActionJournal.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace {

// A test-only faster scheduler tick for the daemon, in milliseconds (0, no wait, to 100).
std::chrono::milliseconds DaemonTick() {
    const char* text = std::getenv("ORVANTA_TICK_MS");
    if (!text)
        return std::chrono::milliseconds(100);
    const std::string_view s(text);
    int value = 0;
    // The whole value must parse. "50ms" leaves end short of the text, "-1" is below zero, and ""
    // fails to parse; each falls back to 100.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < 0 || value > 100)
        return std::chrono::milliseconds(100);
    return std::chrono::milliseconds(value);
}

} // namespace

int main(int argc, char** argv) {
    orv::LinuxPlatform platform;
    orv::cli::SignalControl control;
    orv::cli::CliContext context{platform, std::cout, std::cerr, control};
    context.daemonTick = DaemonTick();
    context.progressTerminal = orv::cli::StderrIsTerminal(platform);
    // When XDG_STATE_HOME is unset, stateHome keeps the default that CliContext gives it.
    if (const char* stateHome = std::getenv("XDG_STATE_HOME"))
        context.stateHome = stateHome;
    context.openJournal = [&platform](const orv::Path& file, bool readOnly,
                                      std::string* problem) -> std::unique_ptr<orv::ActionJournal> {
        // A read-only open of a file that Status cannot find returns null without calling the
        // SQLite opener, and problem is left as it was.
        if (readOnly && !platform.Status(file))
            return nullptr;
        return orv::OpenSqliteActionJournal(platform, file, problem,
                                            orv::JournalOpenOptions{.readOnly = readOnly});
    };
    // Skips argv[0], the program's own name, so RunCli sees only the arguments.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = orv::cli::RunCli(args, context);
    std::cout.flush();
    return status;
}
