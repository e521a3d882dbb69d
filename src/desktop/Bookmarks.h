#pragma once

// The file manager's bookmark of the Forgets folder: a line "file:///path label" in the GTK
// bookmarks file ($XDG_CONFIG_HOME/gtk-3.0/bookmarks). Only lines with our label are ever
// touched; every other line stays exactly as it was.

#include "platform/Platform.h"

#include <string>
#include <string_view>

namespace orv {

// "file://" and the path with every byte outside A-Z a-z 0-9 - . _ ~ / percent-encoded.
std::string FileUri(const Path& path);

// The bookmarks text with the lines labelled `label` replaced: the first becomes "uri label"
// where it stands and the others go; with no such line it is added at the end. An empty
// `uri` removes them all.
std::string SetBookmarkLine(std::string_view text, std::string_view label, std::string_view uri);

Path GtkBookmarksFile(Platform& platform);

// Removes the bookmarks labelled `label`, then, when `target` is not empty, adds one for it.
// A missing bookmarks file is created only to add a line. A file that is a symbolic link is
// edited where it points. False when the file could not be read or written.
bool UpdateGtkBookmark(Platform& platform, std::string_view label, const Path& target);

} // namespace orv
