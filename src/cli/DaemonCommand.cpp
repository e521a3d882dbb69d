#include "cli/DaemonCommand.h"

#include "app/AdditionsOnlyRecord.h"
#include "app/InstanceLock.h"
#include "app/Scheduler.h"
#include "app/SettingsStore.h"
#include "cli/CliEvents.h"
#include "cli/CliHelp.h"
#include "cli/StartupSettings.h"

#include <cstring>

#include <unistd.h>

namespace orv::cli {

namespace {

void Load(CliContext& context, SettingsStore& store, AppState& state) {
    if (!LoadStartupSettings(store, state)) {
        context.err << "orvanta-cli daemon: " << FirstRunAdvice()
                    << " Then send SIGHUP to this daemon.\n";
        return;
    }
    context.err << "orvanta-cli daemon: Forgets folder " << (state.forgets.enabled ? "on" : "off")
                << ", Mirror folder " << (state.mirror.enabled ? "on" : "off") << ", Twin folders "
                << (state.twin.enabled ? "on" : "off") << "\n";
}

} // namespace

int RunDaemon(CliContext& context) {
    auto lock = TakeInstanceLock(context.platform, InstanceKind::Daemon, getpid());
    if (!lock && lock.error() == EWOULDBLOCK) {
        context.err << "orvanta-cli daemon: another instance of Orvanta is running over the same "
                       "settings: "
                    << DescribeInstanceHolder(ReadInstanceHolder(context.platform)) << "\n";
        return kExitLocked;
    }
    if (!lock)
        context.err << "orvanta-cli daemon: warning: the instance lock "
                    << InstanceLockPath(context.platform).string() << " could not be taken ("
                    << std::strerror(lock.error()) << "); running without it\n";

    CliEvents cliEvents(context.err);
    AdditionsOnlyRecorder events(context.platform, cliEvents);
    AppState state(context.platform, events);
    SettingsStore store(context.platform);
    Load(context, store, state);
    ArmScheduler(state, false, false);
    context.err << "orvanta-cli daemon: running; SIGHUP reloads the settings, SIGTERM ends"
                << std::endl;

    for (;;) {
        if (context.control.StopRequested()) {
            StopScheduler(state);
            StopAllJobsAtExit(state);
            context.err << "orvanta-cli daemon: stopped" << std::endl;
            return kExitOk;
        }
        if (context.control.TakeReload()) {
            // What closing a settings dialog does: stop, load afresh, arm with nothing due.
            StopScheduler(state);
            Load(context, store, state);
            ArmScheduler(state, false, false);
            context.err << "orvanta-cli daemon: settings reloaded, schedules restarted"
                        << std::endl;
        }
        context.control.Wait(context.daemonTick);
        if (!state.timerRunning)
            continue;
        if (OnTimerTick(state).stopped)
            context.err << "orvanta-cli daemon: the scheduler has stopped; correct the "
                           "settings and send SIGHUP to resume"
                        << std::endl;
    }
}

} // namespace orv::cli
