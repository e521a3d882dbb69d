#pragma once

// The single-instance guard shared by the tray program and "orvanta-cli run" and "daemon": a
// lock file named "Orvanta - Pelmoro" beside the settings file it serves
// ($XDG_CONFIG_HOME/Pelmoro/), whatever XDG_RUNTIME_DIR or XDG_DATA_HOME say. Every process
// that reads the same settings works on the same folders, so they all take the same lock,
// also from shells (cron, su, sudo) that lack or change those variables.
//
// The holder writes what it is and its process id into the file ("tray 1234"), so that a
// start that finds the lock taken can tell a tray program (hand over) from a one-off run
// (wait for it) and from a daemon (give way).

#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace orv {

inline constexpr std::string_view kInstanceLockName = "Orvanta - Pelmoro";

enum class InstanceKind : std::uint8_t { Tray, Daemon, Run };

// "tray", "daemon", "run".
std::string_view InstanceKindName(InstanceKind kind);

// Empty when the configuration folder is not known.
Path InstanceLockPath(Platform& platform);

// Takes the guard without waiting: EWOULDBLOCK when another instance holds it. The folder is
// created when missing. Once held, the file is rewritten to name `kind` and `pid`, and the
// path of the socket where the holder takes hand-offs, when it has one: a later start may see
// other environment variables and could not find the socket on its own.
Result<std::unique_ptr<FileLock>> TakeInstanceLock(Platform& platform, InstanceKind kind,
                                                   std::int64_t pid,
                                                   const Path& handOffSocket = {});

struct InstanceHolder {
    std::optional<InstanceKind> kind; // none while the holder has not written it yet
    std::int64_t pid = 0;
    Path handOffSocket; // empty when the holder takes no hand-offs
};

// What the lock file says about its holder. Meaningful only while the lock is held.
InstanceHolder ReadInstanceHolder(Platform& platform);

// "the tray program (pid 1234)", "orvanta-cli daemon (pid 99)", or a general description
// while the holder has not written itself into the file yet.
std::string DescribeInstanceHolder(const InstanceHolder& holder);

// True when another instance holds the guard now. Probes with a lock that is let go at once.
bool IsAnotherInstanceRunning(Platform& platform);

} // namespace orv
