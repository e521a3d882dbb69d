// The user's folders from the environment and user-dirs.dirs; identity; local time offsets.

#include "platform/linux/LinuxPlatform.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace orv {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Checks how LinuxPlatform finds the user's folders, the logon identity and local time offsets.
// SetUp points HOME at a folder inside the TempDir and unsets the XDG variables, so each test
// starts from defaults under that home. Tests then change variables or write a user-dirs.dirs and
// read GetSpecialFolder. Its results are expected to follow the environment at each call.
class LinuxPlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Set("HOME", home.string());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            env.Unset(name);
    }

    LinuxPlatform platform;
    TempDir dir;
    // home is built from dir, so dir must be declared before it, since members initialise in
    // declaration order; the folder itself is never created.
    Path home = dir / "home";
    ScopedEnv env;
};

TEST_F(LinuxPlacesTest, UserFoldersComeFromUserDirsWithDefaultsForMissingOnes) {
    // The lines cover a non-ASCII name, escaped quotes, a value equal to $HOME and an unquoted
    // relative value. They also cover a repeated key with spaces around '=', a longer key sharing
    // a prefix and a value with an embedded NUL.
    WriteFile(dir / "config" / "user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                 "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"/data/My \\\"Docs\\\"/\"\n"
                                                 "XDG_MUSIC_DIR=\"$HOME\"\n"
                                                 "XDG_PICTURES_DIR=relative/ignored\n"
                                                 "XDG_VIDEOS_DIR=\"$HOME/Old\"\n"
                                                 "  XDG_VIDEOS_DIR = \"$HOME/New\"\n"
                                                 "XDG_DOWNLOAD_DIR_EXTRA=\"$HOME/Wrong\"\n" +
                                                     // a NUL cuts no path short: not a value
                                                     std::string("XDG_DOWNLOAD_DIR=\"$HOME/Down") +
                                                     '\0' + "loads\"\n");
    env.Set("XDG_CONFIG_HOME", (dir / "config").string());

    struct Case {
        SpecialFolder which;
        Path expected;
    };
    // The later XDG_VIDEOS_DIR wins. The relative Pictures value and the NUL-bearing Downloads
    // value fall back to defaults under home. The longer key is not taken for Downloads, and
    // Documents loses its trailing slash with its escapes undone.
    const Case cases[] = {
        {SpecialFolder::Desktop, home / "デスクトップ"},
        {SpecialFolder::Documents, "/data/My \"Docs\""},
        {SpecialFolder::Music, home},
        {SpecialFolder::Pictures, home / "Pictures"},
        {SpecialFolder::Videos, home / "New"},
        {SpecialFolder::Downloads, home / "Downloads"},
        {SpecialFolder::Autostart, dir / "config" / "autostart"},
        {SpecialFolder::ConfigHome, dir / "config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        EXPECT_EQ(platform.GetSpecialFolder(c.which), c.expected);
    }
}

TEST_F(LinuxPlacesTest, BaseFoldersFollowTheEnvironmentAtEachCall) {
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::Home), home);
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::ConfigHome), home / ".config");
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::Autostart), home / ".config" / "autostart");
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::DataHome), home / ".local" / "share");
    // With XDG_RUNTIME_DIR unset, RuntimeDir is an empty path, not a default.
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::RuntimeDir), Path());
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::Desktop), home / "Desktop");

    env.Set("XDG_DATA_HOME", (dir / "data").string());
    env.Set("XDG_RUNTIME_DIR", "/run/user/1000/");
    // The relative XDG_CONFIG_HOME is ignored, so ConfigHome falls back to $HOME/.config, while
    // the runtime folder's trailing slash is dropped.
    env.Set("XDG_CONFIG_HOME", "not/absolute");
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::DataHome), dir / "data");
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::RuntimeDir), "/run/user/1000");
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::ConfigHome), home / ".config");

    // Without HOME the password database names the home folder.
    env.Unset("HOME");
    passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(platform.GetSpecialFolder(SpecialFolder::Home), Path(entry->pw_dir));
}

TEST(LinuxIdentityTest, LogonNameAndProgramPathDescribeThisProcess) {
    LinuxPlatform platform;
    passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(platform.LogonName(), entry->pw_name);
    // ProgramPath must match the kernel's /proc/self/exe link for this process.
    EXPECT_EQ(platform.ProgramPath(), std::filesystem::read_symlink("/proc/self/exe"));
    bool listed = false;
    // The current user must appear in ListUsers with both name and uid matching.
    for (const UserAccount& user : platform.ListUsers())
        listed = listed || (user.name == entry->pw_name && user.uid == getuid());
    EXPECT_TRUE(listed);
}

TEST(LinuxClockTest, UtcOffsetFollowsTheZoneRulesAndAChangedZone) {
    ScopedEnv env;
    LinuxPlatform platform;
    const std::int64_t winter = 1700000000; // 2023-11-14
    const std::int64_t summer = 1690000000; // 2023-07-22
    // POSIX TZ rule: CET-1 is one hour east of UTC, giving 3600. Summer time adds another hour,
    // giving 7200, between the last Sunday of March and the last Sunday of October.
    env.Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(platform.UtcOffsetAt(winter), 3600);
    EXPECT_EQ(platform.UtcOffsetAt(summer), 7200);
    // The new TZ must apply on the very next call; JST-9 has no summer rule, so the offset is 9 ×
    // 3600 = 32400.
    env.Set("TZ", "JST-9");
    EXPECT_EQ(platform.UtcOffsetAt(summer), 9 * 3600);
    env.Set("TZ", "UTC0");
    EXPECT_EQ(platform.UtcOffsetAt(summer), 0);
}

} // namespace
} // namespace orv
