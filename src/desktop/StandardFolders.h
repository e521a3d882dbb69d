#pragma once

// The user's standard folders the Mirror settings offer as sources in one go, each with its
// display name, in the order they are offered. A folder that is not available has an empty
// path: Favorites (no such folder on Linux), an XDG user folder that is missing or disabled
// (xdg-user-dirs marks one so by setting it to the home folder itself), and a profile
// sub-folder that does not exist.

#include "mirror/MirrorSettings.h"
#include "platform/Platform.h"

#include <vector>

namespace orv {

std::vector<MirrorSource> StandardMirrorSources(Platform& platform);

} // namespace orv
