#pragma once

// The user's special folders. Profile sub-folders are given only when something exists there.

#include "platform/Platform.h"

#include <string_view>

namespace orv {

Path GetDesktopFolder(Platform& platform);
Path GetDocumentsFolder(Platform& platform);
Path GetMusicFolder(Platform& platform);
Path GetVideoFolder(Platform& platform);
Path GetPicturesFolder(Platform& platform);
Path GetStartupFolder(Platform& platform);
Path GetProfileFolder(Platform& platform);
Path GetDownloadsFolder(Platform& platform);

// The profile folder followed by `suffix` ("Contacts", "Saved Games", ...) when anything exists
// there, else empty.
Path GetProfileSubFolder(Platform& platform, std::string_view suffix);

} // namespace orv
