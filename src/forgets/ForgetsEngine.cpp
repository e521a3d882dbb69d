#include "forgets/ForgetsEngine.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "forgets/ForgetsScan.h"
#include "forgets/ForgetsSelection.h"
#include "sync/RunSupport.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace orv {

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// What the size scan told once it ended: the folder's size, or nothing when it could not be
// measured in full.
std::optional<std::uint64_t> ScanResult(WorkerJob& job) {
    std::uint64_t bytes = 0;
    const std::uint32_t flags = GetJobState(job, &bytes);
    if ((flags & kJobCancel) != 0 || (flags & kJobFinished) == 0)
        return std::nullopt;
    return bytes;
}

struct Removal {
    bool done = false;
    ErrorCode error = 0; // 0 when the cause is not known
    Path trashedAs;      // the entry's place in the trash, for the journal and an undo
};

Removal RemoveEntry(Platform& platform, const Path& entry, bool direct) {
    if (direct) {
        // DeleteTree makes read-only entries writable on its way.
        return Removal{DeleteTree(platform, entry), 0, {}};
    }
    Path trashedAs;
    ErrorCode error = platform.MoveToTrash(entry, &trashedAs);
    if (error == EACCES || error == EPERM) {
        // Moving a folder to another parent rewrites its "..", which needs the folder's own
        // write bit; a trash that does not open it up itself gets it opened here.
        auto status = platform.Status(entry);
        if (status && status->IsFolder() && status->IsReadOnly() &&
            platform.SetOwnerWritable(entry) == 0)
            error = platform.MoveToTrash(entry, &trashedAs);
    }
    return Removal{error == 0, error, trashedAs};
}

void ReportFailure(const ForgetsStep& state, const Path& entry, bool direct, ErrorCode error) {
    state.events.Report(
        Report{.code = direct ? ReportCode::ForgetsDeleteFailed : ReportCode::ForgetsTrashFailed,
               .feature = ReportFeature::Forgets,
               .path = entry.native(),
               .error = error});
}

// The bytes below an entry a plan would take away, as the size scan counts them.
std::uint64_t EntryBytes(Platform& platform, const Path& entry) {
    auto status = platform.Status(entry);
    if (!status)
        return 0;
    if (!status->IsFolder())
        return status->size;
    WorkerJob measure;
    AddFolderSize(platform, entry, measure);
    std::uint64_t bytes = 0;
    GetJobState(measure, &bytes);
    return bytes;
}

ForgetsStepResult DeleteChosenEntry(const ForgetsStep& state, const Path& entry, ActReason reason) {
    ForgetsSettings& forgets = state.forgets;
    const bool direct = forgets.deleteDirect;
    const ActKind kind = direct ? ActKind::Remove : ActKind::Trash;
    const ActTap tell{state.acts, ReportFeature::Forgets, {}};
    Removal removal;
    if (state.Planning()) {
        // Told, not done; the next steps choose among the entries left.
        if (reason == ActReason::OverShare)
            forgets.plannedFreedBytes += EntryBytes(state.platform, entry);
        state.acts->MarkGone(entry);
        removal.done = true;
    } else {
        removal = RemoveEntry(state.platform, entry, direct);
    }
    if (removal.done)
        tell(kind, reason, entry, {}, removal.trashedAs);
    if (removal.done) {
        state.busyWord |= kBusyForgets;
        // Measure again two ticks later.
        forgets.tickCounter = forgets.intervalTicks - 1;
        forgets.reportedFailure.clear();
        return ForgetsStepResult::Deleted;
    }
    // Say it once per entry, and wait a whole interval rather than re-measuring the folder
    // every 200 ms only to fail on the same entry again.
    if (entry != forgets.reportedFailure) {
        ReportFailure(state, entry, direct, removal.error);
        forgets.reportedFailure = entry;
    }
    state.busyWord &= ~kBusyForgets;
    return ForgetsStepResult::DeletionFailed;
}

ForgetsStepResult EndWithoutDeleting(const ForgetsStep& state) {
    // Only our own bit: the Mirror and Twin runs keep theirs.
    state.busyWord &= ~kBusyForgets;
    return ForgetsStepResult::NothingDeleted;
}

// The root folder, the home folder and the folders that hold it are never a Forgets folder,
// whatever the settings file says: every entry the user keeps would, in time, be deleted. Both
// are compared as the folders their paths name through links, and by identity.
bool IsProtectedFolder(Platform& platform, const Path& folder) {
    if (folder == "/")
        return true;
    const std::string homeText = platform.GetSpecialFolder(SpecialFolder::Home).native();
    for (const auto& home :
         {NormalizePath(homeText), ResolveConfiguredFolder(platform, homeText)}) {
        if (home && (GetRootLength(home->native(), folder.native()) != 0 ||
                     SameFolder(platform, *home, folder)))
            return true;
    }
    return false;
}

ForgetsStepResult RefuseProtectedFolder(const ForgetsStep& state, const Path& folder) {
    ForgetsSettings& forgets = state.forgets;
    if (folder != forgets.reportedFailure) {
        state.events.Report(Report{.code = ReportCode::ForgetsFolderRefused,
                                   .feature = ReportFeature::Forgets,
                                   .path = folder.native()});
        forgets.reportedFailure = folder;
    }
    return EndWithoutDeleting(state);
}

ForgetsStepResult RefuseMovedFolder(const ForgetsStep& state, const Path& folder) {
    ForgetsSettings& forgets = state.forgets;
    if (folder != forgets.reportedFailure) {
        state.events.Report(Report{.code = ReportCode::ForgetsFolderMoved,
                                   .feature = ReportFeature::Forgets,
                                   .path = folder.native(),
                                   .detail = forgets.armedFolder->native()});
        forgets.reportedFailure = folder;
    }
    return EndWithoutDeleting(state);
}

ForgetsStepResult ReportFolderMissing(const ForgetsStep& state) {
    state.events.PostAppMessage(kMsgForgetsFolderMissing);
    return ForgetsStepResult::FolderMissing;
}

} // namespace

std::uint64_t ForgetsCapacityThreshold(std::uint32_t percent, std::uint64_t totalBytes) {
    const auto share = static_cast<std::int32_t>(percent);
    if (share <= 0)
        return 0;
    // share × total / 100 without overflowing the product; a share far above 100 % saturates.
    const std::uint64_t p = static_cast<std::uint64_t>(share);
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (totalBytes / 100 > (kMax - p) / p)
        return kMax;
    return totalBytes / 100 * p + totalBytes % 100 * p / 100;
}

std::int64_t RetentionCutoffNs(std::int64_t nowNs, std::uint64_t retentionSpan) {
    if (retentionSpan > static_cast<std::uint64_t>(kInt64Max) / 100)
        return kInt64Min;
    const std::int64_t spanNs = static_cast<std::int64_t>(retentionSpan) * 100;
    if (nowNs < kInt64Min + spanNs)
        return kInt64Min;
    return nowNs - spanNs;
}

ForgetsStepResult RunForgetsStep(const ForgetsStep& state) {
    ForgetsSettings& forgets = state.forgets;
    if (!forgets.enabled)
        return ForgetsStepResult::Off;
    const std::uint32_t taken = forgets.tickCounter++;
    if (taken < forgets.intervalTicks)
        return ForgetsStepResult::NotDue;
    forgets.tickCounter = 0;
    // Only a plan has entries it would have taken away already; a real round's acts are counted.
    const RunActs* plan = state.Planning() ? state.acts : nullptr;
    // A scan still running is only looked at; the checks below run again once it has ended.
    if (forgets.scanning && IsJobBusy(GetJobState(state.forgetsJob))) {
        forgets.tickCounter = forgets.intervalTicks;
        return ForgetsStepResult::Measuring;
    }
    const bool scanEnded = std::exchange(forgets.scanning, false);

    Platform& platform = state.platform;
    // The folder the path names through any links: a link to the home folder is the home
    // folder, and the walks below never follow a final link.
    const std::optional<Path> written = NormalizePath(forgets.folder);
    const std::optional<Path> folder = ResolveConfiguredFolder(platform, forgets.folder);
    if (!written || !folder)
        return ReportFolderMissing(state);
    if (IsProtectedFolder(platform, *written) || IsProtectedFolder(platform, *folder))
        return RefuseProtectedFolder(state, *written);
    if (!forgets.armedFolder)
        forgets.armedFolder = folder; // absent at arming: the drive arrived since
    else if (*forgets.armedFolder != *folder)
        return RefuseMovedFolder(state, *folder);
    if (state.volumeCheck && !CheckVolumeName(platform, forgets.volumeName, *folder))
        return ForgetsStepResult::VolumeMismatch;
    const auto status = platform.Status(*folder);
    if (!status && IsNotFound(status.error()))
        return ReportFolderMissing(state);
    const bool isFolder = status && status->IsFolder();

    // A share that gives no threshold turns the capacity rule off.
    if (isFolder && ForgetsCapacityThreshold(forgets.capacityPercent, 1000) != 0) {
        if (!scanEnded) {
            // The threshold comes from the drive the folder is on now: one mounted since the
            // arming, or in place of another, has its own size.
            const bool readSize = forgets.capacityDevice != status->device;
            if (StartForgetsScan(platform, state.forgetsJob, *folder, readSize)) {
                forgets.scanning = true;
                forgets.scanDevice = status->device;
                forgets.scanReadsDriveSize = readSize;
                forgets.tickCounter = forgets.intervalTicks; // look again on the next tick
                return ForgetsStepResult::Measuring;
            }
        }
        const auto size = scanEnded ? ScanResult(state.forgetsJob) : std::nullopt;
        if (scanEnded && forgets.scanReadsDriveSize && size) {
            // An unreadable or zero size keeps the rule resting; the next step reads again.
            const std::uint64_t total = GetJobTotal(state.forgetsJob);
            forgets.capacityThreshold = ForgetsCapacityThreshold(forgets.capacityPercent, total);
            forgets.capacityKnown = total != 0 && forgets.capacityThreshold != 0;
            forgets.capacityDevice =
                forgets.capacityKnown ? std::optional(forgets.scanDevice) : std::nullopt;
        }
        Path oldest;
        const std::uint64_t planned = state.Planning() ? forgets.plannedFreedBytes : 0;
        if (forgets.capacityKnown && forgets.capacityDevice == status->device && size &&
            *size - std::min(*size, planned) >= forgets.capacityThreshold &&
            FindOldestEntry(platform, *folder, oldest, plan) && !oldest.empty())
            return DeleteChosenEntry(state, oldest, ActReason::OverShare);
    }

    if (!forgets.retentionOn || forgets.retentionSpan == 0)
        return EndWithoutDeleting(state);
    const std::int64_t now = platform.NowNs();
    if (now <= forgets.nextAgeCheckNs)
        return EndWithoutDeleting(state);
    forgets.nextAgeCheckNs = now;
    Path expired;
    if (isFolder && FindExpiredEntry(platform, *folder,
                                     RetentionCutoffNs(now, forgets.retentionSpan), expired, plan))
        return DeleteChosenEntry(state, expired, ActReason::Expired);
    forgets.nextAgeCheckNs =
        now > kInt64Max - kRetentionRestNs ? kInt64Max : now + kRetentionRestNs;
    return EndWithoutDeleting(state);
}

int ForgetsTimerStep(const ForgetsStep& state) {
    return RunForgetsStep(state) == ForgetsStepResult::FolderMissing ? 0 : 1;
}

} // namespace orv
