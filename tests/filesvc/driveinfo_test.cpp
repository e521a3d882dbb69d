/*
 * Covers the drive helpers: FormatSize text, DriveTypeText labels, and volume queries on a fake
 * with a removable vfat stick labelled DATA mounted at /media/stick. Each query finds the mount
 * point holding a path, or the one holding its nearest existing parent when the path does not
 * exist. Relative paths and failing queries give kDriveUnknown, an empty name, false or an empty
 * Path, and leave outputs unwritten where pointers are given. FoldsCase decides case folding from
 * the filesystem type name alone.
 */
#include "filesvc/DriveInfo.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
namespace {

struct SizeCase {
    std::uint64_t bytes;
    std::string text;
};

TEST(FormatSize, ThreeSignificantDigitsWithThresholds9_99_999) {
    constexpr std::uint64_t KiB = 1024;
    constexpr std::uint64_t MiB = KiB * 1024;
    constexpr std::uint64_t GiB = MiB * 1024;
    constexpr std::uint64_t TiB = GiB * 1024;
    const std::vector<SizeCase> cases = {
        {0, "0.00 Byte"},
        {8, "8.00 Byte"},
        {9, "9.0 Byte"},
        {98, "98.0 Byte"},
        {99, "99 Byte"},
        {998, "998 Byte"},
        {999, "0.99 KByte"},
        {1009, "0.99 KByte"},
        {1023, "0.99 KByte"},
        {1024, "1.00 KByte"},
        {1024 + 18, "1.00 KByte"}, // (18 - 9) / 10 rounds to 0
        {1024 + 19, "1.01 KByte"},
        {1536, "1.50 KByte"},
        {2047, "1.99 KByte"},
        {9 * KiB, "9.0 KByte"},
        {9 * KiB + 1023, "9.9 KByte"},
        {99 * KiB, "99 KByte"},
        {1000 * KiB, "0.99 MByte"},
        {MiB, "1.00 MByte"},
        {20 * GiB, "20.0 GByte"},
        {5 * TiB, "5.00 TByte"},
        {998 * TiB, "998 TByte"},
        {999 * TiB, "0.99 Byte error"},
        {UINT64_MAX, "15.9 Byte error"},
    };
    // Streaming c.bytes names the input of any failing case.
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(DriveTypeText, CodesAndTheirTexts) {
    EXPECT_EQ(DriveTypeText(kDriveRemovable), "リムーバブルディスク");
    EXPECT_EQ(DriveTypeText(kDriveFixed), "固定ディスク");
    EXPECT_EQ(DriveTypeText(kDriveNetwork), "ネットワークディスク");
    EXPECT_EQ(DriveTypeText(kDriveOptical), "CD/DVD/BRディスク");
    EXPECT_EQ(DriveTypeText(kDriveRam), "RAMディスク");
    // Code 10 has its own text though no named constant is used for it here; every other code,
    // negative ones included, falls back to the generic text.
    EXPECT_EQ(DriveTypeText(10), "共有フォルダ");
    for (int other : {0, 1, 7, -1})
        EXPECT_EQ(DriveTypeText(other), "ドライブ情報") << other;
}

class DriveInfoTest : public ::testing::Test {
protected:
    // The root filesystem is left to the fake's default, which the tests below read as fixed and
    // unlabelled.
    void SetUp() override {
        FakeVolume stick;
        stick.label = "DATA";
        stick.fsType = "vfat";
        stick.driveType = kDriveRemovable;
        fake.AddMount("/media/stick", stick);
        fake.AddFolder("/media/stick/photos");
    }
    FakePlatform fake;
};

TEST_F(DriveInfoTest, TypeAndVolumeNameOfTheFilesystemHoldingThePath) {
    // Seeding the name with "stale" shows the output is always overwritten, down to an empty
    // string for the unlabelled root volume.
    std::string name = "stale";
    EXPECT_EQ(GetDriveTypeAndVolumeName(fake, "/media/stick/photos", name), kDriveRemovable);
    EXPECT_EQ(name, "DATA");
    // A path that does not exist yet lies on the volume of its nearest existing parent.
    EXPECT_EQ(GetDriveTypeAndVolumeName(fake, "/media/stick/new/deeper", name), kDriveRemovable);
    EXPECT_EQ(name, "DATA");
    EXPECT_EQ(GetDriveTypeAndVolumeName(fake, "/home", name), kDriveFixed);
    EXPECT_EQ(name, "");
}

TEST_F(DriveInfoTest, RootIsTheMountPointHoldingThePath) {
    EXPECT_EQ(GetDriveRoot(fake, "/media/stick/photos"), Path("/media/stick"));
    EXPECT_EQ(GetDriveRoot(fake, "/media/stick/not/yet"), Path("/media/stick"));
    EXPECT_EQ(GetDriveRoot(fake, "/media"), Path("/"));
    // A relative path has no mount point and gives an empty Path.
    EXPECT_EQ(GetDriveRoot(fake, "media"), Path());
}

TEST_F(DriveInfoTest, NoRootOrAFailedQueryGivesZeroAndAnEmptyName) {
    std::string name = "stale";
    EXPECT_EQ(GetDriveTypeAndVolumeName(fake, "media/stick", name), kDriveUnknown);
    EXPECT_EQ(name, "");
    name = "stale";
    // With the query failing, even a path on the labelled stick gives kDriveUnknown and an empty
    // name.
    fake.FailOn(FakeOp::QueryVolume, "", EIO);
    EXPECT_EQ(GetDriveTypeAndVolumeName(fake, "/media/stick", name), kDriveUnknown);
    EXPECT_EQ(name, "");
}

TEST_F(DriveInfoTest, CheckVolumeNameIsExactAndFollowsSwaps) {
    // The match is exact and case-sensitive, and an empty expected name matches only an unlabelled
    // volume.
    EXPECT_TRUE(CheckVolumeName(fake, "DATA", "/media/stick/photos"));
    EXPECT_FALSE(CheckVolumeName(fake, "data", "/media/stick/photos"));
    EXPECT_FALSE(CheckVolumeName(fake, "", "/media/stick/photos"));
    EXPECT_TRUE(CheckVolumeName(fake, "", "/home/user")); // unlabelled root filesystem
    EXPECT_FALSE(CheckVolumeName(fake, "", "relative/path"));

    // Another stick under the same mount point: the recorded name no longer matches.
    fake.SetVolumeLabel("/media/stick", "OTHER");
    EXPECT_FALSE(CheckVolumeName(fake, "DATA", "/media/stick/photos"));
    // Unplugged: the folder is gone and the path now lies on the root filesystem.
    fake.Unmount("/media/stick");
    EXPECT_FALSE(CheckVolumeName(fake, "DATA", "/media/stick/photos"));

    // A failing query gives false even where an empty name would otherwise match the unlabelled
    // root.
    fake.FailOn(FakeOp::QueryVolume, "", EIO);
    EXPECT_FALSE(CheckVolumeName(fake, "", "/home/user"));
}

TEST_F(DriveInfoTest, DiskSpaceFillsOnlyTheOutputsGivenAndNoneOnFailure) {
    fake.SetDiskSpace("/media/stick", DiskSpace{1000, 600, 500});
    // Nonzero sentinels show which outputs are written.
    std::uint64_t total = 1, free = 2, available = 3;
    ASSERT_TRUE(GetDiskSpace(fake, "/media/stick/photos", &total, &free, &available));
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(free, 600u);
    EXPECT_EQ(available, 500u);

    std::uint64_t onlyTotal = 0;
    // Null pointers are skipped, so a caller can ask for the total alone.
    EXPECT_TRUE(GetDiskSpace(fake, "/media/stick", &onlyTotal, nullptr, nullptr));
    EXPECT_EQ(onlyTotal, 1000u);

    total = 1, free = 2, available = 3;
    // A relative path and a failing query both give false and leave all three sentinels as they
    // were.
    EXPECT_FALSE(GetDiskSpace(fake, "stick", &total, &free, &available));
    fake.FailOn(FakeOp::QueryDiskSpace, "", EIO);
    EXPECT_FALSE(GetDiskSpace(fake, "/media/stick", &total, &free, &available));
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(free, 2u);
    EXPECT_EQ(available, 3u);
}

// exFAT and NTFS through FUSE show only "fuseblk": taken as folding, so two copy folders
// differing in case are refused rather than merged into one.
TEST(FoldsCase, FilesystemsThatFoldOrMay) {
    for (const char* folds :
         {"vfat", "msdos", "fuse.fusefat", "exfat", "cifs", "smb3", "ntfs3", "fuseblk"})
        EXPECT_TRUE(FoldsCase(folds)) << folds;
    // Names are matched exactly: "VFAT" in upper case is not folding, and an empty type is not
    // either.
    for (const char* keeps : {"ext4", "btrfs", "xfs", "tmpfs", "iso9660", "nfs", "VFAT", ""})
        EXPECT_FALSE(FoldsCase(keeps)) << keeps;
}

} // namespace
} // namespace orv
