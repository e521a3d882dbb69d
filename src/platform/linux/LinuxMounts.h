#pragma once

// The mount table as the kernel shows it to this process (/proc/self/mountinfo), and the
// mount that holds a given path.

#include "platform/Platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::lx {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    Path mountPoint;
    std::string fsType;
    std::string source; // "/dev/sda1", "server:/export", "tmpfs", ...
};

// Parses the text of a mountinfo file; malformed lines are left out.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

std::vector<MountEntry> ReadMountTable();

// The mount whose mount point is the longest leading part of `canonicalPath` (an absolute path
// without symbolic links); of mounts stacked on one point the last mounted. Null when none.
const MountEntry* FindMount(const std::vector<MountEntry>& table, const Path& canonicalPath);

// The absolute path of an existing entry with every symbolic link resolved.
Result<Path> CanonicalPath(const Path& path);

} // namespace orv::lx
