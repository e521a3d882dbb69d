#pragma once

// Everything the tray window owns for the engines: the four setting groups with their run
// state, the busy and animation words, the timer state, the three job records and the sinks
// through which the engines speak to the user interface. Plain data; the Qt tray window and
// orvanta-cli each hold one and drive it through the scheduler, which hands each feature step
// only its own part (see StepBindings.h).

#include "filesvc/WorkerJob.h"
#include "forgets/ForgetsSettings.h"
#include "mirror/MirrorSettings.h"
#include "platform/Platform.h"
#include "sync/FeatureEnv.h"
#include "twins/TwinSettings.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv {

// Stored values of section "Setting".
struct GeneralSettings {
    bool startupLink = false;      // スタートアップ
    bool animation = true;         // アニメーション
    bool volumeCheck = false;      // ボリューム
    std::uint32_t doubleClick = 0; // ダブルクリック
    std::uint32_t registry = 0;    // Registry: 0 until the settings were first saved
    std::string executeFile;       // Execute File
    // 削除確認: the share of a run's entries whose deletion holds the run for the user's
    // word; 0 turns the guard off, else 10 to 100.
    std::uint32_t deletionGuardPercent = 50;
    // 言語: the tray program's language; 0 follows the desktop, 1 Japanese, 2 English.
    std::uint32_t language = 0;
};

// Where the look for answers given elsewhere stands (app/AnswerWatch.h).
struct AnswerWatchState {
    std::uint32_t ticks = 0;
    std::optional<std::string> mark; // the decision files as last looked at; none before
};

struct AppState {
    explicit AppState(Platform& p, AppEvents& e) : platform(p), events(e) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Platform& platform;
    AppEvents& events;
    ProgressDialogLink* progress = nullptr; // set while a progress dialog is open
    // Told every act of the runs (orvanta-cli's counts and plans); in plan mode the runs only
    // tell. None in the tray program.
    RunActs* acts = nullptr;

    ForgetsSettings forgets;
    MirrorSettings mirror;
    TwinSettings twin;
    GeneralSettings general;

    std::uint32_t busyWord = 0;
    std::uint32_t animationWord = 0;
    int animationFrame = 0; // 0 idle icon, 1..8 frames
    bool timerRunning = false;
    AnswerWatchState answerWatch;

    // Reports of the Mirror and Twin workers, waiting for their step.
    ReportQueue mirrorReports;
    ReportQueue twinReports;

    // Declared last so that they are destroyed first: their destructors await running workers,
    // which may still read the settings above.
    WorkerJob forgetsJob;
    WorkerJob mirrorJob;
    WorkerJob twinJob;
};

} // namespace orv
