#pragma once

// orvanta-cli: the system without a tray. Every command works through the core and the
// platform interface; main() only supplies the real platform, the streams and the signals.

#include "platform/Platform.h"
#include "records/ActionJournal.h"

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitDeclined = 1, // the feature is off, the volume name does not match
    kExitUsage = 2,    // bad arguments or a refused setting
    kExitStopped = 3,  // the run stopped on message 1126, 1127 or 1128
    kExitLocked = 4,   // another instance holds the instance lock
    kExitHeld = 5,     // the run ended, but a source or pair held work back (additions only)
    kExitSkipped = 6,  // the run ended with failures, or skipped a source, a pair or a file
};

// What the process tells the commands from outside: stop and reload requests (signals).
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    virtual bool StopRequested() = 0; // SIGTERM or SIGINT came
    virtual bool TakeReload() = 0;    // SIGHUP came since the last call
    virtual void Wait(std::chrono::milliseconds period) = 0;
};

struct CliContext {
    Platform& platform;
    std::ostream& out;
    std::ostream& err;
    ProcessControl& control;
    std::chrono::milliseconds daemonTick{100}; // the scheduler's period
    std::chrono::milliseconds runTick{10};     // ticks of "run": no timer to keep in step with
    bool progressTerminal = false;             // stderr is a terminal: show a progress line
    bool stdoutTerminal = false;               // stdout is a terminal
    std::string stateHome{}; // $XDG_STATE_HOME as given (may be empty): where the report log is
    // Opens the journal of actions at a path of the real filesystem (`readOnly`: for those who
    // only read; a missing file gives null then, with `problem` empty). Only the program's
    // main sets it: commands run over another platform (the tests' fake) keep no journal.
    std::function<std::unique_ptr<ActionJournal>(const Path& file, bool readOnly,
                                                 std::string* problem)>
        openJournal{};
};

// The program's version.
std::string_view VersionText();

// Runs one command line (without the program name) and gives the exit status.
int RunCli(const std::vector<std::string>& args, CliContext& context);

} // namespace orv::cli
