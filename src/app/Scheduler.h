#pragma once

// The scheduler: arming turns the stored settings into tick counts, thresholds and starting
// counters; every 100 ms tick runs the Forgets, Mirror and Twin steps in this order and then
// advances the tray icon's animation. The owner of the state (the tray window or orvanta-cli)
// runs a 100 ms timer while `state.timerRunning` is true and calls `OnTimerTick` from it.

#include "app/AppState.h"
#include "forgets/ForgetsEngine.h"

#include <cstdint>

namespace orv {

// Tray icon numbers: the idle icon and the first of the eight animation frames.
inline constexpr int kIconIdle = 147;
inline constexpr int kIconFirstFrame = 134;

// Ticks of 100 ms.
inline constexpr std::uint32_t kTicksPerHour = 36000;

// Interval ticks of a Forgets "処理間隔" choice; an unknown choice acts as one minute.
std::uint32_t ForgetsIntervalTicks(std::uint32_t choice);
// Retention span in 100-ns units for a count of days (`periodInDays` 1) or of 30-day months;
// 0 when the count gives no usable span (0 or less, taken as a signed number). Saturates.
std::uint64_t ForgetsRetentionSpan(std::uint32_t period, std::uint32_t periodInDays);

// Per-feature arming, as ArmScheduler does it for each feature that is on.
void ArmForgets(AppState& state);
void ArmMirror(AppState& state, bool runNow);
void ArmTwin(AppState& state, bool runNow);

// Arms every feature that is on and marks the timer running.
void ArmScheduler(AppState& state, bool mirrorNow, bool twinNow);

// Stops the timer, cancelling and awaiting the Forgets and Mirror jobs; nothing when stopped.
void StopScheduler(AppState& state);

// Cancels the Forgets and Mirror jobs and waits until neither is busy. A Twin worker runs on.
void StopAllJobs(AppState& state);

// At exit: stops the scheduler's jobs and cancels and awaits the Twin job as well, so that no
// worker outlives the state it reads.
void StopAllJobsAtExit(AppState& state);

struct TickResult {
    bool stopped = false; // a step returned 0: the owner stops its timer
    int icon = 0;         // icon to show now, or 0 when the icon stays as it is
};

// One 100 ms tick. Does no feature work while the timer is not running.
TickResult OnTimerTick(AppState& state);

// One step of the animation: the icon to show, or 0 when it stays as it is. With the
// "アニメーション" setting off the icon never leaves (and goes back to) the idle icon.
int AnimateTrayIcon(AppState& state);

} // namespace orv
