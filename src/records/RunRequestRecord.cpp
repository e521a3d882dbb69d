/*
 * Writes, tests for and removes one request file per feature in the config folder, working the
 * place out afresh on every call. When that folder is unknown the place is empty, so a write is
 * left to WriteStoredRecord, the test gives false and the removal does nothing.
 */
#include "records/RunRequestRecord.h"

#include "records/RecordFile.h"
#include "records/RecordFiles.h"

#include <string>

namespace orv {

namespace {

constexpr std::string_view kRequestKind = "run-request";

RecordPlace RequestPlace(Platform& platform, ReportFeature feature) {
    // Beside the instance lock, which a command finds whatever its data folder (cron, sudo).
    const Path folder = ConfigFolderOf(platform);
    if (folder.empty())
        return {};
    return {.file = folder / FileOfFamily(kRunRequestFiles, FeatureWord(feature))};
}

} // namespace

ErrorCode WriteRunRequest(Platform& platform, ReportFeature feature, std::int64_t pid) {
    // The record's one "run" line carries the asking process id and the time of writing in
    // nanoseconds.
    return WriteStoredRecord(platform, RequestPlace(platform, feature), kRequestKind,
                             {{"run", std::to_string(pid), std::to_string(platform.NowNs())}});
}

bool RunRequested(Platform& platform, ReportFeature feature) {
    const RecordPlace place = RequestPlace(platform, feature);
    // Only the file's presence counts as a waiting request; its contents are never read here.
    return !place.file.empty() && static_cast<bool>(platform.Status(place.file));
}

void RemoveRunRequest(Platform& platform, ReportFeature feature) {
    const RecordPlace place = RequestPlace(platform, feature);
    if (!place.file.empty())
        platform.RemoveFile(place.file);
}

} // namespace orv
