#include "desktop/StoredDataRemoval.h"

#include "desktop/HiddenMark.h"
#include "desktop/SettingsRemoval.h"
#include "desktop/Shortcuts.h"
#include "filesvc/PathUtil.h"
#include "records/RecordFiles.h"

#include <string>
#include <vector>

namespace orv {

namespace {

// Removes the files of `folder` that the records table has for `which`, then the folder when
// that left it empty.
void RemoveRecordFiles(Platform& platform, RecordFolder which, const Path& folder) {
    if (folder.empty() || !folder.is_absolute())
        return;
    const auto ours = [which](const std::string& name) {
        for (const RecordFileRow& row : RecordFileTable())
            if (row.folder == which && IsFileOfRow(row, name))
                return true;
        return false;
    };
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

} // namespace

void RemoveStoredData(Platform& platform, const StoredDataPlaces& places) {
    UpdateStartupShortcut(platform, false);
    UpdateForgetsShortcuts(platform, false, false, places.forgetsFolder);
    if (!places.forgetsFolder.empty())
        SetHiddenMark(platform, places.forgetsFolder, false);

    // Requests beside the settings go with them.
    RemoveRecordFiles(platform, RecordFolder::Config, ConfigFolderOf(platform));
    PurgeSettings(platform);

    // The runs' records: a list kept for a later set-up would carry old deletions over, a kept
    // folder identity would take the new folders for moved ones. The folders as named, not
    // where a link of the user's leads: a link and its target stay.
    const Path dataHome = platform.GetSpecialFolder(SpecialFolder::DataHome);
    if (!dataHome.empty()) {
        const Path root = dataHome / std::string(kApplicationName);
        const std::string logon = platform.LogonName();
        if (IsSingleName(logon))
            RemoveRecordFiles(platform, RecordFolder::Data, root / logon);
        RemoveRecordFiles(platform, RecordFolder::DataRoot, root);
    }
    RemoveRecordFiles(platform, RecordFolder::State, places.logFolder);
}

} // namespace orv
