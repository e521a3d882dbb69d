#include "filesvc/DriveInfo.h"

#include "filesvc/PathUtil.h"
#include "res/Strings.h"

#include <array>
#include <cstdio>

namespace orv {

namespace {

// The share-path code of the settings dialogs; no Linux path produces it, but recorded
// settings may still carry it.
constexpr int kDriveSharedFolder = 10;

} // namespace

Path GetDriveRoot(Platform& platform, const Path& path) {
    auto normal = NormalizePath(path.native());
    if (!normal)
        return {};
    auto volume = platform.QueryVolume(*normal);
    if (!volume)
        return {};
    return volume->mountPoint;
}

int GetDriveTypeAndVolumeName(Platform& platform, const Path& path, std::string& volumeName) {
    volumeName.clear();
    auto normal = NormalizePath(path.native());
    if (!normal)
        return kDriveUnknown;
    auto volume = platform.QueryVolume(*normal);
    if (!volume)
        return kDriveUnknown;
    volumeName = volume->label;
    return volume->driveType;
}

std::string_view DriveTypeText(int driveType) {
    switch (driveType) {
    case kDriveRemovable:
        return LoadString(kTextRemovableDisk);
    case kDriveFixed:
        return LoadString(kTextFixedDisk);
    case kDriveNetwork:
        return LoadString(kTextNetworkDisk);
    case kDriveOptical:
        return LoadString(kTextOpticalDisk);
    case kDriveRam:
        return LoadString(kTextRamDisk);
    case kDriveSharedFolder:
        return LoadString(kTextSharedFolder);
    default:
        return LoadString(kTextDriveInfo);
    }
}

bool GetDiskSpace(Platform& platform, const Path& path, std::uint64_t* total,
                  std::uint64_t* totalFree, std::uint64_t* freeForCaller) {
    auto normal = NormalizePath(path.native());
    if (!normal)
        return false;
    auto space = platform.QueryDiskSpace(*normal);
    if (!space)
        return false;
    if (total)
        *total = space->total;
    if (totalFree)
        *totalFree = space->free;
    if (freeForCaller)
        *freeForCaller = space->available;
    return true;
}

bool CheckVolumeName(Platform& platform, std::string_view expected, const Path& path) {
    auto normal = NormalizePath(path.native());
    if (!normal)
        return false;
    auto volume = platform.QueryVolume(*normal);
    return volume && volume->label == expected;
}

std::string FormatSize(std::uint64_t bytes) {
    constexpr std::array<const char*, 5> kUnits{" Byte", " KByte", " MByte", " GByte", " TByte"};
    std::uint64_t value = bytes;
    std::uint64_t remainder = 0;
    std::size_t unit = 0;
    // The thresholds 9, 99 and 999 keep the text at three significant digits; a value from 999
    // to 1023 is therefore shown as 0.99 of the next unit.
    while (value >= 999) {
        remainder = value % 1024;
        value /= 1024;
        ++unit;
    }
    const long long fraction = static_cast<long long>(remainder);
    char number[48];
    if (value < 9) {
        long long hundredths = (fraction - 9) / 10;
        if (hundredths > 99)
            hundredths = 99;
        std::snprintf(number, sizeof number, "%d.%02lld", static_cast<int>(value), hundredths);
    } else if (value < 99) {
        std::snprintf(number, sizeof number, "%d.%01lld", static_cast<int>(value),
                      (fraction - 99) / 100);
    } else {
        std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    }
    return std::string(number) + (unit < kUnits.size() ? kUnits[unit] : " Byte error");
}

bool FoldsCase(std::string_view fsType) {
    // Filesystems whose names fold case, or may: ntfs counts as folding because Windows
    // folds its names whatever Linux shows, and "fuseblk" says nothing of the filesystem
    // behind it (exFAT or NTFS through FUSE). Taking a case-keeping one for folding only
    // refuses a name; the reverse lets two names overwrite each other.
    constexpr std::array<std::string_view, 12> kFolding{
        "vfat", "msdos", "fuse.fusefat", "exfat",   "ntfs", "ntfs3",
        "cifs", "smb3",  "smbfs",        "fuseblk", "hfs",  "hfsplus"};
    for (std::string_view name : kFolding)
        if (name == fsType)
            return true;
    return false;
}

} // namespace orv
