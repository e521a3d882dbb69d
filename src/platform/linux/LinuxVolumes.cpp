// The volume that holds a path: its mount point, label, filesystem and kind; its free space.

#include "platform/linux/LinuxMounts.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orv {

using lx::LastError;
using lx::UniqueFd;

namespace {

// Mount types counted as network filesystems. The match is exact and case-sensitive, so
// "fuse.sshfs" is listed but a bare "fuse" is not. A match gives kDriveNetwork, and BlockDeviceOf
// and the filesystem label ioctl are then skipped.
constexpr std::array<std::string_view, 18> kNetworkTypes = {"nfs",
                                                            "nfs4",
                                                            "cifs",
                                                            "smb3",
                                                            "smbfs",
                                                            "9p",
                                                            "fuse.sshfs",
                                                            "fuse.rclone",
                                                            "davfs",
                                                            "fuse.davfs2",
                                                            "afs",
                                                            "ceph",
                                                            "glusterfs",
                                                            "fuse.glusterfs",
                                                            "lustre",
                                                            "ncpfs",
                                                            "fuse.gvfsd-fuse",
                                                            "fuse.s3fs"};
constexpr std::array<std::string_view, 2> kOpticalTypes = {"iso9660", "udf"};
constexpr std::array<std::string_view, 2> kRamTypes = {"tmpfs", "ramfs"};

// A linear search with exact string comparison. The sets are small constant arrays, so no ordering
// or hashing is needed.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& set, std::string_view value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool IsNetwork(const lx::MountEntry& mount) {
    return Contains(kNetworkTypes, mount.fsType);
}

// The block device under a mount, 0 when there is none (tmpfs, network, overlay). btrfs shows
// an anonymous number in the mount table, so the source's device node comes first.
dev_t BlockDeviceOf(const lx::MountEntry& mount) {
    // A source such as "/dev/sda1" that stats as a block node gives st_rdev, the device the node
    // stands for. rfind with position 0 is a prefix test.
    struct stat st {};
    if (mount.source.rfind("/dev/", 0) == 0 && stat(mount.source.c_str(), &st) == 0 &&
        S_ISBLK(st.st_mode))
        return st.st_rdev;
    // Major 0 is the kernel's unnamed-device range (tmpfs, overlay, btrfs subvolumes), which has
    // no block device behind it.
    if (mount.major == 0)
        return 0;
    const dev_t device = makedev(mount.major, mount.minor);
    // Any other number counts only when sysfs lists it as a block device. For example, 8:1 is
    // checked as /sys/dev/block/8:1.
    const std::string sysfs =
        "/sys/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    return access(sysfs.c_str(), F_OK) == 0 ? device : 0;
}

// udev writes unsafe bytes of labels in link names as "\xHH".
std::string DecodeUdevName(std::string_view name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The test i + 3 < size makes sure two digits follow "\x". For example, "My\x20Disk" gives
        // "My Disk": i += 3 plus the loop's ++ steps over all four characters. A lone backslash or
        // non-hex digits are copied as they are.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            text += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            text += name[i];
        }
    }
    return text;
}

// The name of the link in /dev/disk/<folder> that points at `device`, decoded.
std::string FindDiskLink(const char* folder, dev_t device) {
    // Returns empty when the folder cannot be opened or nothing matches. The first match wins.
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return {};
    std::string found;
    while (const dirent* item = readdir(dir)) {
        struct stat st {};
        // Flags 0 make fstatat follow the link, so st_rdev is that of the device the link points
        // at. Names starting with '.' are skipped.
        if (item->d_name[0] == '.' || fstatat(dirfd(dir), item->d_name, &st, 0) != 0)
            continue;
        if (S_ISBLK(st.st_mode) && st.st_rdev == device) {
            found = DecodeUdevName(item->d_name);
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string LabelFromFilesystem(const Path& mountPoint) {
    UniqueFd fd(open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return {};
    // The extra zeroed byte keeps the label terminated, and strnlen never reads past FSLABEL_MAX.
    // Filesystems without the ioctl give an empty label.
    char label[FSLABEL_MAX + 1] = {};
    if (ioctl(fd.get(), FS_IOC_GETFSLABEL, label) != 0)
        return {};
    return std::string(label, strnlen(label, FSLABEL_MAX));
}

// Tries the udev label link first, then the filesystem's own label, then the UUID link with a
// "UUID=" prefix. Returns empty when none of them gives a name.
std::string VolumeLabel(const lx::MountEntry& mount, dev_t device) {
    if (device != 0) {
        if (std::string label = FindDiskLink("/dev/disk/by-label", device); !label.empty())
            return label;
    }
    // Network filesystems are never asked: a dead server would hang the caller.
    if (!IsNetwork(mount)) {
        if (std::string label = LabelFromFilesystem(mount.mountPoint); !label.empty())
            return label;
    }
    if (device != 0) {
        if (std::string uuid = FindDiskLink("/dev/disk/by-uuid", device); !uuid.empty())
            return "UUID=" + uuid;
    }
    return {};
}

std::string ReadSmallFile(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return {};
    // A single read of at most 63 bytes, which is enough for a sysfs flag. Failure or an empty
    // file gives "".
    char buffer[64] = {};
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer - 1);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// A disk the system calls removable, or any disk reached over USB.
bool IsRemovableDevice(dev_t device) {
    const std::string link =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    // realpath turns the sysfs link into the device's place in the hardware tree. "/usb" anywhere
    // in that path marks a USB disk.
    char* resolved = realpath(link.c_str(), nullptr);
    if (resolved == nullptr)
        return false;
    std::string node(resolved);
    std::free(resolved);
    if (node.find("/usb") != std::string::npos)
        return true;
    // A partition's flags live on its disk, one folder up.
    std::string disk =
        access((node + "/partition").c_str(), F_OK) == 0 ? node.substr(0, node.rfind('/')) : node;
    // The flag file reads "1" for removable media, and only its first character is tested.
    return ReadSmallFile(disk + "/removable").rfind('1', 0) == 0;
}

// Order decides the kind: network, then optical, then RAM. Device 0 is never removable, so it ends
// as kDriveFixed.
int DriveTypeOf(const lx::MountEntry& mount, dev_t device) {
    if (IsNetwork(mount))
        return kDriveNetwork;
    if (Contains(kOpticalTypes, mount.fsType))
        return kDriveOptical;
    if (Contains(kRamTypes, mount.fsType))
        return kDriveRam;
    if (device != 0 && IsRemovableDevice(device))
        return kDriveRemovable;
    return kDriveFixed;
}

} // namespace

Result<VolumeInfo> LinuxPlatform::QueryVolume(const Path& path) {
    using R = Result<VolumeInfo>;
    if (!lx::IsUsable(path))
        return R::Error(EINVAL);
    // The nearest existing parent lets a path not yet created report its volume. Canonicalising
    // resolves links, so FindMount compares against the real location.
    Result<Path> canonical = lx::CanonicalPath(lx::NearestExisting(path));
    if (!canonical)
        return R::Error(canonical.error());
    struct stat st {};
    if (stat(canonical->c_str(), &st) != 0)
        return R::Error(LastError());
    const std::vector<lx::MountEntry> table = lx::ReadMountTable();
    const lx::MountEntry* mount = lx::FindMount(table, *canonical);
    if (mount == nullptr)
        return R::Error(ENOENT);

    // Network mounts get device 0, so no /dev, sysfs or label-link lookups are made for them.
    const dev_t device = IsNetwork(*mount) ? 0 : BlockDeviceOf(*mount);
    VolumeInfo info;
    info.mountPoint = mount->mountPoint;
    info.fsType = mount->fsType;
    info.label = VolumeLabel(*mount, device);
    info.driveType = DriveTypeOf(*mount, device);
    // This is st_dev of the path itself, not the block device found above.
    info.device = st.st_dev;
    return info;
}

Result<DiskSpace> LinuxPlatform::QueryDiskSpace(const Path& path) {
    using R = Result<DiskSpace>;
    if (!lx::IsUsable(path))
        return R::Error(EINVAL);
    struct statvfs vfs {};
    if (statvfs(lx::NearestExisting(path).c_str(), &vfs) != 0)
        return R::Error(LastError());
    DiskSpace space;
    // Each count is widened to 64 bits before it is multiplied by the fragment size. For example,
    // 1,000,000 blocks of 4096 bytes give 4,096,000,000 bytes.
    space.total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    // f_bfree includes blocks reserved for root, while f_bavail counts only what an unprivileged
    // user may fill, so available can be below free.
    space.free = static_cast<std::uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    space.available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return space;
}

} // namespace orv
