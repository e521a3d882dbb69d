#include "cli/RunCommand.h"

#include "app/AdditionsOnlyRecord.h"
#include "app/InstanceLock.h"
#include "app/SettingsStore.h"
#include "cli/CliEvents.h"
#include "cli/CliHelp.h"
#include "cli/ProgressLine.h"
#include "cli/StartupSettings.h"

#include <cstring>

#include <unistd.h>

namespace orv::cli {

namespace {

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

const char* SectionOf(RunFeature feature) {
    switch (feature) {
    case RunFeature::Forgets:
        return "Forgets";
    case RunFeature::Mirror:
        return "Mirror";
    case RunFeature::Twin:
        return "Sync";
    }
    return "";
}

// Passes the engines' words on and notes whether a source or pair ran additions only.
class WatchedEvents final : public AppEvents {
public:
    explicit WatchedEvents(AppEvents& inner) : inner_(inner) {}
    void PostAppMessage(AppMessage message) override { inner_.PostAppMessage(message); }
    void FeatureRunEnded(ReportFeature feature) override { inner_.FeatureRunEnded(feature); }
    void Report(const orv::Report& report) override {
        if (report.code == ReportCode::SourceShadowUnavailable ||
            report.code == ReportCode::PairHistoryUnavailable)
            heldBack_ = true;
        inner_.Report(report);
    }
    bool heldBack() const { return heldBack_; }

private:
    AppEvents& inner_;
    bool heldBack_ = false;
};

} // namespace

int ExitStatusOf(RunEnding ending, bool heldBack) {
    const int status = ExitStatusOf(ending);
    if (heldBack && (status == kExitOk || status == kExitDeclined))
        return kExitHeld;
    return status;
}

int ExitStatusOf(RunEnding ending) {
    switch (ending) {
    case RunEnding::Completed:
        return kExitOk;
    case RunEnding::StoppedByMessage:
        return kExitStopped;
    default:
        return kExitDeclined;
    }
}

// Held for the whole run, so that no other instance works on the same folders meanwhile.
int RunFeatureNow(CliContext& context, RunFeature feature) {
    auto lock = TakeInstanceLock(context.platform, InstanceKind::Run, getpid());
    if (!lock && lock.error() == EWOULDBLOCK) {
        context.err << "orvanta-cli: another instance of Orvanta is running over the same "
                       "settings: "
                    << DescribeInstanceHolder(ReadInstanceHolder(context.platform))
                    << "; it does this work itself\n";
        return kExitLocked;
    }
    if (!lock)
        context.err << "orvanta-cli: warning: the instance lock "
                    << InstanceLockPath(context.platform).string() << " could not be taken ("
                    << std::strerror(lock.error()) << "); running without it\n";

    CliEvents cliEvents(context.err);
    AdditionsOnlyRecorder recorder(context.platform, cliEvents);
    WatchedEvents events(recorder);
    AppState state(context.platform, events);
    SettingsStore store(context.platform);
    if (!LoadStartupSettings(store, state)) {
        context.err << "orvanta-cli: " << FirstRunAdvice() << "\n";
        return kExitDeclined;
    }

    RunOptions options;
    options.tickPeriod = context.runTick;
    bool lineShown = false;
    std::uint64_t lastShown = 0;
    options.onTick = [&](AppState& s, std::uint64_t tick) {
        if (context.control.StopRequested())
            return false;
        if (context.progressTerminal && tick - lastShown >= 10) {
            lastShown = tick;
            const std::string text = ProgressText(s, feature);
            if (!text.empty() || lineShown) {
                context.err << "\r" << FitToWidth(text, 160) << "\033[K" << std::flush;
                lineShown = !text.empty();
            }
        }
        return true;
    };
    const RunOutcome outcome = RunToCompletion(state, feature, options);
    if (lineShown)
        context.err << "\r\033[K" << std::flush;

    switch (outcome.ending) {
    case RunEnding::Completed:
        if (feature == RunFeature::Forgets)
            context.out << "Forgets folder: " << outcome.deletions
                        << (state.forgets.deleteDirect ? " entries deleted"
                                                       : " entries sent to the trash")
                        << "\n";
        else
            context.out << FeatureName(feature) << ": the run ended\n";
        break;
    case RunEnding::StoppedByMessage:
        // The message itself went to stderr as it was posted.
        context.err << "orvanta-cli: the " << FeatureName(feature) << " run stopped\n";
        break;
    case RunEnding::DeclinedFeatureOff:
        context.err << "orvanta-cli: the " << FeatureName(feature)
                    << " is off (orvanta-cli settings set " << SectionOf(feature)
                    << " 使用 1 turns it on)\n";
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
    if (events.heldBack())
        context.err << "orvanta-cli: something was held back: only new entries were copied "
                       "where the history or shadow folder could not be used\n";
    return ExitStatusOf(outcome.ending, events.heldBack());
}

} // namespace orv::cli
