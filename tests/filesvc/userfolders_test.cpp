/*
 * Tests the special-folder accessors and GetProfileSubFolder, all reading their paths from a
 * FakePlatform set up by each test.
 */
#include "filesvc/UserFolders.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// None of these folders is added to the fake, so the accessors give the configured paths without
// checking that they exist.
TEST(UserFolders, AccessorsGiveThePlatformFoldersWithoutAnExistenceTest) {
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::Desktop, "/home/u/Desktop");
    fake.SetSpecialFolder(SpecialFolder::Documents, "/home/u/Documents");
    fake.SetSpecialFolder(SpecialFolder::Music, "/home/u/Music");
    fake.SetSpecialFolder(SpecialFolder::Videos, "/home/u/Videos");
    fake.SetSpecialFolder(SpecialFolder::Pictures, "/home/u/Pictures");
    fake.SetSpecialFolder(SpecialFolder::Downloads, "/home/u/Downloads");
    fake.SetSpecialFolder(SpecialFolder::Autostart, "/home/u/.config/autostart");
    fake.SetSpecialFolder(SpecialFolder::Home, "/home/u");
    EXPECT_EQ(GetDesktopFolder(fake), Path("/home/u/Desktop"));
    EXPECT_EQ(GetDocumentsFolder(fake), Path("/home/u/Documents"));
    EXPECT_EQ(GetMusicFolder(fake), Path("/home/u/Music"));
    EXPECT_EQ(GetVideoFolder(fake), Path("/home/u/Videos"));
    EXPECT_EQ(GetPicturesFolder(fake), Path("/home/u/Pictures"));
    EXPECT_EQ(GetDownloadsFolder(fake), Path("/home/u/Downloads"));
    EXPECT_EQ(GetStartupFolder(fake), Path("/home/u/.config/autostart"));
    EXPECT_EQ(GetProfileFolder(fake), Path("/home/u"));
}

// Any entry under the home folder counts: a folder, a file or a link. The link counts even though
// its target is missing, so the link itself is what gets tested.
TEST(UserFolders, ProfileSubFolderOnlyWhenSomethingIsThere) {
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::Home, "/home/u");
    fake.AddFolder("/home/u/Contacts");
    fake.AddFile("/home/u/Links", "a file counts too");
    fake.AddSymlink("/home/u/Searches", "/nowhere"); // so does a dangling link
    EXPECT_EQ(GetProfileSubFolder(fake, "Contacts"), Path("/home/u/Contacts"));
    EXPECT_EQ(GetProfileSubFolder(fake, "Links"), Path("/home/u/Links"));
    EXPECT_EQ(GetProfileSubFolder(fake, "Searches"), Path("/home/u/Searches"));
    EXPECT_EQ(GetProfileSubFolder(fake, "Saved Games"), Path());
    // Empty, dot, dot-dot and names holding a separator all give an empty Path, even where the
    // path would reach an existing entry.
    for (const char* bad : {"", ".", "..", "../u/Contacts", "x/y"})
        EXPECT_EQ(GetProfileSubFolder(fake, bad), Path()) << bad;

    // With no home folder set, even a name that exists gives an empty Path.
    fake.SetSpecialFolder(SpecialFolder::Home, "");
    EXPECT_EQ(GetProfileSubFolder(fake, "Contacts"), Path());
}

} // namespace
} // namespace orv
