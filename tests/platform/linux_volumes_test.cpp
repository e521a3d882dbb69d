// Volumes: the mount table, the mount that holds a path, labels, kinds and free space.

#include "linux_test_child.h"
#include "platform/linux/LinuxMounts.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(LinuxMountTableTest, ParsesEscapesAndOptionalFieldsAndFindsTheInnermostMount) {
    const std::string text =
        "21 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "30 21 0:40 / /mnt/a rw - tmpfs tmpfs rw\n"
        "31 21 8:17 / /mnt/ab rw shared:7 master:2 - vfat /dev/sdb1 rw\n"
        "32 21 0:52 / /media/USB\\040Stick rw - fuse.sshfs host:/dir\\040x rw\n"
        "33 30 0:41 / /mnt/a rw - ramfs none rw\n"
        "broken line\n";
    // The parser reads mountinfo-style lines. "broken line" is dropped, so six lines give five
    // entries. The number of optional fields before " - " varies, as table[2] with two of them
    // shows. "\040" becomes a space in both the mount point and the source.
    const auto table = lx::ParseMountInfo(text);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[2].major, 8u);
    EXPECT_EQ(table[2].minor, 17u);
    EXPECT_EQ(table[2].fsType, "vfat");
    EXPECT_EQ(table[3].mountPoint, "/media/USB Stick");
    EXPECT_EQ(table[3].source, "host:/dir x");

    struct Case {
        const char* path;
        const char* mountPoint;
        const char* fsType;
    };
    // FindMount matches whole path components, so "/mnt/abc" falls back to "/" rather than
    // "/mnt/ab". Of the two mounts on /mnt/a, the later one in the table is returned.
    const Case cases[] = {
        {"/", "/", "ext4"},
        {"/home/user", "/", "ext4"},
        {"/mnt/a/x", "/mnt/a", "ramfs"}, // the later of two stacked mounts
        {"/mnt/ab", "/mnt/ab", "vfat"},
        {"/mnt/abc", "/", "ext4"},
        {"/media/USB Stick/photos", "/media/USB Stick", "fuse.sshfs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const lx::MountEntry* mount = lx::FindMount(table, c.path);
        ASSERT_NE(mount, nullptr);
        EXPECT_EQ(mount->mountPoint, c.mountPoint);
        EXPECT_EQ(mount->fsType, c.fsType);
    }
}

TEST(LinuxVolumesTest, RamDiskIsFoundFromAnyPathBelowItEvenOneThatDoesNotExistYet) {
    // The tmpfs must be found from its top, from a path below it that does not exist, and through
    // a symlink. A tmpfs has no label.
    ORV_RUN_IN_MOUNT_NAMESPACE();
    LinuxPlatform platform;
    TempDir dir;
    const Path disk = dir / "ram disk";
    lxtest::MountTmpfs(disk, "size=4m");
    fs::create_directory_symlink(disk, dir / "link");

    for (const Path& path : {disk, disk / "not" / "there", dir / "link" / "x"}) {
        SCOPED_TRACE(path);
        auto volume = platform.QueryVolume(path);
        ASSERT_TRUE(volume.ok()) << volume.error();
        EXPECT_EQ(volume->mountPoint, disk);
        EXPECT_EQ(volume->fsType, "tmpfs");
        EXPECT_EQ(volume->driveType, kDriveRam);
        EXPECT_EQ(volume->label, "");
    }
    auto outside = platform.QueryVolume(dir / "elsewhere");
    ASSERT_TRUE(outside.ok());
    EXPECT_NE(outside->mountPoint, disk);
    // A path outside the ram disk belongs to another mount with another device.
    EXPECT_NE(outside->device, platform.QueryVolume(disk)->device);

    auto space = platform.QueryDiskSpace(disk / "not" / "there");
    ASSERT_TRUE(space.ok()) << space.error();
    // 4u << 20 is 4194304 bytes, the size=4m given at mount. All of it is free because the disk is
    // empty.
    EXPECT_EQ(space->total, 4u << 20);
    EXPECT_EQ(space->free, space->total);
    EXPECT_EQ(platform.QueryVolume("relative").error(), EINVAL);
}

bool CanMountLoopImages() {
    // Probed once and cached in the static. A mount namespace alone is not enough, so an ext4
    // image is made and loop-mounted inside a throwaway unshare; any failing step means false, and
    // the test is skipped.
    static const bool can = [] {
        if (!lxtest::CanMountInNamespace())
            return false;
        TempDir dir;
        const std::string image = (dir / "probe.img").string();
        fs::create_directory(dir / "m");
        return lxtest::RunProcess({"truncate", "-s", "4M", image}).status == 0 &&
               lxtest::RunProcess({"mkfs.ext4", "-q", image}).status == 0 &&
               lxtest::RunProcess({"unshare", "-m", "--propagation", "private", "mount", "-o",
                                   "loop", image, (dir / "m").string()})
                       .status == 0;
    }();
    return can;
}

// A volume name recorded for a folder is checked against this label later on.
TEST(LinuxVolumesTest, FilesystemLabelIsTheVolumeName) {
    // The child runs in a private mount namespace, so the loop mounts made below vanish when it
    // exits.
    ORV_RERUN_IN_CHILD(lxtest::NamespaceWrapper(), CanMountLoopImages(),
                       "loop devices cannot be mounted here");
    LinuxPlatform platform;
    TempDir dir;
    const std::string uuid = "0b7c1f1e-4a2d-4d55-9d7e-5b1de2f0a001";
    struct Case {
        std::vector<std::string> mkfs;
        std::vector<std::string> labels; // any of these
    };
    // An image made with -U and no -L has no label. The volume name may then be empty or the
    // "UUID=" form, and either is accepted.
    const Case cases[] = {
        {{"mkfs.ext4", "-q", "-L", "ORV_DATA"}, {"ORV_DATA"}},
        {{"mkfs.ext4", "-q", "-U", uuid}, {"", "UUID=" + uuid}}, // "UUID=" only with udev
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string image = (dir / ("disk" + std::to_string(++number) + ".img")).string();
        const Path mountPoint = dir / ("mount " + std::to_string(number));
        fs::create_directory(mountPoint);
        std::vector<std::string> mkfs = c.mkfs;
        mkfs.push_back(image);
        ASSERT_EQ(lxtest::RunProcess({"truncate", "-s", "8M", image}).status, 0);
        ASSERT_EQ(lxtest::RunProcess(mkfs).status, 0);
        ASSERT_EQ(lxtest::RunProcess({"mount", "-o", "loop", image, mountPoint.string()}).status,
                  0);

        // "folder" does not exist, yet the query still resolves to the loop mount. A loop-backed
        // ext4 counts as a fixed drive.
        auto volume = platform.QueryVolume(mountPoint / "folder");
        ASSERT_TRUE(volume.ok()) << volume.error();
        EXPECT_EQ(volume->mountPoint, mountPoint);
        EXPECT_EQ(volume->fsType, "ext4");
        EXPECT_EQ(volume->driveType, kDriveFixed);
        EXPECT_NE(std::find(c.labels.begin(), c.labels.end(), volume->label), c.labels.end())
            << volume->label;
    }
}

} // namespace
} // namespace orv
