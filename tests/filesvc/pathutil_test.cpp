/*
 * Covers the path helpers: NormalizePath, the folder-chain creators on the fake, GetPathLeaf,
 * RemoveNameChars, the ";"-separated JoinFields and TakeField, GetRootLength, FormatLocalTime and
 * GetProgramPath. NormalizePath works on the text alone and refuses anything not absolute.
 * CreateDirectoryChain returns a bool, and MakeFolderChain the errno, for the same walk. The walk
 * checks each level with Status and creates only the missing ones. It refuses relative paths,
 * files and links before touching anything, and accepts a level another process makes in the
 * meantime.
 */
#include "filesvc/PathUtil.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orv {
namespace {

struct NormalizeCase {
    std::string input;
    std::optional<std::string> expected;
};

TEST(NormalizePath, AbsoluteFormsAndRefusals) {
    // Normalizing is purely textual: ".." above the root stays at "/", "..." is an ordinary name,
    // and "~" is not expanded, so "~/a" is relative and refused.
    const std::vector<NormalizeCase> cases = {
        {"/", "/"},
        {"/a/b", "/a/b"},
        {"/a/b/", "/a/b"},
        {"//a///b//", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/x/../b", "/a/b"},
        {"/..", "/"},
        {"/a/../..", "/"},
        {"/a/...", "/a/..."},
        {"/a/\xff\xfe", "/a/\xff\xfe"}, // not UTF-8, kept byte for byte
        {"", std::nullopt},
        {"a/b", std::nullopt},
        {"./a", std::nullopt},
        {"~/a", std::nullopt},
    };
    for (const auto& c : cases) {
        auto result = NormalizePath(c.input);
        if (!c.expected) {
            EXPECT_FALSE(result) << c.input;
        } else {
            ASSERT_TRUE(result) << c.input;
            EXPECT_EQ(result->native(), *c.expected) << c.input;
        }
    }
}

class CreateDirectoryChainTest : public ::testing::Test {
protected:
    FakePlatform fake;
};

// Only y and z are missing, so exactly two creations happen.
TEST_F(CreateDirectoryChainTest, CreatesEveryMissingLevelBelowAnExistingOne) {
    fake.AddFolder("/x");
    EXPECT_TRUE(CreateDirectoryChain(fake, "/x/y/z"));
    EXPECT_EQ(fake.Tree("/x"), (std::vector<std::string>{"y/", "y/z/"}));
    EXPECT_EQ(fake.CallCount(FakeOp::CreateFolder), 2);
    // Existing levels are left alone; a trailing "/" names the same folder.
    EXPECT_TRUE(CreateDirectoryChain(fake, "/x/y/z/"));
    EXPECT_EQ(fake.CallCount(FakeOp::CreateFolder), 2);
}

TEST_F(CreateDirectoryChainTest, RootExistsAlready) {
    EXPECT_TRUE(CreateDirectoryChain(fake, "/"));
    EXPECT_EQ(fake.CallCount(FakeOp::CreateFolder), 0);
}

TEST_F(CreateDirectoryChainTest, RefusesEmptyAndRelativePathsWithoutTouchingAnything) {
    // Relative and empty paths are refused before any Status call, with EINVAL from
    // MakeFolderChain.
    for (const char* path : {"", "a", "a/b", "./a"}) {
        EXPECT_FALSE(CreateDirectoryChain(fake, path)) << path;
        EXPECT_EQ(MakeFolderChain(fake, path), EINVAL) << path;
    }
    EXPECT_EQ(fake.CallCount(FakeOp::CreateFolder), 0);
    EXPECT_EQ(fake.CallCount(FakeOp::Status), 0);
}

// A file in the chain gives ENOTDIR; the file is not replaced and nothing is created.
TEST_F(CreateDirectoryChainTest, StopsAtALevelThatIsAFile) {
    fake.AddFile("/x/file", "data");
    EXPECT_FALSE(CreateDirectoryChain(fake, "/x/file/y"));
    EXPECT_EQ(MakeFolderChain(fake, "/x/file/y"), ENOTDIR);
    EXPECT_EQ(fake.ReadContent("/x/file"), "data");
    EXPECT_EQ(fake.CallCount(FakeOp::CreateFolder), 0);
}

// A link to a folder is refused both in the middle of the chain and as the last level, so nothing
// is ever created through it.
TEST_F(CreateDirectoryChainTest, ALinkToAFolderIsNotAFolderLevel) {
    fake.AddFolder("/real");
    fake.AddSymlink("/x/link", "/real");
    EXPECT_FALSE(CreateDirectoryChain(fake, "/x/link/y"));
    EXPECT_FALSE(CreateDirectoryChain(fake, "/x/link"));
    EXPECT_FALSE(fake.Exists("/real/y"));
}

TEST_F(CreateDirectoryChainTest, FailedCreationLeavesTheLevelsAlreadyMade) {
    // Creating c fails with EACCES, and the a and b already made are not rolled back.
    fake.FailOn(FakeOp::CreateFolder, "/a/b/c", EACCES);
    EXPECT_EQ(MakeFolderChain(fake, "/a/b/c/d"), EACCES);
    EXPECT_TRUE(fake.Exists("/a/b"));
    EXPECT_FALSE(fake.Exists("/a/b/c"));
}

TEST_F(CreateDirectoryChainTest, ALevelMadeMeanwhileByAnotherIsAccepted) {
    // Status says missing, then someone creates the folder before we do.
    fake.FailOn(FakeOp::Status, "/a", ENOENT, 1);
    fake.AddFolder("/a");
    EXPECT_TRUE(CreateDirectoryChain(fake, "/a/b"));
    EXPECT_TRUE(fake.Exists("/a/b"));
}

struct LeafCase {
    std::string path;
    std::string leaf;
};

TEST(GetPathLeaf, TextAfterTheLastSlash) {
    // A trailing slash gives an empty leaf, and a path without a slash is its own leaf.
    const std::vector<LeafCase> cases = {
        {"/a/b/c.txt", "c.txt"}, {"name", "name"}, {"/a/b/", ""}, {"/", ""}, {"", ""},
        {"/a/\xff", "\xff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPathLeaf(c.path), c.leaf) << c.path;
}

TEST(RemoveNameChars, RemovesExactlyTheElevenReservedCharacters) {
    EXPECT_EQ(RemoveNameChars("a:b;c|d"), "abcd");
    // All eleven reserved characters together leave nothing.
    EXPECT_EQ(RemoveNameChars("\\/:,;*?\"<>|"), "");
    // Full-width look-alikes, spaces, dots and other ASCII punctuation stay.
    EXPECT_EQ(RemoveNameChars("a：b；c｜d e.f-g_h'i"), "a：b；c｜d e.f-g_h'i");
}

TEST(JoinAndTakeFields, RoundTripAndUnchangedRecordWithoutSeparator) {
    // JoinFields puts ";" between its two arguments, so nesting builds "a;b;c".
    std::string record = JoinFields("a", JoinFields("b", "c"));
    EXPECT_EQ(record, "a;b;c");
    EXPECT_EQ(TakeField(record), "a");
    EXPECT_EQ(record, "b;c");
    EXPECT_EQ(TakeField(record), "b");
    EXPECT_EQ(record, "c");
    // The last field is what remains; taking again gives nothing and changes nothing.
    EXPECT_EQ(TakeField(record), "");
    EXPECT_EQ(record, "c");

    std::string leadingEmpty = ";x";
    // A leading ";" gives an empty first field and drops the separator.
    EXPECT_EQ(TakeField(leadingEmpty), "");
    EXPECT_EQ(leadingEmpty, "x");
    std::string empty;
    EXPECT_EQ(TakeField(empty), "");
    EXPECT_EQ(empty, "");
}

struct RootCase {
    std::string path;
    std::string root;
    std::size_t length;
};

TEST(GetRootLength, MatchesOnlyWholeLeadingFolders) {
    // The result is the root's length when the root is made of whole leading folders of the path,
    // else 0. The match is case-sensitive, and relative paths work too.
    const std::vector<RootCase> cases = {
        {"/a/b.txt", "/a", 2},   {"/a", "/a", 2},
        {"/a/b/c/d", "/a/b", 4}, {"/ab", "/a", 0}, // a prefix, but not a whole folder
        {"/A/x.txt", "/a", 0},                     // case differs
        {"/a", "/a/b", 0},                         // root longer than path
        {"/x/a/b", "/a", 0},                       // the root must lead the path
        {"rel/a", "rel", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRootLength(c.path, c.root), c.length) << c.path << " in " << c.root;
        // When the root is shorter than the path, the character at its length is "/", so the rest
        // of the path starts at that separator.
        if (c.length != 0 && c.length < c.path.size()) {
            EXPECT_EQ(c.path[c.length], '/') << "rest starts with the separator";
        }
    }
}

struct TimeCase {
    const char* format;
    std::int64_t seconds;
    std::int32_t offset;
    std::string text;
};

TEST(FormatLocalTime, ShiftsByTheGivenOffsetOnly) {
    // Seconds since 1970 are shifted by the given offset only, with no time zone looked up. For
    // 1710430200 an offset of +9 h crosses midnight into the next day, and -1 s gives the last
    // second of 1969.
    const std::vector<TimeCase> cases = {
        {"%Y%m%d%H%M%S", 1710430200, 0, "20240314153000"},
        {"%Y%m%d%H%M%S", 1710430200, 9 * 3600, "20240315003000"},
        {"%Y%m%d%H%M%S", 1710430200, -5 * 3600, "20240314103000"},
        {"%m%d-%H%M", 1710430200, 0, "0314-1530"},
        {"%m/%d-%H:%M", 1734255000, 0, "12/15-09:30"},
        {"%Y%m%d%H%M%S", 0, 0, "19700101000000"},
        {"%Y%m%d%H%M%S", -1, 0, "19691231235959"},
        {"%Y%m%d%H%M%S", 951782400, 0, "20000229000000"}, // leap day
        {"%j %a %w", 951782400, 0, "060 Tue 2"},          // day of year and weekday filled
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLocalTime(c.format, c.seconds, c.offset), c.text)
            << c.format << " " << c.seconds;
}

TEST(FormatLocalTime, EmptyWhenItCannotBeConvertedOrDoesNotFit) {
    // Seconds that cannot become a date give "", as does an empty format. Output of 127 characters
    // fits but 128 gives "", so the result is capped at 127.
    EXPECT_EQ(FormatLocalTime("%Y", INT64_MAX, 0), "");
    EXPECT_EQ(FormatLocalTime("%Y", INT64_MIN, 3600), "");
    EXPECT_EQ(FormatLocalTime("", 0, 0), "");
    EXPECT_EQ(FormatLocalTime(std::string(127, 'x'), 0, 0), std::string(127, 'x'));
    EXPECT_EQ(FormatLocalTime(std::string(128, 'x'), 0, 0), "");
}

TEST(GetProgramPath, FullPathOrItsFolder) {
    FakePlatform fake;
    fake.SetProgramPath("/opt/orvanta/bin/orvanta");
    EXPECT_EQ(GetProgramPath(fake, true), Path("/opt/orvanta/bin/orvanta"));
    EXPECT_EQ(GetProgramPath(fake, false), Path("/opt/orvanta/bin"));
    fake.SetProgramPath("/orvanta");
    // A program in the root folder has "/" as its folder.
    EXPECT_EQ(GetProgramPath(fake, false), Path("/"));
}

} // namespace
} // namespace orv
