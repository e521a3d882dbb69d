#pragma once

// The Mirror folder's stored values (section "Mirror") and its run state, and what one of its
// steps works on.

#include "filesvc/WorkerJob.h"
#include "sync/FeatureEnv.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// One registered source folder, stored as "name;path" under "フォルダ%d".
struct MirrorSource {
    std::string name; // the display name; empty: the path is shown
    std::string path;

    friend bool operator==(const MirrorSource&, const MirrorSource&) = default;
};

// The steps of one Mirror run, in order.
enum class MirrorRunState : std::uint8_t { Idle, NextSource, WaitJob, Finishing };

struct MirrorSettings {
    bool enabled = false;              // 使用
    std::uint32_t intervalHours = 6;   // 処理間隔
    bool shadowOn = false;             // 影身設定
    std::uint32_t keepCount = 10;      // 保持回数
    std::string folder;                // フォルダ
    std::string copyName = "移身";     // 名前
    std::string shadowName = "影身";   // 名前2
    std::string shadowPrefix = "影";   // 名前3
    std::string name4 = "元身";        // 名前4
    std::string volumeName;            // ボリューム名
    std::vector<MirrorSource> sources; // リスト数 and フォルダ0…

    // Run state.
    std::uint32_t intervalTicks = 0;
    std::uint32_t tickCounter = 0;
    MirrorRunState runState = MirrorRunState::Idle;
    std::string runStamp;                 // "%m%d-%H%M"
    std::int32_t runUtcOffset = 0;        // one offset for every file of the run
    std::string runId;                    // the run's record (RunLedger.h); empty between runs
    bool runSwept = false;                // a job of the run swept what killed runs left
    bool volumeDeclined = false;          // the last due step found another volume name
    std::vector<MirrorSource> runSources; // the list as the run took it
    std::size_t nextSource = 0;           // index into runSources
};

// One Mirror step's reach: the environment, its settings, its job record and the queue of
// its worker's reports.
struct MirrorStep : FeatureEnv {
    MirrorSettings& mirror;
    WorkerJob& mirrorJob;
    ReportQueue& mirrorReports;
};

} // namespace orv
