/*
 * Folder identity tests, the keeping-root probe and the worker report channel. Identity is
 * compared by device and inode from Status, so one folder reached by two paths counts as one. A
 * worker's reports pass through a shared counter into a ReportQueue, which PassOnReports later
 * empties to the user.
 */
#include "sync/RunSupport.h"

#include "filesvc/PathUtil.h"

#include <memory>

namespace orv {

bool SameFolder(Platform& platform, const Path& a, const Path& b) {
    auto first = platform.Status(a);
    auto second = platform.Status(b);
    return first && second && first->IsFolder() && second->IsFolder() &&
           first->device == second->device && first->inode == second->inode;
}

ErrorCode ProbeKeepingRoot(Platform& platform, const Path& folder) {
    auto status = platform.Status(folder);
    if (!status)
        return status.error();
    if (!status->IsFolder())
        return ENOTDIR;
    // A name of our own, made only where nothing stands, so that a file of the user's that
    // happens to carry it is never emptied or removed.
    auto file = Result<std::unique_ptr<OutputFile>>::Error(EEXIST);
    Path probe;
    // Only EEXIST moves on to the next name (".Orvanta probe", ".Orvanta probe 2", up to 8 tries);
    // any other error ends the loop and is returned.
    for (int attempt = 1; attempt <= 8 && !file && file.error() == EEXIST; ++attempt) {
        probe = folder /
                (".Orvanta probe" + (attempt == 1 ? std::string() : " " + std::to_string(attempt)));
        file = platform.OpenOutput(probe, OutputMode::CreateNew, false);
    }
    if (!file)
        return file.error();
    const ErrorCode closed = (*file)->Close();
    // The handle is dropped before removal, so the file is no longer held open when it is removed.
    file->reset();
    const ErrorCode removed = platform.RemoveFile(probe);
    // A close error wins over a removal error.
    return closed != 0 ? closed : removed;
}

ReportSink MakeWorkerReporter(ReportQueue& queue, ReportFeature feature, std::string subject,
                              std::size_t limit) {
    // Shared, so every copy of the returned sink counts together. With limit 20, reports 1–20
    // pass, the 21st becomes FurtherEntriesLeftOut, and from the 22nd on all are dropped.
    auto count = std::make_shared<std::size_t>(0);
    return [&queue, feature, subject = std::move(subject), limit, count](Report report) {
        if (*count > limit)
            return;
        ++*count;
        if (*count > limit)
            report = Report{.code = ReportCode::FurtherEntriesLeftOut};
        report.feature = feature;
        report.subject = subject;
        queue.Push(std::move(report));
    };
}

void PassOnReports(AppEvents& events, ReportQueue& queue) {
    for (const Report& report : queue.Take())
        events.Report(report);
}

bool IsSameOrInside(const Path& inner, const Path& outer) {
    return GetRootLength(inner.native(), outer.native()) != 0;
}

bool IsSameOrInsideFolder(Platform& platform, const Path& inner, const Path& outer) {
    if (IsSameOrInside(inner, outer))
        return true;
    const auto target = platform.Status(outer);
    if (!target || !target->IsFolder())
        return false;
    // Climbs from inner through each parent up to the root, matching each standing folder's
    // identity against outer.
    for (Path level = inner;; level = level.parent_path()) {
        const auto here = platform.Status(level);
        if (here && here->IsFolder() && here->device == target->device &&
            here->inode == target->inode)
            return true;
        if (!level.has_relative_path())
            return false;
    }
}

} // namespace orv
