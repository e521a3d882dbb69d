#pragma once

// What a feature step may reach besides its own settings, run state and job: the platform,
// the sink for its words to the user, the progress dialog, the busy and animation words, the
// volume-name switch, and the folders the other features own. The application builds one for
// each tick; a step never reaches the other features' state.

#include "platform/Platform.h"
#include "res/Report.h"
#include "sync/RunCounts.h"

#include <cstdint>
#include <functional>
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

// Where the engines' words for the user go: the posted messages 1126 to 1128 and reports of
// failures the user should know of (a notification in the tray, stderr in orvanta-cli). A
// report is a code with its parameters; the user interface puts it into words.
class AppEvents {
public:
    virtual ~AppEvents() = default;
    virtual void PostAppMessage(AppMessage message) = 0;
    virtual void Report(const orv::Report& report) = 0;
    // A Mirror or Twin run has gone through all its sources or pairs (their reports are in).
    virtual void FeatureRunEnded(ReportFeature) {}
};

// Reports a worker makes while it runs. The worker only queues them; the feature step hands
// them to `AppEvents` on the timer thread, so that AppEvents is never called from a worker.
class ReportQueue {
public:
    void Push(Report report) {
        std::lock_guard guard(lock_);
        reports_.push_back(std::move(report));
    }
    std::vector<Report> Take() {
        std::lock_guard guard(lock_);
        return std::exchange(reports_, {});
    }

private:
    std::mutex lock_;
    std::vector<Report> reports_;
};

// The progress dialog as the engines see it.
enum class ProgressMode : std::uint8_t { Mirror, Twin };
class ProgressDialogLink {
public:
    virtual ~ProgressDialogLink() = default;
    virtual ProgressMode Mode() const = 0;
    virtual void RequestClose() = 0;
};

// A folder another feature of this user owns, as the steps must treat it.
struct OwnedFolder {
    Path folder;         // normalised, absolute
    ReportFeature owner; // the feature whose folder it is, for reports
};

// The folders the features own, as the application sees them when a step asks.
struct FolderGuards {
    // Folders every Mirror and Twin walk steps around, wherever they turn up: the Mirror folder
    // with its copy and shadow roots, the Twin history folder and the folder of the list files.
    std::vector<Path> fences;
    // Folders of features that are on and take entries away by themselves (the Mirror folder's
    // removal pass, the Forgets folder's deletions): no pair may lie inside one, and a Twin
    // walk steps around them.
    std::vector<OwnedFolder> removers;
};

struct FeatureEnv {
    Platform& platform;
    AppEvents& events;
    ProgressDialogLink* progress = nullptr; // the open progress dialog, if any
    std::uint32_t& busyWord;
    std::uint32_t& animationWord;
    bool volumeCheck = false; // check recorded volume names before acting on a folder
    std::function<FolderGuards()> guards;
    // The mass-deletion guard's share in per cent; 0: off.
    std::uint32_t deletionGuardPercent = 0;
    // Where the run tells what it does; in plan mode it only tells. None: nothing told.
    RunActs* acts = nullptr;

    FolderGuards Guards() const { return guards ? guards() : FolderGuards{}; }
    bool Planning() const { return acts && acts->planOnly(); }
};

} // namespace orv
