#pragma once

// The program's places in the desktop: the autostart entry that starts the tray program at
// log-on, and the Forgets folder's link on the desktop and bookmark in the file manager.
// Each is removed and, when wanted, made anew, so it follows the settings and the current
// folder path. Entries of the user's that merely carry the same name are never removed.

#include "platform/Platform.h"

#include <string_view>

namespace orv {

// Name of the desktop link and label of the bookmark.
inline constexpr std::string_view kForgetsShortcutName = "忘却フォルダ";

// $XDG_CONFIG_HOME/autostart/Orvanta.desktop: removed when it is a regular file, then written
// anew for the tray program's own path when `create` is set. Something other than a regular
// file under that name is left alone.
void UpdateStartupShortcut(Platform& platform, bool create);

// The desktop link "忘却フォルダ" (a symbolic link in the XDG desktop folder) and the file
// manager bookmark labelled "忘却フォルダ" (GTK bookmarks, and KDE places where that file
// exists), each removed and then made for `forgetsFolder` when wanted. Only a symbolic link is
// removed from the desktop, and nothing is made where a folder or file of that name stands.
void UpdateForgetsShortcuts(Platform& platform, bool desktop, bool favourites,
                            const Path& forgetsFolder);

} // namespace orv
