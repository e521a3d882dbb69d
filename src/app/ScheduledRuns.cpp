#include "app/ScheduledRuns.h"

#include <string>

namespace orv {

namespace {

constexpr std::int64_t kTicksPerSecond = 10;

// Ticks left before a counter that counts up to `interval` acts; 0 when it acts on the next
// tick (the counters of a feature armed to run at once may sit past their interval).
std::int64_t TicksLeft(std::uint32_t counter, std::uint32_t interval) {
    return counter >= interval ? 0 : static_cast<std::int64_t>(interval - counter);
}

} // namespace

std::vector<NextRun> ScheduledRuns(const AppState& state, std::int64_t nowS, std::string_view by) {
    std::vector<NextRun> out;
    if (!state.timerRunning)
        return out;
    const auto add = [&](ReportFeature feature, std::int64_t ticksLeft, std::int64_t every) {
        out.push_back(NextRun{.feature = feature,
                              .dueS = nowS + ticksLeft / kTicksPerSecond,
                              .everyS = every / kTicksPerSecond,
                              .by = std::string(by)});
    };
    const ForgetsSettings& f = state.forgets;
    if (f.enabled)
        add(ReportFeature::Forgets, TicksLeft(f.tickCounter, f.intervalTicks), f.intervalTicks);
    const MirrorSettings& m = state.mirror;
    if (m.enabled) {
        // A run that works now is due now; the next one counts from its end.
        const bool working = m.runState != MirrorRunState::Idle;
        add(ReportFeature::Mirror, working ? 0 : TicksLeft(m.tickCounter, m.intervalTicks), 0);
    }
    const TwinSettings& t = state.twin;
    if (t.enabled && t.runState != TwinRunState::ByHandOnly) {
        const bool working = t.runState != TwinRunState::Idle;
        add(ReportFeature::Twin, working ? 0 : TicksLeft(t.tickCounter, t.periodTicks), 0);
    }
    return out;
}

} // namespace orv
