#pragma once

// The single-instance guard shared by the tray program and "orvanta-cli run" and "daemon": a
// lock file named "Orvanta - Pelmoro" in $XDG_RUNTIME_DIR, or in the per-user data folder
// ($XDG_DATA_HOME/Orvanta) where that variable is unset, as under cron.

#include "platform/Platform.h"

#include <memory>
#include <string_view>

namespace orv {

inline constexpr std::string_view kInstanceLockName = "Orvanta - Pelmoro";

// Empty when neither folder is known.
Path InstanceLockPath(Platform& platform);

// Takes the guard without waiting: EWOULDBLOCK when another instance holds it. The data
// folder is created when the lock has to live there.
Result<std::unique_ptr<FileLock>> TakeInstanceLock(Platform& platform);

// True when another instance holds the guard now. Probes with a lock that is let go at once.
bool IsAnotherInstanceRunning(Platform& platform);

} // namespace orv
