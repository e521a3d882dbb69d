/*
 * Measures a folder's size on a worker job. StartForgetsScan records the folder as the job's
 * source path and runs ForgetsScanWorker. The worker may first store the drive size as the job
 * total, then walks the folder recursively, adding file and symlink sizes to the job's byte
 * counter. The walk checks the cancel bit before each entry and unwinds with 0 as soon as it is
 * set.
 */
#include "forgets/ForgetsScan.h"

#include "filesvc/DriveInfo.h"
#include "forgets/ForgetsFolder.h"

namespace orv {

namespace {

bool CancelRequested(WorkerJob& job) {
    return (GetJobState(job) & kJobCancel) != 0;
}

// One folder level of the walk; `top` says whether `folder` is the Forgets folder itself.
int AddLevelSize(Platform& platform, const Path& folder, const ForgetsFolderView& view, bool top,
                 WorkerJob& job) {
    auto reader = platform.OpenFolder(folder);
    // An unreadable folder counts as a completed level (1), so one unreadable subfolder does not
    // stop the scan; its bytes are simply left out.
    if (!reader)
        return 1;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        if (CancelRequested(job))
            return 0;
        // Top-level filtering happens only here; deeper entries pass through, and only
        // AdmitsSubFolder limits where the walk descends.
        if (top && !view.AdmitsTopEntry(entry))
            continue;
        if (entry.IsFile() || entry.IsSymlink()) {
            AddJobBytes(job, entry.size);
        } else if (view.AdmitsSubFolder(entry)) {
            if (AddLevelSize(platform, folder / entry.name, view, false, job) == 0)
                return 0;
        }
    }
    return 1;
}

} // namespace

bool StartForgetsScan(Platform& platform, WorkerJob& job, const Path& folder, bool readDriveSize) {
    return StartJob(
        platform, job, [&folder](WorkerJob& j) { j.sourcePath = folder; },
        [&platform, readDriveSize](WorkerJob& j) {
            ForgetsScanWorker(platform, j, readDriveSize);
        });
}

void ForgetsScanWorker(Platform& platform, WorkerJob& job, bool readDriveSize) {
    RunWorker(job, kJobBegan, [&platform, readDriveSize](WorkerJob& j) {
        // The source path does not change while the job is busy.
        if (readDriveSize) {
            std::uint64_t total = 0;
            if (GetDiskSpace(platform, j.sourcePath, &total, nullptr, nullptr))
                SetJobTotal(j, total);
        }
        AddFolderSize(platform, j.sourcePath, j);
    });
}

int AddFolderSize(Platform& platform, const Path& folder, WorkerJob& job) {
    auto status = platform.Status(folder);
    if (!status || !status->IsFolder())
        return 1;
    const ForgetsFolderView view = ViewForgetsFolder(platform, folder, *status);
    return AddLevelSize(platform, folder, view, true, job);
}

} // namespace orv
