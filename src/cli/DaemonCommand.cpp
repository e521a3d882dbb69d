#include "cli/DaemonCommand.h"

#include "app/DamagedRecords.h"
#include "app/RecorderChain.h"
#include "app/Scheduler.h"
#include "cli/CliEvents.h"
#include "cli/CliHelp.h"
#include "cli/JournalAccess.h"
#include "cli/RunLog.h"
#include "cli/StartupSettings.h"
#include "settings/InstanceLock.h"
#include "settings/SettingsStore.h"

#include <cstring>

#include <unistd.h>

namespace orv::cli {

namespace {

// Says on stderr and in the log what the daemon does.
class DaemonVoice {
public:
    DaemonVoice(CliContext& context, ReportLog& log) : context_(context), log_(log) {}
    void Say(const std::string& text) {
        context_.err << "orvanta-cli daemon: " << text << std::endl;
        log_.Append("daemon: " + text);
    }

private:
    CliContext& context_;
    ReportLog& log_;
};

void Load(DaemonVoice& voice, SettingsStore& store, AppState& state) {
    if (!LoadStartupSettings(store, state)) {
        voice.Say(std::string(FirstRunAdvice()) + " Then send SIGHUP to this daemon.");
        return;
    }
    voice.Say(std::string("Forgets folder ") + (state.forgets.enabled ? "on" : "off") +
              ", Mirror folder " + (state.mirror.enabled ? "on" : "off") + ", Twin folders " +
              (state.twin.enabled ? "on" : "off"));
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
    // Without the lock a run from elsewhere could work on the same folders at the same time.
    if (!lock) {
        context.err << "orvanta-cli daemon: the instance lock "
                    << InstanceLockPath(context.platform).string() << " could not be taken ("
                    << std::strerror(lock.error()) << "), so the daemon did not start\n";
        return kExitStopped;
    }

    SettingsStore store(context.platform);
    // A daemon that started on the defaults would look after nothing, and say nothing of it.
    if (RefuseUnreadableSettings(context, store, "orvanta-cli daemon"))
        return kExitUsage;

    ReportLog log(context.platform, LogFolderOf(context));
    DaemonVoice voice(context, log);
    CliEvents cliEvents(context.err);
    // Before the recorders, which write into it until they go.
    const std::unique_ptr<ActionJournal> actionJournal =
        OpenJournal(context, &log, "orvanta-cli daemon");
    RecorderChain recorders(context.platform, cliEvents, Runner::Daemon, &log, MessageLogLine);
    RunJournal& journal = recorders.journal();
    if (actionJournal)
        journal.SetActionJournal(actionJournal.get());
    AppState state(context.platform, recorders.events());
    // A damaged record of ours a run meets is kept aside and told of.
    RecordDamageWatch damageWatch;
    state.acts = &journal.acts();
    voice.Say("started (pid " + std::to_string(getpid()) + ")");
    Load(voice, store, state);
    ArmScheduler(state, false, false);
    journal.Armed(state);
    context.err << "orvanta-cli daemon: running; SIGHUP reloads the settings, SIGTERM ends"
                << std::endl;

    for (;;) {
        if (context.control.StopRequested()) {
            StopScheduler(state);
            StopAllJobsAtExit(state);
            journal.Ended(state);
            voice.Say("stopped");
            return kExitOk;
        }
        if (context.control.TakeReload()) {
            if (const auto problem = store.Check()) {
                // The settings in effect were read well; a file broken since is no reason to
                // drop them, nor to run on defaults.
                voice.Say("settings not reloaded, the earlier ones stay in effect: " +
                          UnreadableSettingsText(*problem));
            } else {
                // What closing a settings dialog does: stop, load afresh, arm with nothing due.
                StopScheduler(state);
                journal.AfterTick(state, false);
                Load(voice, store, state);
                ArmScheduler(state, false, false);
                journal.Armed(state);
                voice.Say("settings reloaded, schedules restarted");
            }
        }
        context.control.Wait(context.daemonTick);
        if (!state.timerRunning)
            continue;
        const TickResult tick = OnTimerTick(state);
        ReportDamagedRecords(damageWatch, recorders.events(), FeatureAtWork(state));
        journal.AfterTick(state, tick.stopped);
        if (tick.stopped) {
            journal.Armed(state); // nothing is due any more
            voice.Say("the scheduler has stopped; correct the settings and send SIGHUP to resume");
        }
    }
}

} // namespace orv::cli
