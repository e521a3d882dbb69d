#pragma once

// The folder a path the user configured names, with the links on its way followed.

#include "platform/Platform.h"

#include <optional>
#include <string_view>

namespace orv {

// The folder a configured path names: every symbolic link on the way is followed, the last
// component included, as long as it leads to an existing folder. Levels that do not exist yet
// stay as written (a chain made there makes real folders); a link that leads nowhere, or not
// to a folder, stays in the path as itself, so the checks after this refuse it and its target
// is never created. Nothing for an empty or relative text. Links met inside a walked tree are
// never resolved: this is for the folders the user named only.
std::optional<Path> ResolveConfiguredFolder(Platform& platform, std::string_view text);

} // namespace orv
