#pragma once

// Questions about the drive of a folder: its root, name and kind, its size and free space,
// whether it still carries a recorded volume name, and how a byte count is shown.

#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The drive root: the mount point of the filesystem holding `path` (or its nearest existing
// parent); empty when it cannot be found.
Path GetDriveRoot(Platform& platform, const Path& path);

// Sets `volumeName` (empty first) and returns the drive type code, 0 when it cannot be read.
int GetDriveTypeAndVolumeName(Platform& platform, const Path& path, std::string& volumeName);

// Text of a drive type code (string table 111 to 117).
std::string_view DriveTypeText(int driveType);

// True on success; outputs not given stay untouched, and on failure none is written.
bool GetDiskSpace(Platform& platform, const Path& path, std::uint64_t* total,
                  std::uint64_t* totalFree, std::uint64_t* freeForCaller);

// True when the drive of `path` carries exactly `expected` as its volume name.
bool CheckVolumeName(Platform& platform, std::string_view expected, const Path& path);

// "0.00 Byte", "1.50 KByte", "20.0 GByte", ...
std::string FormatSize(std::uint64_t bytes);

// Filesystems that fold the case of names (vfat, exfat, cifs, ...): a lookup may find an entry
// under another spelling of the name.
bool FoldsCase(std::string_view fsType);

} // namespace orv
