/*
 * Tests the desktop integration on the real Linux platform inside a temporary home.
 * UpdateStartupShortcut writes or removes an autostart entry. UpdateForgetsShortcuts takes two
 * switches, one for a desktop symlink and one for bookmarks, and manages both for a given folder:
 * a GTK bookmarks line, and a KDE places entry when that file exists. The pure text helpers behind
 * them are checked directly on small strings. Most tests call an update twice or more to show that
 * it repeats safely, follows a moved path, and leaves the user's own files alone when switched
 * off.
 */
#include "desktop/AutostartEntry.h"
#include "desktop/Bookmarks.h"
#include "desktop/KdePlaces.h"
#include "desktop/Shortcuts.h"
#include "filesvc/PathUtil.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class ShortcutsTest : public ::testing::Test {
protected:
    ShortcutsTest() {
        env.Set("HOME", home.path().string());
        env.Set("XDG_CONFIG_HOME", (home / ".config").string());
        // With XDG_DATA_HOME unset, the KDE places file is looked for under the temporary home's
        // .local/share, which is where the places test creates it.
        env.Unset("XDG_DATA_HOME");
        fs::create_directories(home / "Desktop");
        // The link target exists as a real directory, so a later test can check that switching off
        // never removes it.
        fs::create_directories(forgets);
    }

    fs::path Autostart() const { return home / ".config/autostart/Orvanta.desktop"; }
    fs::path Link() const { return home / "Desktop/忘却フォルダ"; }
    fs::path Bookmarks() const { return home / ".config/gtk-3.0/bookmarks"; }

    test::TempDir home;
    test::ScopedEnv env;
    // This member is built from home, so it must stay declared after home.
    fs::path forgets = home / "$$忘却フォルダ";
    LinuxPlatform platform;
};

TEST_F(ShortcutsTest, StartupEntryFollowsTheSettingAndLeavesOtherEntriesAlone) {
    WriteFile(home / ".config/autostart/other.desktop", "[Desktop Entry]\nExec=other\n");
    UpdateStartupShortcut(platform, true);
    const std::string entry = ReadFile(Autostart());
    // The Exec value must be exactly the quoted program path from GetProgramPath, standing as a
    // whole line between newlines.
    EXPECT_NE(
        entry.find("\nExec=" + QuoteExecArgument(GetProgramPath(platform, true).string()) + "\n"),
        std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nComment=特殊なフォルダを作ります。\n"), std::string::npos);

    // Deleted by the user: made again while on.
    fs::remove(Autostart());
    UpdateStartupShortcut(platform, true);
    EXPECT_TRUE(fs::is_regular_file(Autostart()));

    // Off: the entry goes, even one the user wrote; the other entry stays.
    WriteFile(Autostart(), "[Desktop Entry]\nExec=by-hand\n");
    UpdateStartupShortcut(platform, false);
    // symlink_status makes even a dangling link count as still existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Autostart())));
    EXPECT_EQ(ReadFile(home / ".config/autostart/other.desktop"), "[Desktop Entry]\nExec=other\n");
}

TEST_F(ShortcutsTest, AutostartAndDesktopFoldersThatAreLinksAreFollowed) {
    // Both folders kept elsewhere, as a dotfiles set-up does.
    fs::create_directories(home / "dotfiles/autostart");
    fs::create_directories(home / "dotfiles/Desktop");
    fs::create_directories(home / ".config");
    fs::create_symlink(home / "dotfiles/autostart", home / ".config/autostart");
    fs::remove(home / "Desktop");
    // A relative link target, resolved against the home folder, checks that links are followed and
    // not only absolute ones.
    fs::create_symlink("dotfiles/Desktop", home / "Desktop");

    UpdateStartupShortcut(platform, true);
    UpdateForgetsShortcuts(platform, true, false, forgets);
    EXPECT_TRUE(fs::is_symlink(home / ".config/autostart"));
    EXPECT_TRUE(fs::is_regular_file(home / "dotfiles/autostart/Orvanta.desktop"));
    EXPECT_TRUE(fs::is_symlink(home / "dotfiles/Desktop/忘却フォルダ"));

    UpdateStartupShortcut(platform, false);
    EXPECT_FALSE(fs::exists(home / "dotfiles/autostart/Orvanta.desktop"));
    // Removing the entry deletes the file through the link and never the autostart link itself.
    EXPECT_TRUE(fs::is_symlink(home / ".config/autostart"));
}

TEST_F(ShortcutsTest, StartupEntryThatIsNoRegularFileIsNeverRemovedOrReplaced) {
    WriteFile(home / "dotfiles/Orvanta.desktop", "mine\n");
    fs::create_directories(home / ".config/autostart");
    fs::create_symlink(home / "dotfiles/Orvanta.desktop", Autostart());
    // Neither switching off nor switching on may remove or overwrite an entry that is a symlink.
    UpdateStartupShortcut(platform, false);
    UpdateStartupShortcut(platform, true);
    EXPECT_TRUE(fs::is_symlink(Autostart()));
    EXPECT_EQ(ReadFile(home / "dotfiles/Orvanta.desktop"), "mine\n");
}

TEST_F(ShortcutsTest, DesktopLinkIsMadeReplacedOnAPathChangeAndRemovedWhenOff) {
    UpdateForgetsShortcuts(platform, true, false, forgets);
    ASSERT_TRUE(fs::is_symlink(Link()));
    // The link points at the given path exactly as passed, with no canonical form.
    EXPECT_EQ(fs::read_symlink(Link()), forgets);

    const fs::path moved = home / "elsewhere";
    UpdateForgetsShortcuts(platform, true, false, moved);
    EXPECT_EQ(fs::read_symlink(Link()), moved);

    UpdateForgetsShortcuts(platform, false, false, moved);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
    EXPECT_TRUE(fs::is_directory(forgets)); // the folder itself is never touched
}

TEST_F(ShortcutsTest, TheUsersOwnFolderOrFileOfTheLinksNameSurvives) {
    WriteFile(Link() / "note.txt", "keep me");
    UpdateForgetsShortcuts(platform, true, false, forgets);
    UpdateForgetsShortcuts(platform, false, false, forgets);
    // A real directory with the link's name is neither replaced when on nor removed when off, and
    // its contents stay.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(Link())));
    EXPECT_EQ(ReadFile(Link() / "note.txt"), "keep me");

    fs::remove_all(Link());
    WriteFile(Link(), "a file");
    UpdateForgetsShortcuts(platform, true, false, forgets);
    EXPECT_EQ(ReadFile(Link()), "a file");
}

TEST_F(ShortcutsTest, NoDesktopFolderMeansNoLinkAndNoFolderMadeForIt) {
    fs::remove_all(home / "Desktop");
    UpdateForgetsShortcuts(platform, true, false, forgets);
    // Without a Desktop folder no link is made and no folder is created for it.
    EXPECT_FALSE(fs::exists(home / "Desktop"));
}

TEST_F(ShortcutsTest, BookmarkIsAddedMovedAndRemovedWithoutDisturbingOtherLines) {
    const std::string others = "file:///home/ann/Music Music\nsftp://host/srv\n";
    WriteFile(Bookmarks(), others);
    UpdateForgetsShortcuts(platform, false, true, forgets);
    // The bookmark is appended as a line of the form "URI space label newline" after the existing
    // lines.
    EXPECT_EQ(ReadFile(Bookmarks()), others + FileUri(forgets) + " 忘却フォルダ\n");

    // A new path takes the bookmark's place; lines added after it stay after it.
    WriteFile(Bookmarks(), ReadFile(Bookmarks()) + "file:///tmp tmp");
    UpdateForgetsShortcuts(platform, false, true, home / "new");
    EXPECT_EQ(ReadFile(Bookmarks()),
              others + FileUri(home / "new") + " 忘却フォルダ\nfile:///tmp tmp");

    UpdateForgetsShortcuts(platform, false, false, home / "new");
    EXPECT_EQ(ReadFile(Bookmarks()), others + "file:///tmp tmp");
}

TEST_F(ShortcutsTest, BookmarksFileIsMadeOnlyToAddALine) {
    // Switching off with no bookmarks file must not create an empty one.
    UpdateForgetsShortcuts(platform, false, false, forgets);
    EXPECT_FALSE(fs::exists(Bookmarks()));
    UpdateForgetsShortcuts(platform, false, true, forgets);
    EXPECT_EQ(ReadFile(Bookmarks()), FileUri(forgets) + " 忘却フォルダ\n");
}

TEST_F(ShortcutsTest, BookmarksFileKeptElsewhereIsEditedThroughItsLink) {
    WriteFile(home / "dotfiles/bookmarks", "file:///srv srv\n");
    fs::create_directories(Bookmarks().parent_path());
    // The relative link resolves to the dotfiles file; the edit goes into that target and the link
    // itself stays a link.
    fs::create_symlink("../../dotfiles/bookmarks", Bookmarks());
    UpdateForgetsShortcuts(platform, false, true, forgets);
    EXPECT_TRUE(fs::is_symlink(Bookmarks()));
    EXPECT_EQ(ReadFile(home / "dotfiles/bookmarks"),
              "file:///srv srv\n" + FileUri(forgets) + " 忘却フォルダ\n");
}

TEST_F(ShortcutsTest, KdePlacesAreKeptOnlyWhereTheFileExists) {
    const fs::path places = home / ".local/share/user-places.xbel";
    // Without an existing places file nothing is created, even with bookmarks on.
    UpdateForgetsShortcuts(platform, false, true, forgets);
    EXPECT_FALSE(fs::exists(places));

    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE xbel>\n"
                             "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/"
                             "desktop-bookmarks\">\n"
                             " <bookmark href=\"file:///home/ann\">\n"
                             "  <title>Home</title>\n"
                             "  <info><metadata><bookmark:icon name=\"user-home\"/></metadata>"
                             "</info>\n"
                             " </bookmark>\n";
    const std::string tail = " <bookmark href=\"trash:/\">\n  <title>Trash</title>\n </bookmark>\n"
                             "</xbel>\n";
    WriteFile(places, head + tail);
    UpdateForgetsShortcuts(platform, false, true, forgets);
    const std::string ours = " <bookmark href=\"" + FileUri(forgets) +
                             "\">\n  <title>忘却フォルダ</title>\n </bookmark>\n";
    // tail.size() - 8 drops the 8 characters of the closing tag and its newline, so the expected
    // text has our entry just before the closing tag, after every existing bookmark.
    EXPECT_EQ(ReadFile(places), head + tail.substr(0, tail.size() - 8) + ours + "</xbel>\n");

    // A new path keeps the entry's place; turning it off leaves the file as it was.
    UpdateForgetsShortcuts(platform, false, true, home / "new");
    const std::string moved = " <bookmark href=\"" + FileUri(home / "new") +
                              "\">\n  <title>忘却フォルダ</title>\n </bookmark>\n";
    EXPECT_EQ(ReadFile(places), head + tail.substr(0, tail.size() - 8) + moved + "</xbel>\n");
    UpdateForgetsShortcuts(platform, false, false, home / "new");
    // Switching off gives back the original bytes exactly, including the indentation around the
    // removed entry.
    EXPECT_EQ(ReadFile(places), head + tail);
}

TEST(ShortcutTexts, XbelWithoutItsEndIsLeftAlone) {
    // With no closing tag the text comes back unchanged. An empty URI removes every bookmark
    // titled with the label, duplicates included.
    EXPECT_EQ(SetXbelBookmark("<xbel>\n <bookmark", "L", "file:///x"), "<xbel>\n <bookmark");
    EXPECT_EQ(SetXbelBookmark("<xbel>\n <bookmark href=\"a\"><title>L</title></bookmark>\n"
                              " <bookmark href=\"b\"><title>L</title></bookmark>\n</xbel>\n",
                              "L", ""),
              "<xbel>\n</xbel>\n");
}

// Damaged places: an element of ours that closes after the document, or one opened inside a
// start left open. The document keeps its end, the damaged text stays, and a second change
// finds the first one's element.
TEST(ShortcutTexts, DamagedXbelKeepsItsEndAndItsText) {
    const std::string damaged = "<xbel><bookmark <bookmark href=\"x\"><title>L</title>"
                                "</xbel></bookmark>";
    const std::string set = SetXbelBookmark(damaged, "L", "file:///y");
    EXPECT_EQ(set, "<xbel><bookmark <bookmark href=\"x\"><title>L</title> <bookmark "
                   "href=\"file:///y\">\n  <title>L</title>\n </bookmark>\n</xbel></bookmark>");
    // Setting the same values a second time returns identical text, so the helper finds the
    // element it added before.
    EXPECT_EQ(SetXbelBookmark(set, "L", "file:///y"), set);
}

TEST(ShortcutTexts, FileUriEncodesEveryByteOutsideThePlainSet) {
    // Each byte outside the plain set becomes a percent sign and two uppercase hex digits, so a
    // space gives %20, '$' gives %24, and each UTF-8 byte of a character is encoded on its own.
    EXPECT_EQ(FileUri("/home/a b/$$忘却"), "file:///home/a%20b/%24%24%E5%BF%98%E5%8D%B4");
    // An invalid UTF-8 byte such as 0xFF is still encoded as %FF; tilde, hyphen, dot and
    // underscore pass through unchanged.
    EXPECT_EQ(FileUri(std::string("/x\xff~-._")), "file:///x%FF~-._");
}

TEST(ShortcutTexts, ExecArgumentsAreQuotedAndEscapedInBothLayers) {
    struct Case {
        std::string in;
        std::string out;
    };
    // A space forces double quotes. Inside quotes, '$', backquote, '"' and backslash get a
    // backslash, and the desktop-file string escape then doubles every backslash: '$' becomes two
    // backslashes then '$', and one backslash becomes four. '%' is doubled even without quotes,
    // and non-ASCII text passes through unchanged.
    const std::vector<Case> cases{
        {"/usr/bin/orvanta", "/usr/bin/orvanta"},
        {"/opt/my apps/orvanta", "\"/opt/my apps/orvanta\""},
        {"/opt/$x/`y`/\"z\"", "\"/opt/\\\\$x/\\\\`y\\\\`/\\\\\"z\\\\\"\""},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
        {"/opt/100%/orvanta", "/opt/100%%/orvanta"},
        {"/opt/日本/orvanta", "/opt/日本/orvanta"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteExecArgument(c.in), c.out) << c.in;
    // A relative path, invalid UTF-8 or an embedded newline all make AutostartEntryText give no
    // entry text at all.
    EXPECT_FALSE(AutostartEntryText("relative/orvanta"));
    EXPECT_FALSE(AutostartEntryText(std::string("/opt/\xff/orvanta")));
    EXPECT_FALSE(AutostartEntryText("/opt/a\nb"));
}

TEST(ShortcutTexts, SetBookmarkLineTouchesOnlyLinesWithTheLabel) {
    // Only the first line with the label gets the new URI and the later duplicates are dropped.
    // CRLF endings are kept, a missing final newline is added before appending, "b  L" with two
    // spaces does not match, and removing from empty text gives empty text.
    EXPECT_EQ(SetBookmarkLine("a A\nx L\nb B\nx L\n", "L", "y"), "a A\ny L\nb B\n");
    EXPECT_EQ(SetBookmarkLine("a A\r\nx L\r\n", "L", ""), "a A\r\n");
    EXPECT_EQ(SetBookmarkLine("a A", "L", "y"), "a A\ny L\n");
    EXPECT_EQ(SetBookmarkLine("a L2\nb  L\n", "L", ""), "a L2\nb  L\n");
    EXPECT_EQ(SetBookmarkLine("", "L", ""), "");
}

} // namespace
} // namespace orv
