#pragma once

// The tray program's one door to the core: every read of the application state and every
// call of the scheduler, the settings store and the desktop upkeep made by the tray goes
// through here, so that a change in the core's shape is met in this file pair alone. Qt-free.

#include "app/AppState.h"
#include "app/RecorderChain.h"
#include "app/Scheduler.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <string>

namespace orv::ui {

// Double-click actions, as stored in "ダブルクリック".
inline constexpr std::uint32_t kActionNone = 0;
inline constexpr std::uint32_t kActionOpenForgets = 1;
inline constexpr std::uint32_t kActionRunMirror = 2;
inline constexpr std::uint32_t kActionRunTwins = 4;

struct FeatureFlags {
    bool forgets = false;
    bool mirror = false;
    bool twin = false;
};

// The stored double-click action made to fit the features that are on: an action that is 0
// or names a feature that is off becomes the first feature that is on (Forgets, Mirror,
// Twin), or 0 when none is. Any other value stays.
std::uint32_t FitDoubleClickAction(std::uint32_t action, FeatureFlags on);

class TrayCore {
public:
    TrayCore(Platform& platform, AppEvents& events);
    TrayCore(const TrayCore&) = delete;
    TrayCore& operator=(const TrayCore&) = delete;
    ~TrayCore();

    Platform& platform() { return platform_; }
    AppState& state() { return state_; }
    SettingsStore& store() { return store_; }

    // Loads the general section; true when settings have been saved before ("Registry" not 0),
    // and then the three feature sections too. False as well when the settings file cannot be
    // read: `SettingsProblem` then says why.
    bool LoadAtStart();
    const std::optional<SettingsReadProblem>& SettingsProblem() const { return settingsProblem_; }
    // The runs' start and result lines for the log, and their records beside it.
    RunJournal& journal() { return recorders_.journal(); }
    // The log every report and run goes to, with the run records beside it.
    void SetReportLog(ReportLog* log) { recorders_.SetLog(log); }
    // Loads the three feature sections (after the first-run sequence).
    void LoadFeatureSections();
    // Shortcut upkeep at start: the Forgets links by the stored choices (both off while the
    // Forgets folder is off) and the autostart entry.
    void RefreshShortcuts();
    // "Execute File" follows this program's path.
    void RecordExecutablePath();

    FeatureFlags Features() const;
    std::uint32_t DoubleClickAction() const { return state_.general.doubleClick; }
    void ChooseDoubleClickAction();
    std::uint32_t BusyWord() const { return state_.busyWord; }
    Path ForgetsFolder() const { return Path(state_.forgets.folder); }
    bool MirrorIdle() const { return state_.mirror.runState == MirrorRunState::Idle; }
    bool TwinIdleOrByHand() const {
        return state_.twin.runState == TwinRunState::Idle ||
               state_.twin.runState == TwinRunState::ByHandOnly;
    }

    // The job a run-now command watches.
    WorkerJob& JobOf(ProgressMode mode) {
        return mode == ProgressMode::Mirror ? state_.mirrorJob : state_.twinJob;
    }
    // Marks the feature's job as watched from the start of a run-now command.
    void WatchJob(ProgressMode mode);
    // After the progress dialog: a job that no longer runs is reset; a running one is left to
    // its step, still marked as watched.
    void EndWatch(ProgressMode mode);

    void Arm(bool mirrorNow, bool twinNow);
    void Stop();
    bool TimerRunning() const { return state_.timerRunning; }
    // One 100 ms tick; the icon to show (0: unchanged) and whether a step stopped the timer.
    TickResult Tick();
    // Exit and session end: every job cancelled and awaited, the Twin job included.
    void StopEverything();

private:
    Platform& platform_;
    RecorderChain recorders_; // before state_, which reports through it
    AppState state_;
    SettingsStore store_;
    std::optional<SettingsReadProblem> settingsProblem_;
};

} // namespace orv::ui
