/*
 * Hands a Mirror or Twin run to a tray program or daemon that holds the instance lock, then
 * follows it to its end. HandOverRun first refuses what a local run would refuse, using the same
 * words and codes. It then notes the feature's last run record, waits out the current second and
 * writes a run request. While the request record stays, the holder has not taken it. After that,
 * the run records are polled every kPoll until a record started at or after the request appears,
 * and its result becomes the exit status through ExitStatusOfResult. At each wait, a stop request
 * or the holder's exit ends the command.
 */
#include "cli/RunHandOff.h"

#include "cli/CliEvents.h"
#include "cli/CliHelp.h"
#include "cli/RunLog.h"
#include "cli/StartupSettings.h"
#include "records/RunRecords.h"
#include "records/RunRequestRecord.h"
#include "settings/SettingsStore.h"

#include <optional>
#include <system_error>

#include <unistd.h>

namespace orv::cli {

namespace {

// The interval for every wait in this file.
constexpr std::chrono::milliseconds kPoll{100};

// Only Mirror and Twin come here, because TakesHandOff excludes Forgets. Any other value reads as
// Twin.
const char* FeatureTitle(RunFeature feature) {
    return feature == RunFeature::Mirror ? "Mirror folder" : "Twin folders";
}

} // namespace

// A holder that is itself a CLI run never takes the run, so RunFeatureNow reports it as locked.
bool TakesHandOff(const InstanceHolder& holder, RunFeature feature) {
    return feature != RunFeature::Forgets &&
           (holder.kind == InstanceKind::Tray || holder.kind == InstanceKind::Daemon);
}

// Failures and Skipped both give kExitSkipped, as a local run's ExitStatusOf would. A value
// outside the enumerators also falls back to kExitSkipped.
int ExitStatusOfResult(RunResult result) {
    switch (result) {
    case RunResult::Completed:
        return kExitOk;
    case RunResult::Failures:
    case RunResult::Skipped:
        return kExitSkipped;
    case RunResult::Held:
        return kExitHeld;
    case RunResult::Stopped:
    case RunResult::Interrupted:
        return kExitStopped;
    case RunResult::Declined:
        return kExitDeclined;
    }
    return kExitSkipped;
}

int HandOverRun(CliContext& context, RunFeature feature, RunVerbosity verbosity, bool noWait,
                const InstanceHolder& holder) {
    Platform& platform = context.platform;
    const bool quiet = verbosity == RunVerbosity::Quiet;
    const ReportFeature which = ReportFeatureOf(feature);
    const std::string who = DescribeInstanceHolder(holder);

    // What a run of our own would refuse is refused here too, in its words.
    SettingsStore store(platform);
    if (RefuseUnreadableSettings(context, store, "orvanta-cli"))
        return kExitUsage;
    CliEvents events(context.err);
    AppState state(platform, events);
    if (!LoadStartupSettings(store, state)) {
        context.err << "orvanta-cli: " << FirstRunAdvice() << "\n";
        return kExitDeclined;
    }
    if (!FeatureIsOn(state, feature)) {
        context.err << "orvanta-cli: the " << FeatureTitle(feature)
                    << " is off (orvanta-cli settings set "
                    << (feature == RunFeature::Mirror ? "mirror" : "twins")
                    << ".enabled on turns it on)\n";
        return kExitDeclined;
    }

    // The run's end is its record of the last run, which the instance writes as it ends: that
    // of a run started since the request.
    const Path records = RunRecordFile(LogFolderOf(context));
    // The feature's last record before the request. It stays empty if the file cannot be loaded or
    // holds no run of this feature.
    std::optional<LastRun> before;
    if (auto loaded = LoadRunRecords(platform, records))
        if (const LastRun* last = loaded->LastOf(which))
            before = *last;
    // A run that started this very second could not be told from the one asked for: the
    // request waits for the next second.
    while (before && before->startedS >= platform.NowNs() / 1'000'000'000)
        context.control.Wait(kPoll);
    // The request's second is taken after the wait above, so an earlier record cannot match it.
    // For example, if the last start was at 1000 and it is now 1000.4 s, the loop waits until
    // 1001, askedS is 1001, and the old record (1000 < 1001) no longer counts.
    const std::int64_t askedS = platform.NowNs() / 1'000'000'000;
    // A request that cannot be written ends the command with kExitLocked, because the holder still
    // blocks a local run.
    if (ErrorCode error = WriteRunRequest(platform, which, getpid()); error != 0) {
        context.err << "orvanta-cli: " << who << " holds the instance lock, and the run could not "
                    << "be handed to it (" << std::system_category().message(error) << ")\n";
        return kExitLocked;
    }
    if (!quiet)
        context.err << "orvanta-cli: " << who << " runs the " << FeatureTitle(feature)
                    << " for this command; waiting for it to start the run\n";
    // The holder removing the request record is taken as the run being accepted. Each early exit
    // removes the request itself so it is not taken later.
    while (RunRequested(platform, which)) {
        if (context.control.StopRequested()) {
            RemoveRunRequest(platform, which);
            context.err << "orvanta-cli: stopped; the run was not handed over\n";
            return kExitStopped;
        }
        if (!IsAnotherInstanceRunning(platform)) {
            RemoveRunRequest(platform, which);
            context.err << "orvanta-cli: " << who
                        << " ended before it took the run; run the command again\n";
            return kExitLocked;
        }
        context.control.Wait(kPoll);
    }
    // Returns kExitOk as soon as the run is taken, whatever the run's own result.
    if (noWait) {
        if (!quiet)
            context.out << FeatureTitle(feature) << ": the run was handed to " << who
                        << ", which runs it now\n";
        return kExitOk;
    }

    // -1 means no elapsed-time line has been drawn yet.
    std::int64_t shownS = -1;
    for (;;) {
        // The file is reloaded on every poll. A failed load just waits for the next poll.
        if (auto loaded = LoadRunRecords(platform, records))
            if (const LastRun* last = loaded->LastOf(which); last && last->startedS >= askedS) {
                if (shownS >= 0 && context.progressTerminal)
                    context.err << "\r\033[K" << std::flush;
                if (!quiet)
                    context.out << FeatureTitle(feature) << ": the run ended (" << who << "); "
                                << last->CountsText() << "\n";
                // A status other than ok names the result and points to the holder's log, where
                // its reports went.
                const int status = ExitStatusOfResult(last->result);
                if (status != kExitOk)
                    context.err << "orvanta-cli: the run " << RunResultText(last->result) << "; "
                                << who << " logged its reports (orvanta-cli log)\n";
                return status;
            }
        // Following stops, but the run goes on in the holder. The leading "\n" moves past the
        // elapsed-time line.
        if (context.control.StopRequested()) {
            context.err << "\norvanta-cli: stopped following the run; it goes on in " << who
                        << "\n";
            return kExitStopped;
        }
        if (!IsAnotherInstanceRunning(platform)) {
            context.err << "\norvanta-cli: " << who << " ended before the run did\n";
            return kExitStopped;
        }
        // The elapsed-time line is redrawn once per second, for example "... (12 s)".
        const std::int64_t nowS = platform.NowNs() / 1'000'000'000;
        if (!quiet && context.progressTerminal && nowS != shownS) {
            shownS = nowS;
            context.err << "\r" << who << " runs the " << FeatureTitle(feature) << " ("
                        << nowS - askedS << " s)\033[K" << std::flush;
        }
        context.control.Wait(kPoll);
    }
}

} // namespace orv::cli
