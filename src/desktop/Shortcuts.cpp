#include "desktop/Shortcuts.h"

#include "desktop/AutostartEntry.h"
#include "desktop/Bookmarks.h"
#include "desktop/KdePlaces.h"
#include "filesvc/PathUtil.h"
#include "filesvc/UserFolders.h"
#include "sync/RunSupport.h"

namespace orv {

namespace {

// The folder a special-folder path names through links (a desktop or autostart folder kept in a
// dotfiles repository); as written where it does not exist yet.
Path FollowedFolder(Platform& platform, const Path& folder) {
    if (folder.empty() || !folder.is_absolute())
        return {};
    return ResolveConfiguredFolder(platform, folder.native()).value_or(folder);
}

void UpdateDesktopLink(Platform& platform, bool create, const Path& target) {
    const Path desktop = FollowedFolder(platform, GetDesktopFolder(platform));
    if (desktop.empty())
        return;
    const Path link = desktop / std::string(kForgetsShortcutName);
    auto info = platform.Status(link);
    if (info) {
        if (!info->IsSymlink())
            return; // the user's own folder or file: neither removed nor covered
        if (platform.RemoveFile(link) != 0)
            return;
    } else if (!IsNotFound(info.error())) {
        return;
    }
    if (!create || target.empty() || !target.is_absolute())
        return;
    auto folder = platform.Status(desktop);
    if (!folder || !folder->IsFolder())
        return; // no desktop folder: nowhere to put a link
    platform.CreateSymlink(target, link);
}

} // namespace

void UpdateStartupShortcut(Platform& platform, bool create) {
    const Path folder = FollowedFolder(platform, GetStartupFolder(platform));
    if (folder.empty())
        return;
    const Path entry = folder / std::string(kAutostartFileName);
    auto info = platform.Status(entry);
    if (info) {
        if (!info->IsFile())
            return;
        if (!create) {
            platform.RemoveFile(entry);
            return;
        }
    } else if (!IsNotFound(info.error())) {
        return;
    }
    if (!create)
        return;
    auto text = AutostartEntryText(GetProgramPath(platform, true));
    if (!text)
        return;
    if (!CreateDirectoryChain(platform, folder))
        return;
    // Written anew over the old entry in one step.
    platform.WriteFileAtomic(entry, *text);
}

void UpdateForgetsShortcuts(Platform& platform, bool desktop, bool favourites,
                            const Path& forgetsFolder) {
    UpdateDesktopLink(platform, desktop, forgetsFolder);
    const Path bookmarked = favourites && forgetsFolder.is_absolute() ? forgetsFolder : Path();
    UpdateGtkBookmark(platform, kForgetsShortcutName, bookmarked);
    UpdateKdePlace(platform, kForgetsShortcutName, bookmarked);
}

} // namespace orv
