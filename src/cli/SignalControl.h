#pragma once

// Stop and reload requests from the process's signals: SIGTERM and SIGINT ask to stop,
// SIGHUP to reload.

#include "cli/Cli.h"

namespace orv::cli {

class SignalControl final : public ProcessControl {
public:
    // Installs the handlers; a second object shares the same flags.
    SignalControl();

    bool StopRequested() override;
    bool TakeReload() override;
    void Wait(std::chrono::milliseconds period) override;
};

} // namespace orv::cli
