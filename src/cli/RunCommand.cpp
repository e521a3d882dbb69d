/*
 * Runs one feature now from the command line and turns how it ended into an exit status. It takes
 * the instance lock, or hands the run to a tray program or daemon that holds it, then loads the
 * settings into an AppState. RunToCompletion drives the run, with a tick callback that draws
 * progress and checks for a stop request. WatchedEvents sits between the engines and the CLI's
 * event sink, so reports are counted even when they are not printed. In a dry run the state runs
 * over PlanPlatform and its events go straight to WatchedEvents, bypassing the recorders. The
 * three ExitStatusOf overloads rank the outcomes: a stop first, then skipped work, held work, and
 * a refusal.
 */
#include "cli/RunCommand.h"

#include "app/DamagedRecords.h"
#include "app/RecorderChain.h"
#include "cli/CliEvents.h"
#include "cli/CliHelp.h"
#include "cli/JournalAccess.h"
#include "cli/ProgressLine.h"
#include "cli/RunHandOff.h"
#include "cli/RunLog.h"
#include "cli/StartupSettings.h"
#include "platform/plan/PlanPlatform.h"
#include "settings/InstanceLock.h"
#include "settings/SettingsStore.h"
#include "sync/RunSupport.h"

#include <cstring>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace orv::cli {

namespace {

// The feature's title in every message of this file. The empty string after the switch is only
// reached by a value outside the three enumerators.
const char* FeatureName(RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        return "Forgets folder";
    case RunFeature::Mirror:
        return "Mirror folder";
    case RunFeature::Twin:
        return "Twin folders";
    }
    return "";
}

// The settings keyword used in the "settings set KEY.enabled on" hint. For example, Twin gives
// "twins", so the hint reads "twins.enabled on".
const char* KeyOf(RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        return "forgets";
    case RunFeature::Mirror:
        return "mirror";
    case RunFeature::Twin:
        return "twins";
    }
    return "";
}

// Passes the engines' words on (unless quiet) and counts what they say about the run.
class WatchedEvents final : public AppEvents {
public:
    // Only reports pass through the quiet filter. Messages and feature endings are always
    // forwarded, which is how a quiet run still shows its stopping messages.
    WatchedEvents(AppEvents& inner, bool quiet) : inner_(inner), quiet_(quiet) {}
    void PostAppMessage(AppMessage message) override { inner_.PostAppMessage(message); }
    void FeatureRunEnded(ReportFeature feature) override { inner_.FeatureRunEnded(feature); }
    // Counts each report before deciding whether to print it, so the closing counts and the exit
    // status include reports that quiet mode hid. Notes add nothing.
    void Report(const orv::Report& report) override {
        {
            // The lock is scoped to the tally alone, so inner_.Report is never called while mutex_
            // is held.
            std::lock_guard lock(mutex_);
            switch (WeightOf(report.code)) {
            case ReportWeight::Held:
                ++held_;
                break;
            case ReportWeight::Skipped:
                ++skipped_;
                break;
            case ReportWeight::Failed:
                ++failed_;
                break;
            case ReportWeight::Note:
                break;
            }
        }
        if (!quiet_)
            inner_.Report(report);
    }
    std::size_t held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    std::size_t skipped() const {
        std::lock_guard lock(mutex_);
        return skipped_;
    }
    std::size_t failed() const {
        std::lock_guard lock(mutex_);
        return failed_;
    }

private:
    AppEvents& inner_;
    bool quiet_;
    // Mutable so that the const getters below can lock it.
    mutable std::mutex mutex_;
    std::size_t held_ = 0;
    std::size_t skipped_ = 0;
    std::size_t failed_ = 0;
};

} // namespace

// Maps an ending on its own terms. DeletionFailed counts as work skipped. StoppedByCaller,
// TickLimitReached and both declined endings fall through the default to kExitDeclined.
int ExitStatusOf(RunEnding ending) {
    switch (ending) {
    case RunEnding::Completed:
        return kExitOk;
    case RunEnding::StoppedByMessage:
        return kExitStopped;
    case RunEnding::DeletionFailed:
        return kExitSkipped; // a failure, not a refusal
    default:
        return kExitDeclined;
    }
}

// Same as the three-argument form with nothing skipped.
int ExitStatusOf(RunEnding ending, bool heldBack) {
    return ExitStatusOf(ending, heldBack, false);
}

// Only an ok or declined status can be overridden. A stopped or skipped status from the ending
// stands. For example, Completed with both held and skipped gives kExitSkipped,
// DeclinedVolumeMismatch with held gives kExitHeld, and StoppedByMessage with skipped stays
// kExitStopped.
int ExitStatusOf(RunEnding ending, bool heldBack, bool skipped) {
    const int status = ExitStatusOf(ending);
    if (status != kExitOk && status != kExitDeclined)
        return status;
    if (skipped)
        return kExitSkipped;
    if (heldBack)
        return kExitHeld;
    return status;
}

// The instance lock is held for the whole run, so that no other instance works on the same
// folders meanwhile. A plan changes nothing and takes no lock: it may run beside the daemon.
int RunFeatureNow(CliContext& context, RunFeature feature, RunVerbosity verbosity, bool dryRun,
                  RunCounts* countsOut, bool noWait) {
    const bool quiet = verbosity == RunVerbosity::Quiet;
    std::unique_ptr<FileLock> instanceLock;
    // A dry run skips this whole block, so instanceLock stays null.
    if (!dryRun) {
        auto lock = TakeInstanceLock(context.platform, InstanceKind::Run, getpid());
        // EWOULDBLOCK means a live instance holds the lock. Any other error is handled by the next
        // branch.
        if (!lock && lock.error() == EWOULDBLOCK) {
            const InstanceHolder holder = ReadInstanceHolder(context.platform);
            // Only a tray program or daemon holder, and only for Mirror or Twin, takes the run.
            // The command's status is then whatever HandOverRun returns.
            if (TakesHandOff(holder, feature))
                return HandOverRun(context, feature, verbosity, noWait, holder);
            // The advice depends on the holder: another CLI run, any other nonzero kind running on
            // its own timer, or a kind that converts to false, which gets a plain "try again".
            context.err << "orvanta-cli: another instance of Orvanta is running over the same "
                           "settings ("
                        << DescribeInstanceHolder(holder) << "), so this run did not start; "
                        << (holder.kind == InstanceKind::Run
                                ? std::string("it is a run of its own: try again once it has "
                                              "ended\n")
                            : holder.kind
                                ? std::string("it runs the ") + FeatureName(feature) +
                                      " on its own timer (end it first to run from here)\n"
                                : std::string("try again in a moment\n"));
            return kExitLocked;
        }
        // Without the lock another run could work on the same folders at the same time.
        if (!lock) {
            // A lock that fails for a reason other than contention ends the command with
            // kExitStopped, not kExitLocked.
            context.err << "orvanta-cli: the instance lock "
                        << InstanceLockPath(context.platform).string() << " could not be taken ("
                        << std::strerror(lock.error()) << "), so this run did not start\n";
            return kExitStopped;
        }
        // Kept until the function returns, covering the whole run and its journal entries.
        instanceLock = std::move(*lock);
    }

    CliEvents cliEvents(context.err);
    // Declared before the recorders, which take it as their downstream sink. In a real run,
    // reports go recorders, then watched, then cliEvents.
    WatchedEvents watched(cliEvents, quiet);
    // A plan runs over a platform that keeps every change from the disk, and leaves no trace:
    // no log line, no record of a last run, no additions-only record.
    ReportLog log(context.platform, LogFolderOf(context));
    // Before the recorders, which write into it until they go.
    std::unique_ptr<ActionJournal> actionJournal;
    if (!dryRun)
        actionJournal = OpenJournal(context, &log, "orvanta-cli");
    // MessageLogLine supplies the log's wording for each stopping message.
    RecorderChain recorders(context.platform, watched, Runner::Command, &log, MessageLogLine);
    if (actionJournal)
        recorders.journal().SetActionJournal(actionJournal.get());
    PlanPlatform planPlatform(context.platform);
    // A dry run routes all file work through planPlatform and bypasses the recorders, so nothing
    // is logged or journalled.
    Platform& platform = dryRun ? static_cast<Platform&>(planPlatform) : context.platform;
    AppEvents& events = dryRun ? static_cast<AppEvents&>(watched) : recorders.events();
    // Outlives the state, whose job records await their workers when they go.
    RunActs acts(dryRun);
    AppState state(platform, events);
    // A raw pointer. acts is declared before state, so it outlives the state.
    state.acts = &acts;
    // A plan prints each act as the run decides it; --verbose prints a real run's acts as done.
    // A real run's acts go into the journal of actions as they are done.
    const bool printActs = dryRun || verbosity == RunVerbosity::Verbose;
    // Captures context and recorders by reference. It is cleared with OnAct(nullptr) once the run
    // is over, so no act reaches it after the counts are taken.
    acts.OnAct([&context, &recorders, printActs, dryRun](const Act& act) {
        if (printActs)
            context.out << DescribeAct(act) << "\n";
        if (!dryRun)
            recorders.journal().JournalAct(act);
    });
    SettingsStore store(platform);
    // Unreadable settings give kExitUsage. Settings never set up give kExitDeclined with first-run
    // advice.
    if (RefuseUnreadableSettings(context, store, "orvanta-cli"))
        return kExitUsage;
    if (!LoadStartupSettings(store, state)) {
        context.err << "orvanta-cli: " << FirstRunAdvice() << "\n";
        return kExitDeclined;
    }
    // RunStarted is written only when the feature is on. This pairs with the RunEnded call below,
    // which is skipped for DeclinedFeatureOff.
    if (!dryRun && FeatureIsOn(state, feature))
        recorders.journal().RunStarted(ReportFeatureOf(feature));

    // A damaged record of ours the run meets is kept aside and told of; a plan moves nothing.
    std::optional<RecordDamageWatch> damageWatch;
    // Left empty in a dry run, which makes tellDamagedRecords do nothing.
    if (!dryRun)
        damageWatch.emplace();
    // Called on every tick and once more after the run, so damage met in the last tick is still
    // reported.
    const auto tellDamagedRecords = [&] {
        if (damageWatch)
            ReportDamagedRecords(*damageWatch, events, ReportFeatureOf(feature));
    };

    RunOptions options;
    options.tickPeriod = context.runTick;
    // Whether a progress line is on screen, so it can be erased with "\r\033[K" before other
    // output.
    bool lineShown = false;
    std::uint64_t lastShown = 0;
    std::string lastTitle;
    // Returning false asks RunToCompletion to stop. This is how a stop request reaches the run.
    options.onTick = [&](AppState& s, std::uint64_t tick) {
        tellDamagedRecords();
        if (context.control.StopRequested())
            return false;
        // Each new title gets a line of its own. A progress line already drawn is erased first,
        // then lineShown is cleared because nothing is left on that line.
        if (verbosity == RunVerbosity::Verbose && feature != RunFeature::Forgets) {
            const std::string title = ProgressTitle(s, feature);
            if (!title.empty() && title != lastTitle) {
                if (lineShown)
                    context.err << "\r\033[K";
                context.err << "orvanta-cli: working on " << title << "\n" << std::flush;
                lastTitle = title;
                lineShown = false;
            }
        }
        // Redraws at most every 10 ticks. Starting from lastShown 0, ticks 1 to 9 draw nothing and
        // tick 10 draws. An empty text erases a drawn line once and then stays silent.
        if (!quiet && context.progressTerminal && tick - lastShown >= 10) {
            lastShown = tick;
            const std::string text = ProgressText(s, feature);
            if (!text.empty() || lineShown) {
                // The text is cut to 160 columns so the carriage return can overwrite it on one
                // line.
                context.err << "\r" << FitToWidth(text, 160) << "\033[K" << std::flush;
                lineShown = !text.empty();
            }
        }
        return true;
    };
    const RunOutcome outcome = RunToCompletion(state, feature, options);
    tellDamagedRecords();
    // The progress line is erased before the ending's messages so they start at the left margin.
    if (lineShown)
        context.err << "\r\033[K" << std::flush;

    switch (outcome.ending) {
    case RunEnding::Completed:
        // A completed run, like TickLimitReached below, prints no ending message here. Its summary
        // follows.
        break;
    case RunEnding::StoppedByMessage:
        // The message itself went to stderr as it was posted.
        context.err << "orvanta-cli: the " << FeatureName(feature) << " run stopped\n";
        break;
    case RunEnding::DeclinedFeatureOff:
        context.err << "orvanta-cli: the " << FeatureName(feature)
                    << " is off (orvanta-cli settings set " << KeyOf(feature)
                    << ".enabled on turns it on)\n";
        break;
    case RunEnding::DeclinedVolumeMismatch:
        context.err << "orvanta-cli: the drive of the " << FeatureName(feature)
                    << " does not carry the recorded volume name; nothing was done\n";
        break;
    case RunEnding::DeletionFailed:
        context.err << "orvanta-cli: a deletion failed after " << outcome.deletions
                    << " entries had left the Forgets folder\n";
        break;
    case RunEnding::StoppedByCaller:
        context.err << "orvanta-cli: the " << FeatureName(feature)
                    << " run was interrupted; its work was cancelled\n";
        break;
    case RunEnding::TickLimitReached:
        break;
    }
    // Drops the callback before the counts are read, so the counts stay final.
    acts.OnAct(nullptr);
    RunCounts counts = acts.counts();
    // The act counts come from acts, but holds, skips and failures come from the reports
    // WatchedEvents tallied.
    counts.holds = watched.held();
    counts.skipped = watched.skipped();
    counts.failed = watched.failed();
    if (countsOut)
        *countsOut = counts;
    // A summary is printed only for runs that went to their end, including one cut short by a
    // failed deletion.
    const bool ended =
        outcome.ending == RunEnding::Completed || outcome.ending == RunEnding::DeletionFailed;
    if (ended && !quiet)
        context.out << FeatureName(feature)
                    << (dryRun ? ": dry run, nothing was changed; the run would end with "
                               : ": the run ended; ")
                    << DescribeCounts(ReportFeatureOf(feature), counts, state.forgets.deleteDirect)
                    << "\n";
    if (watched.failed() > 0)
        context.err << "orvanta-cli: the " << FeatureName(feature)
                    << " run ended with failures (each named above)\n";
    // A skip warning replaces the held warning, in the same order the exit status ranks them.
    if (watched.skipped() > 0)
        context.err << "orvanta-cli: work was skipped (each named above): the run is not "
                       "complete\n";
    else if (watched.held() > 0)
        context.err << "orvanta-cli: something was held back (named above): deletions or "
                       "removals wait for confirm or restore (new and changed files were still "
                       "copied), or only new entries were copied where the history or shadow "
                       "folder could not be used\n";
    // Failures count as skipped for the status. For example, a completed run with one failure
    // exits kExitSkipped.
    const int status = ExitStatusOf(outcome.ending, watched.held() > 0,
                                    watched.skipped() > 0 || watched.failed() > 0);
    // Skipped for a feature that is off, for which no RunStarted was written.
    if (!dryRun && outcome.ending != RunEnding::DeclinedFeatureOff)
        recorders.journal().RunEnded(
            ReportFeatureOf(feature), RunResultOf(outcome.ending, status, counts.failed), counts,
            state.forgets.deleteDirect, "status " + std::to_string(status));
    return status;
}

} // namespace orv::cli
