#pragma once

// The Forgets folder's entry in KDE's places ($XDG_DATA_HOME/user-places.xbel), kept only
// where that file already exists. Only bookmark elements titled with our label are touched.

#include "platform/Platform.h"

#include <string>
#include <string_view>

namespace orv {

// The XBEL text with the bookmarks titled `title` replaced: the first becomes one for `uri`
// where it stands, the others go; with none, one is added before "</xbel>". An empty `uri`
// removes them all. A text without "<xbel" before its last "</xbel>" is given back unchanged.
std::string SetXbelBookmark(std::string_view text, std::string_view title, std::string_view uri);

Path KdePlacesFile(Platform& platform);

// Edits the places file when it exists; false when it could not be read or written.
bool UpdateKdePlace(Platform& platform, std::string_view title, const Path& target);

} // namespace orv
