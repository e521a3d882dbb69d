#pragma once

// The Twin folders' stored values (section "Sync") and their run state, and what one of their
// steps works on.

#include "filesvc/WorkerJob.h"
#include "sync/CopyEngine.h"
#include "sync/FeatureEnv.h"
#include "twins/ListFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace orv {

// One side of a pair record after its name: "folder;volume name".
struct TwinSide {
    std::string folderText;
    std::string volumeName;

    friend bool operator==(const TwinSide&, const TwinSide&) = default;
};

// One registered pair, stored as "name;folder;volume name" under "データ1%02d" (elder) and
// "データ2%02d" (younger). The two records name the pair each; a run stops with message 1128
// when they disagree.
struct TwinPairRecord {
    std::string name; // as the elder record gives it
    TwinSide elder;
    std::string youngerName;
    TwinSide younger;

    friend bool operator==(const TwinPairRecord&, const TwinPairRecord&) = default;
};

// "name;folder;volume name" and back. A record without ";" is all name.
std::string FormatPairRecord(const std::string& name, const TwinSide& side);
void ParsePairRecord(std::string record, std::string& name, TwinSide& side);

// The steps of one Twin run. The by-hand value is the one stored in the run state word.
enum class TwinRunState : std::uint32_t {
    Idle = 0,
    NextPair = 2,
    Sync = 4,
    CopyStart = 8,
    Copy = 16,
    Finishing = 32,
    ByHandOnly = 0xF000,
};

// The two folders of a pair by identity.
struct TwinFolderIds {
    FolderId elder;
    FolderId younger;
};

// What the sync run of a pair leaves to its copy run. Filled by the sync worker; read by the
// copy worker, which starts only after it ended.
//  - Deletions it could not carry over (the move into history or the deletion failed). The
//    copy run must not undo them by copying the survivors back: it leaves them where they are
//    and writes their old list records again, so that the next run tries once more.
//  - Entries the user had restored from a hold. A copy run that only adds (a new hold arose)
//    leaves the deletions its list tells of alone, but must still bring these back.
struct CopyRunNotes {
    std::unordered_set<std::string> keepAway; // survivors and the folders holding them, walked
    std::vector<ListRecord> records;          // the old records, in list order, walked paths
    std::vector<std::string> restored;        // walked paths, on the side that lost them
};

struct TwinSettings {
    bool enabled = false;              // 使用
    std::uint32_t intervalHours = 6;   // 処理間隔 (0: by hand only)
    bool historyOn = false;            // 弟設定
    std::uint32_t keepCount = 10;      // 保持回数
    std::string folder;                // フォルダ (history folder)
    std::string volumeName;            // ボリューム名
    std::string historyPrefix = "弟";  // 名前
    std::vector<TwinPairRecord> pairs; // リスト数, データ1… and データ2…

    // Run state.
    std::uint32_t periodTicks = 0; // hours × 36000 + 1
    std::uint32_t tickCounter = 0;
    TwinRunState runState = TwinRunState::Idle;
    std::string runStamp;
    std::int32_t runUtcOffset = 0;
    std::string runId;                    // the run's record (RunLedger.h); empty between runs
    bool runSwept = false;                // a job of the run swept what killed runs left
    std::vector<TwinPairRecord> runPairs; // the list as the run took it
    std::size_t nextPair = 0;             // index into runPairs
    std::string pairName;
    Path elderFolder;
    Path youngerFolder;
    Path recordedElder;
    Path recordedYounger;
    Path historyPath;
    bool additionsOnly = false; // the pair's history is on but unavailable
    Path listFilePath;
    // The pair's folders by identity when its checks saw them, so that its copy run never
    // fills a folder that took their place since.
    std::optional<TwinFolderIds> folderIds;
    // What the pair's sync run could not carry over, for its copy run.
    std::shared_ptr<CopyRunNotes> copyRunNotes;
};

// One Twin step's reach: the environment, its settings, its job record and the queue of its
// worker's reports.
struct TwinStep : FeatureEnv {
    TwinSettings& twin;
    WorkerJob& twinJob;
    ReportQueue& twinReports;
};

} // namespace orv
