#include "desktop/StoredDataRemoval.h"

#include "app/ReportLog.h"
#include "app/RunRecord.h"
#include "desktop/HiddenMark.h"
#include "desktop/SettingsRemoval.h"
#include "desktop/Shortcuts.h"
#include "filesvc/PathUtil.h"
#include "settings/InstanceLock.h"

#include <string>
#include <vector>

namespace orv {

namespace {

// Removes the files of `folder` that `ours` accepts, then the folder when that left it empty.
template <typename Pred> void RemoveOwnFiles(Platform& platform, const Path& folder, Pred ours) {
    if (folder.empty() || !folder.is_absolute())
        return;
    std::vector<Path> doomed;
    {
        auto reader = platform.OpenFolder(folder);
        if (!reader)
            return;
        EntryInfo entry;
        while ((*reader)->Next(entry))
            if (entry.IsFile() && ours(entry.name))
                doomed.push_back(folder / entry.name);
    }
    for (const Path& path : doomed)
        platform.RemoveFile(path);
    platform.RemoveFolder(folder); // fails, as it should, while anything else is left
}

// The user's data folder holds nothing but the runs' records: pair lists with their change
// times and drafts, holds and decisions, keep choices, folder identities, time steps and the
// run ledger. Every one of them is a ".txt" file, or a draft of one.
bool IsRunRecordName(const std::string& name) {
    for (const char* end : {".txt", ".txt.ctime", ".txt.new", ".txt.ctime.new"})
        if (name.ends_with(end))
            return true;
    return false;
}

} // namespace

void RemoveStoredData(Platform& platform, const StoredDataPlaces& places) {
    UpdateStartupShortcut(platform, false);
    UpdateForgetsShortcuts(platform, false, false, places.forgetsFolder);
    if (!places.forgetsFolder.empty())
        SetHiddenMark(platform, places.forgetsFolder, false);

    PurgeSettings(platform);

    // The runs' records: a list kept for a later set-up would carry old deletions over, a kept
    // folder identity would take the new folders for moved ones.
    const Path data = platform.GetSpecialFolder(SpecialFolder::DataHome);
    if (!data.empty()) {
        const Path ours = data / std::string(kApplicationName);
        RemoveOwnFiles(platform, ours / platform.LogonName(), IsRunRecordName);
        // The data folder may still hold the instance lock of earlier versions.
        RemoveOwnFiles(platform, ours,
                       [](const std::string& name) { return name == kInstanceLockName; });
    }

    RemoveOwnFiles(platform, places.logFolder, [](const std::string& name) {
        return name == kReportLogName || name.starts_with(std::string(kReportLogName) + ".") ||
               name == kRunRecordName;
    });
}

} // namespace orv
