#pragma once

// Everything the tray window owns for the engines: the four setting groups with their run
// state, the busy and animation words, the timer state, the three job records and the sinks
// through which the engines speak to the user interface. Plain data; the Qt tray window and
// orvanta-cli each hold one and drive it through the scheduler.

#include "filesvc/WorkerJob.h"
#include "platform/Platform.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orv {

// Messages the feature steps post to the tray window before stopping the scheduler.
enum AppMessage : int {
    kMsgForgetsFolderMissing = 1126,
    kMsgMirrorFolderMissing = 1127,
    kMsgTwinListsInvalid = 1128,
};

// Busy and animation word bits.
inline constexpr std::uint32_t kBusyForgets = 0x01;
inline constexpr std::uint32_t kBusyMirror = 0x02;
inline constexpr std::uint32_t kBusyTwin = 0x04;

// Run states of the Mirror and Twin steps.
inline constexpr std::uint32_t kRunIdle = 0;
inline constexpr std::uint32_t kRunNext = 2;
inline constexpr std::uint32_t kRunSync = 4;
inline constexpr std::uint32_t kRunWaitJob = 8;    // Mirror: waiting for the job
inline constexpr std::uint32_t kRunCopyStart = 8;  // Twin: copy run start
inline constexpr std::uint32_t kRunFinishing = 16; // Mirror
inline constexpr std::uint32_t kRunCopy = 16;      // Twin: copy run
inline constexpr std::uint32_t kRunTwinFinishing = 32;
inline constexpr std::uint32_t kRunByHandOnly = 0xF000;

// Stored values of section "Forgets" and the Forgets run state.
struct ForgetsSettings {
    std::uint32_t enabled = 0;          // 使用
    std::uint32_t capacityPercent = 20; // 保持容量(%)
    std::uint32_t retentionPeriod = 14; // 保持期間
    std::uint32_t intervalChoice = 3;   // 処理間隔: 0 10 s, 1 1 min, 2 10 min, 3 1 h
    std::uint32_t periodInDays = 1;     // 日月設定: 1 days, 0 months of 30 days
    std::uint32_t retentionOn = 0;      // 期間設定
    std::uint32_t keepVisible = 0;      // 表示指定
    std::uint32_t desktopLink = 0;      // ディスクトップ
    std::uint32_t deleteDirect = 0;     // 削除指定
    std::uint32_t favouritesLink = 1;   // お気に入り
    std::string folder;                 // フォルダ
    std::string name = "忘却";          // 名前
    std::string volumeName;             // ボリューム名

    // Run state.
    std::uint32_t intervalTicks = 0;
    std::uint32_t tickCounter = 0;
    bool capacityKnown = false; // false: the drive size could not be read at arming
    std::uint64_t capacityThreshold = 0;
    std::uint64_t retentionSpan = 0; // 100-ns units
    std::int64_t nextAgeCheckNs = 0; // ns since 1970 UTC
    Path reportedFailure;            // entry whose failed deletion was last reported
};

// Stored values of section "Mirror" and the Mirror run state.
struct MirrorSettings {
    std::uint32_t enabled = 0;       // 使用
    std::uint32_t intervalHours = 6; // 処理間隔
    std::uint32_t shadowOn = 0;      // 影身設定
    std::uint32_t keepCount = 10;    // 保持回数
    std::string folder;              // フォルダ
    std::string copyName = "移身";   // 名前
    std::string shadowName = "影身"; // 名前2
    std::string shadowPrefix = "影"; // 名前3
    std::string name4 = "元身";      // 名前4
    std::string volumeName;          // ボリューム名
    std::uint32_t sourceCount = 0;   // リスト数
    std::string sources;             // "name;path|name;path|"

    // Run state.
    std::uint32_t intervalTicks = 0;
    std::uint32_t tickCounter = 0;
    std::uint32_t runState = kRunIdle;
    std::string runStamp;          // "%m%d-%H%M"
    std::int32_t runUtcOffset = 0; // one offset for every file of the run
    bool volumeDeclined = false;   // the last due step found another volume name
    std::string pendingSources;
    std::uint32_t remaining = 0;
};

// Stored values of section "Sync" and the Twin run state.
struct TwinSettings {
    std::uint32_t enabled = 0;        // 使用
    std::uint32_t intervalHours = 6;  // 処理間隔 (0: by hand only)
    std::uint32_t historyOn = 0;      // 弟設定
    std::uint32_t keepCount = 10;     // 保持回数
    std::string folder;               // フォルダ (history folder)
    std::string volumeName;           // ボリューム名
    std::string historyPrefix = "弟"; // 名前
    std::uint32_t pairCount = 0;      // リスト数
    std::string elderList;            // "name;folder;volume|..."
    std::string youngerList;

    // Run state.
    std::uint32_t periodTicks = 0; // hours × 36000 + 1
    std::uint32_t tickCounter = 0;
    std::uint32_t runState = kRunIdle;
    std::string runStamp;
    std::int32_t runUtcOffset = 0;
    std::string pendingElder;
    std::string pendingYounger;
    std::uint32_t remaining = 0;
    std::string pairName;
    Path elderFolder;
    Path youngerFolder;
    Path historyPath;
    Path listFilePath;
    // The pair's folders by identity when its checks saw them (0: unknown), so that its copy run
    // never fills a folder that took their place since.
    std::uint64_t elderDevice = 0;
    std::uint64_t elderInode = 0;
    std::uint64_t youngerDevice = 0;
    std::uint64_t youngerInode = 0;
};

// Stored values of section "Setting".
struct GeneralSettings {
    std::uint32_t startupLink = 0; // スタートアップ
    std::uint32_t animation = 1;   // アニメーション
    std::uint32_t volumeCheck = 0; // ボリューム
    std::uint32_t doubleClick = 0; // ダブルクリック
    std::uint32_t registry = 0;    // Registry: 0 until the settings were first saved
    std::string executeFile;       // Execute File
};

// Where the engines' words for the user go: the posted messages 1126 to 1128 and reports of
// failures the user should know of (a notification in the tray, stderr in orvanta-cli).
class AppEvents {
public:
    virtual ~AppEvents() = default;
    virtual void PostAppMessage(AppMessage message) = 0;
    virtual void Report(const std::string& text) = 0;
};

// Reports a worker makes while it runs. The worker only queues them; the feature step hands
// them to `AppEvents` on the timer thread, so that AppEvents is never called from a worker.
class ReportQueue {
public:
    void Push(std::string text) {
        std::lock_guard guard(lock_);
        texts_.push_back(std::move(text));
    }
    std::vector<std::string> Take() {
        std::lock_guard guard(lock_);
        return std::exchange(texts_, {});
    }

private:
    std::mutex lock_;
    std::vector<std::string> texts_;
};

// The progress dialog as the engines see it.
enum class ProgressMode : std::uint8_t { Mirror, Twin };
class ProgressDialogLink {
public:
    virtual ~ProgressDialogLink() = default;
    virtual ProgressMode Mode() const = 0;
    virtual void RequestClose() = 0;
};

struct AppState {
    explicit AppState(Platform& p, AppEvents& e) : platform(p), events(e) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Platform& platform;
    AppEvents& events;
    ProgressDialogLink* progress = nullptr; // set while a progress dialog is open

    ForgetsSettings forgets;
    MirrorSettings mirror;
    TwinSettings twin;
    GeneralSettings general;

    std::uint32_t busyWord = 0;
    std::uint32_t animationWord = 0;
    int animationFrame = 0; // 0 idle icon, 1..8 frames
    bool timerRunning = false;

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
