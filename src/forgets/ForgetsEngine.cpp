#include "forgets/ForgetsEngine.h"

#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "filesvc/Transfer.h"
#include "forgets/ForgetsScan.h"
#include "forgets/ForgetsSelection.h"

#include <cerrno>
#include <limits>
#include <optional>
#include <string>

namespace orv {

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// The folder's size, or nothing when it could not be measured in full.
std::optional<std::uint64_t> MeasureFolder(const ForgetsStep& state, const Path& folder) {
    WorkerJob& job = state.forgetsJob;
    if (!StartForgetsScan(state.platform, job, folder))
        return std::nullopt;
    AwaitJob(job);
    std::uint64_t bytes = 0;
    if ((GetJobState(job, &bytes) & kJobCancel) != 0)
        return std::nullopt;
    return bytes;
}

struct Removal {
    bool done = false;
    ErrorCode error = 0; // 0 when the cause is not known
};

Removal RemoveEntry(Platform& platform, const Path& entry, bool direct) {
    if (direct) {
        // DeleteTree makes read-only entries writable on its way.
        return Removal{DeleteTree(platform, entry), 0};
    }
    ErrorCode error = platform.MoveToTrash(entry);
    if (error == EACCES || error == EPERM) {
        // Moving a folder to another parent rewrites its "..", which needs the folder's own
        // write bit; a trash that does not open it up itself gets it opened here.
        auto status = platform.Status(entry);
        if (status && status->IsFolder() && status->IsReadOnly() &&
            platform.SetOwnerWritable(entry) == 0)
            error = platform.MoveToTrash(entry);
    }
    return Removal{error == 0, error};
}

void ReportFailure(const ForgetsStep& state, const Path& entry, bool direct, ErrorCode error) {
    state.events.Report(
        Report{.code = direct ? ReportCode::ForgetsDeleteFailed : ReportCode::ForgetsTrashFailed,
               .feature = ReportFeature::Forgets,
               .path = entry.native(),
               .error = error});
}

ForgetsStepResult DeleteChosenEntry(const ForgetsStep& state, const Path& entry) {
    ForgetsSettings& forgets = state.forgets;
    const bool direct = forgets.deleteDirect;
    const Removal removal = RemoveEntry(state.platform, entry, direct);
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
// whatever the settings file says: every entry the user keeps would, in time, be deleted.
bool IsProtectedFolder(Platform& platform, const Path& folder) {
    if (folder == "/")
        return true;
    const auto home = NormalizePath(platform.GetSpecialFolder(SpecialFolder::Home).native());
    return home && GetRootLength(home->native(), folder.native()) != 0;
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

ForgetsStepResult ReportFolderMissing(const ForgetsStep& state) {
    state.events.PostAppMessage(kMsgForgetsFolderMissing);
    return ForgetsStepResult::FolderMissing;
}

} // namespace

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

    Platform& platform = state.platform;
    const std::optional<Path> folder = NormalizePath(forgets.folder);
    if (!folder)
        return ReportFolderMissing(state);
    if (IsProtectedFolder(platform, *folder))
        return RefuseProtectedFolder(state, *folder);
    if (state.volumeCheck && !CheckVolumeName(platform, forgets.volumeName, *folder))
        return ForgetsStepResult::VolumeMismatch;
    const auto status = platform.Status(*folder);
    if (!status && IsNotFound(status.error()))
        return ReportFolderMissing(state);
    const bool isFolder = status && status->IsFolder();

    // Without a known drive size there is no threshold to hold the folder to.
    if (forgets.capacityKnown && isFolder) {
        const auto size = MeasureFolder(state, *folder);
        Path oldest;
        if (size && *size >= forgets.capacityThreshold &&
            FindOldestEntry(platform, *folder, oldest) && !oldest.empty())
            return DeleteChosenEntry(state, oldest);
    }

    if (!forgets.retentionOn || forgets.retentionSpan == 0)
        return EndWithoutDeleting(state);
    const std::int64_t now = platform.NowNs();
    if (now <= forgets.nextAgeCheckNs)
        return EndWithoutDeleting(state);
    forgets.nextAgeCheckNs = now;
    Path expired;
    if (isFolder &&
        FindExpiredEntry(platform, *folder, RetentionCutoffNs(now, forgets.retentionSpan), expired))
        return DeleteChosenEntry(state, expired);
    forgets.nextAgeCheckNs =
        now > kInt64Max - kRetentionRestNs ? kInt64Max : now + kRetentionRestNs;
    return EndWithoutDeleting(state);
}

int ForgetsTimerStep(const ForgetsStep& state) {
    return RunForgetsStep(state) == ForgetsStepResult::FolderMissing ? 0 : 1;
}

} // namespace orv
