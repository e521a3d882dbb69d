#pragma once

// The Forgets folder's stored values (section "Forgets") and its run state, and what one of
// its steps works on.

#include "filesvc/WorkerJob.h"
#include "sync/FeatureEnv.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

struct ForgetsSettings {
    bool enabled = false;               // 使用
    std::uint32_t capacityPercent = 20; // 保持容量(%)
    std::uint32_t retentionPeriod = 14; // 保持期間
    std::uint32_t intervalChoice = 3;   // 処理間隔: 0 10 s, 1 1 min, 2 10 min, 3 1 h
    bool periodInDays = true;           // 日月設定: days, else months of 30 days
    bool retentionOn = false;           // 期間設定
    bool keepVisible = false;           // 表示指定
    bool desktopLink = false;           // ディスクトップ
    bool deleteDirect = false;          // 削除指定
    bool favouritesLink = true;         // お気に入り
    std::string folder;                 // フォルダ
    std::string name = "忘却";          // 名前
    std::string volumeName;             // ボリューム名

    // Run state.
    std::uint32_t intervalTicks = 0;
    std::uint32_t tickCounter = 0;
    // The capacity rule rests until a step has read the size of the drive the folder is on,
    // and reads it again whenever the folder turns up on another filesystem.
    bool capacityKnown = false;
    std::uint64_t capacityThreshold = 0;
    std::optional<std::uint64_t> capacityDevice; // the filesystem the threshold was read from
    std::uint64_t scanDevice = 0;                // the filesystem of the folder the scan measures
    bool scanReadsDriveSize = false;
    std::uint64_t retentionSpan = 0; // 100-ns units
    std::int64_t nextAgeCheckNs = 0; // ns since 1970 UTC
    Path reportedFailure;            // entry whose failed deletion was last reported
    // A plan's entries that would have left the folder: their bytes still count in its
    // measured size, so the capacity rule takes them off.
    std::uint64_t plannedFreedBytes = 0;
    // The folder the path named through its links when the feature was armed (or when a step
    // first found it): a link retargeted since then must not point the deletions at another
    // folder until the user has looked at the settings again.
    std::optional<Path> armedFolder;
    bool scanning = false; // a size scan runs on the job; each tick polls it
};

// One Forgets step's reach: the environment, its settings and its job record.
struct ForgetsStep : FeatureEnv {
    ForgetsSettings& forgets;
    WorkerJob& forgetsJob;
};

} // namespace orv
