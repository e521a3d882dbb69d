// Status, folder streams, renames, whole files, exclusive opens and locks of the Linux backend.

#include "linux_test_child.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Tests the Linux backend's file operations, one behaviour per test, each in a fresh TempDir. The
// operations are status reads that do not follow links, folder streams, renames with and without
// replace, nanosecond times, atomic whole-file writes, exclusive opens and lock files. ReadAll
// drains a folder stream into a map keyed by entry name, optionally recording each entry's status
// error, so tests check kinds and sizes by name. Errors are compared as raw errno values returned
// by the platform calls. Two tests rerun themselves in a restricted or traced child before
// touching any file.
class LinuxFilesTest : public ::testing::Test {
protected:
    LinuxPlatform platform;
    TempDir dir;
};

// Calls Next until it returns false, then requires error() to be 0, so a stream that stopped on a
// failure is not taken as complete. A failed OpenFolder is reported as a test failure and gives an
// empty map.
std::map<std::string, EntryInfo> ReadAll(Platform& platform, const Path& folder,
                                         std::map<std::string, ErrorCode>* statusErrors = nullptr) {
    std::map<std::string, EntryInfo> entries;
    auto reader = platform.OpenFolder(folder);
    EXPECT_TRUE(reader.ok()) << reader.error();
    if (!reader)
        return entries;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        // statusError is read right after Next because it describes the entry just returned.
        if (statusErrors != nullptr)
            (*statusErrors)[entry.name] = (*reader)->statusError();
        entries[entry.name] = entry;
    }
    EXPECT_EQ((*reader)->error(), 0);
    return entries;
}

TEST_F(LinuxFilesTest, StatusNeverFollowsALinkAndNamesMissingPaths) {
    WriteFile(dir / "file", "12345");
    fs::create_directory(dir / "folder");
    fs::create_directory_symlink(dir / "folder", dir / "link");
    chmod((dir / "file").c_str(), 0444);

    auto file = platform.Status(dir / "file");
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(file->IsFile());
    EXPECT_EQ(file->name, "file");
    EXPECT_EQ(file->size, 5u);
    // 0444 clears every write bit, which IsReadOnly reports.
    EXPECT_TRUE(file->IsReadOnly());
    EXPECT_GT(file->mtimeNs, 0);
    EXPECT_GT(file->birthNs, 0);

    auto folder = platform.Status(dir / "folder");
    ASSERT_TRUE(folder.ok());
    EXPECT_TRUE(folder->IsFolder());
    // A folder's size is expected as 0, even though Linux filesystems commonly give folders a
    // nonzero st_size.
    EXPECT_EQ(folder->size, 0u);

    auto link = platform.Status(dir / "link");
    ASSERT_TRUE(link.ok());
    // The link points to a folder, yet Status reports the link itself.
    EXPECT_TRUE(link->IsSymlink());

    EXPECT_EQ(platform.Status(dir / "missing").error(), ENOENT);
    EXPECT_EQ(platform.Status(dir / "file" / "below").error(), ENOTDIR);
    // Only absolute paths are accepted; relative and empty ones give EINVAL.
    EXPECT_EQ(platform.Status("relative/path").error(), EINVAL);
    EXPECT_EQ(platform.Status("").error(), EINVAL);
}

TEST_F(LinuxFilesTest, FolderStreamGivesEveryEntryOnceWithoutDotsAndNeverEntersALink) {
    WriteFile(dir / "a.txt", "abc");
    fs::create_directory(dir / "sub");
    fs::create_symlink("a.txt", dir / "link");
    mkfifo((dir / "fifo").c_str(), 0600);

    auto entries = ReadAll(platform, dir.path());
    // Four entries, the fifo included, with . and .. left out.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries["a.txt"].kind, EntryKind::File);
    EXPECT_EQ(entries["a.txt"].size, 3u);
    EXPECT_EQ(entries["sub"].kind, EntryKind::Folder);
    EXPECT_EQ(entries["link"].kind, EntryKind::Symlink);
    // Anything that is not a file, folder or link, such as this FIFO, comes back as Other.
    EXPECT_EQ(entries["fifo"].kind, EntryKind::Other);

    fs::create_directory_symlink(dir / "sub", dir / "sublink");
    // Opening through a link to a folder fails rather than listing sub.
    EXPECT_FALSE(platform.OpenFolder(dir / "sublink").ok());
    EXPECT_EQ(platform.OpenFolder(dir / "missing").error(), ENOENT);
    EXPECT_EQ(platform.OpenFolder(dir / "a.txt").error(), ENOTDIR);
}

// A folder that may be listed but not searched: its names come back, their status does not.
TEST_F(LinuxFilesTest, EntryWhoseStatusFailsIsStillReturned) {
    // 0444 lets the names be read but not searched. The process only meets that denial once it
    // lacks the capabilities that override permission bits.
    ORV_RUN_WITHOUT_CAPABILITIES();
    WriteFile(dir / "closed" / "inner", "x");
    ASSERT_EQ(chmod((dir / "closed").c_str(), 0444), 0);

    std::map<std::string, ErrorCode> errors;
    auto entries = ReadAll(platform, dir / "closed", &errors);
    ASSERT_EQ(entries.size(), 1u);
    // The name still comes back, with kind Other and EACCES as its status error.
    EXPECT_EQ(entries["inner"].kind, EntryKind::Other);
    EXPECT_EQ(errors["inner"], EACCES);
}

TEST_F(LinuxFilesTest, NamesThatAreNotUtf8SurviveListingCopyAndRename) {
    // Both names hold bytes that are not valid UTF-8; they must pass through listing, copying and
    // renaming as raw bytes.
    const std::string latin1 = "caf\xE9";
    const std::string broken = "\xFF\xFE-copy";
    WriteFile(dir / latin1, "bytes");

    auto entries = ReadAll(platform, dir.path());
    ASSERT_EQ(entries.count(latin1), 1u);

    auto temporary = platform.CopyToTemporary(dir / latin1, dir / broken);
    ASSERT_TRUE(temporary.ok()) << temporary.error();
    // Renaming the temporary onto the still-free name, without replace, commits the copy.
    ASSERT_EQ(platform.Rename(*temporary, dir / broken, false), 0);
    EXPECT_EQ(ReadFile(dir / broken), "bytes");
    // A lone 0x80 byte appended keeps the name invalid as UTF-8.
    ASSERT_EQ(platform.Rename(dir / broken, dir / (broken + "\x80"), false), 0);

    entries = ReadAll(platform, dir.path());
    // Only the original and the renamed copy remain, with no temporary beside them.
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count(latin1), 1u);
    EXPECT_EQ(entries.count(broken + "\x80"), 1u);
}

TEST_F(LinuxFilesTest, RenameWithoutReplaceLeavesATakenNameAlone) {
    WriteFile(dir / "from", "new");
    WriteFile(dir / "to", "old");
    // Without replace, a taken name gives EEXIST and neither file changes.
    EXPECT_EQ(platform.Rename(dir / "from", dir / "to", false), EEXIST);
    EXPECT_EQ(ReadFile(dir / "from"), "new");
    EXPECT_EQ(ReadFile(dir / "to"), "old");

    EXPECT_EQ(platform.Rename(dir / "from", dir / "to", true), 0);
    EXPECT_EQ(ReadFile(dir / "to"), "new");
    EXPECT_FALSE(fs::exists(dir / "from"));
    // With the source gone, a second rename gives ENOENT even with replace.
    EXPECT_EQ(platform.Rename(dir / "from", dir / "to", true), ENOENT);
}

// vfat and some network filesystems refuse RENAME_NOREPLACE; a taken name must stay safe there.
TEST_F(LinuxFilesTest, RenameWithoutReplaceHoldsWhereTheFilesystemLacksTheFlag) {
    ORV_RERUN_IN_CHILD(lxtest::FailingSyscallWrapper("renameat2", "EINVAL"), lxtest::CanTrace(),
                       "strace cannot trace here");
    WriteFile(dir / "file", "new");
    WriteFile(dir / "taken", "old");
    WriteFile(dir / "folder" / "inner", "in");
    fs::create_directory(dir / "taken folder");

    EXPECT_EQ(platform.Rename(dir / "file", dir / "taken", false), EEXIST);
    // taken folder is empty, and plain rename(2) would replace an empty folder; EEXIST shows that
    // the fallback still refuses.
    EXPECT_EQ(platform.Rename(dir / "folder", dir / "taken folder", false), EEXIST);
    EXPECT_EQ(ReadFile(dir / "file"), "new");
    EXPECT_EQ(ReadFile(dir / "taken"), "old");
    EXPECT_TRUE(fs::is_empty(dir / "taken folder"));

    // Free names still work for files and folders, and a folder moves with its contents.
    EXPECT_EQ(platform.Rename(dir / "file", dir / "free", false), 0);
    EXPECT_EQ(platform.Rename(dir / "folder", dir / "free folder", false), 0);
    EXPECT_EQ(ReadFile(dir / "free"), "new");
    EXPECT_EQ(ReadFile(dir / "free folder" / "inner"), "in");
    EXPECT_FALSE(fs::exists(dir / "file"));
    EXPECT_FALSE(fs::exists(dir / "folder"));
}

TEST_F(LinuxFilesTest, LastWriteTimeIsSetToTheNanosecondAndNeverThroughALink) {
    WriteFile(dir / "a.txt", "a");
    fs::create_symlink(dir / "a.txt", dir / "link");
    const std::int64_t before = platform.Status(dir / "a.txt")->mtimeNs;
    // Seconds times 10^9 plus 123456789 ns; the exact value must come back.
    const std::int64_t ns = 1704067213LL * 1000000000LL + 123456789;

    // Setting through the link changes only the link's own time, so a.txt keeps the value read
    // before.
    ASSERT_EQ(platform.SetLastWriteTime(dir / "link", ns), 0);
    EXPECT_EQ(platform.Status(dir / "link")->mtimeNs, ns);
    EXPECT_EQ(platform.Status(dir / "a.txt")->mtimeNs, before);
    ASSERT_EQ(platform.SetLastWriteTime(dir / "a.txt", ns), 0);
    EXPECT_EQ(platform.Status(dir / "a.txt")->mtimeNs, ns);
    EXPECT_EQ(platform.SetLastWriteTime(dir / "missing", ns), ENOENT);
}

TEST_F(LinuxFilesTest, AFolderWithoutTheCaseFoldingAttributeDoesNotFold) {
    fs::create_directory(dir / "plain");
    auto held = platform.HoldFolder(dir / "plain");
    const Result<bool> folded = held->CaseFolded();
    // ENOTSUP where the filesystem has no such flags to read.
    if (folded)
        EXPECT_FALSE(*folded);
    else
        EXPECT_EQ(folded.error(), ENOTSUP);
}

TEST_F(LinuxFilesTest, SetOwnerWritableAddsOnlyTheOwnerWriteBit) {
    WriteFile(dir / "file", "x");
    chmod((dir / "file").c_str(), 0444);
    fs::create_symlink(dir / "file", dir / "link");

    EXPECT_EQ(platform.SetOwnerWritable(dir / "link"), 0);
    EXPECT_EQ(platform.Status(dir / "file")->mode, 0444u); // a link never passes it on
    // 0444 plus only the owner write bit 0200 gives 0644; group and others stay read-only.
    EXPECT_EQ(platform.SetOwnerWritable(dir / "file"), 0);
    EXPECT_EQ(platform.Status(dir / "file")->mode, 0644u);
}

TEST_F(LinuxFilesTest, WriteFileAtomicReplacesTheBytesAndKeepsTheMode) {
    WriteFile(dir / "settings", "old");
    chmod((dir / "settings").c_str(), 0600);
    // The content is replaced while the mode stays 0600 rather than becoming a fresh file's
    // default.
    ASSERT_EQ(platform.WriteFileAtomic(dir / "settings", "new text"), 0);
    EXPECT_EQ(ReadFile(dir / "settings"), "new text");
    EXPECT_EQ(platform.Status(dir / "settings")->mode, 0600u);
    EXPECT_EQ(platform.ReadWholeFile(dir / "settings").value(), "new text");
    EXPECT_EQ(ReadAll(platform, dir.path()).size(), 1u); // no temporary left beside it

    // A missing parent folder gives ENOENT and is not created.
    EXPECT_EQ(platform.WriteFileAtomic(dir / "missing" / "file", "x"), ENOENT);
    EXPECT_EQ(platform.ReadWholeFile(dir / "missing").error(), ENOENT);
    // A folder cannot be read whole and gives EISDIR.
    EXPECT_EQ(platform.ReadWholeFile(dir.path()).error(), EISDIR);
}

TEST_F(LinuxFilesTest, ExclusiveOpenIsRefusedWhileHeldAndARefusalDestroysNothing) {
    WriteFile(dir / "list", "recorded");
    auto reader = platform.OpenInput(dir / "list", true);
    ASSERT_TRUE(reader.ok());

    // true asks for an exclusive open. While reader holds its own, exclusive opens for reading or
    // writing get EWOULDBLOCK, and the refused truncating open must not have truncated.
    auto second = platform.OpenOutput(dir / "list", OutputMode::Truncate, true);
    EXPECT_EQ(second.error(), EWOULDBLOCK);
    EXPECT_EQ(ReadFile(dir / "list"), "recorded");
    EXPECT_EQ(platform.OpenInput(dir / "list", true).error(), EWOULDBLOCK);
    // A non-exclusive open is still allowed alongside the held one.
    EXPECT_TRUE(platform.OpenInput(dir / "list", false).ok());

    char buffer[16];
    auto got = (*reader)->Read(buffer, sizeof buffer);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(std::string(buffer, *got), "recorded");
    // Assigning a null result destroys the InputFile and ends its hold, so the exclusive writer
    // below can open.
    reader = Result<std::unique_ptr<InputFile>>(nullptr);

    auto writer = platform.OpenOutput(dir / "list", OutputMode::Truncate, true);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ((*writer)->Write("fresh", 5), 0);
    EXPECT_EQ((*writer)->Sync(), 0);
    EXPECT_EQ((*writer)->Close(), 0);
    // Writing after Close gives EBADF.
    EXPECT_EQ((*writer)->Write("late", 4), EBADF);
    EXPECT_EQ(ReadFile(dir / "list"), "fresh");

    // Append adds to the end of the existing bytes, and on a missing file it gives ENOENT rather
    // than creating one.
    auto appender = platform.OpenOutput(dir / "list", OutputMode::Append, false);
    ASSERT_TRUE(appender.ok());
    EXPECT_EQ((*appender)->Write("+more", 5), 0);
    EXPECT_EQ((*appender)->Close(), 0);
    EXPECT_EQ(ReadFile(dir / "list"), "fresh+more");
    EXPECT_EQ(platform.OpenOutput(dir / "none", OutputMode::Append, false).error(), ENOENT);
}

TEST_F(LinuxFilesTest, OutputIsNeverWrittenThroughALink) {
    WriteFile(dir / "real", "keep");
    fs::create_symlink(dir / "real", dir / "link");
    // The final path component is a link, so the open fails with ELOOP, the error an O_NOFOLLOW
    // open gives, and the link's target keeps its bytes.
    EXPECT_EQ(platform.OpenOutput(dir / "link", OutputMode::Truncate, false).error(), ELOOP);
    EXPECT_EQ(ReadFile(dir / "real"), "keep");
}

TEST_F(LinuxFilesTest, LockFileIsHeldUntilReleased) {
    auto first = platform.LockFile(dir / "instance.lock", false);
    ASSERT_TRUE(first.ok()) << first.error();
    // A second lock on the same path is refused with EWOULDBLOCK even within this process.
    EXPECT_EQ(platform.LockFile(dir / "instance.lock", false).error(), EWOULDBLOCK);
    // Destroying the FileLock releases it, so the next LockFile on the path succeeds.
    first = Result<std::unique_ptr<FileLock>>(nullptr);
    EXPECT_TRUE(platform.LockFile(dir / "instance.lock", false).ok());
}

TEST_F(LinuxFilesTest, SyncFilesystemTakesTheNearestExistingFolder) {
    // Folders that do not exist yet still sync, through the nearest existing one; a relative path
    // gives EINVAL.
    EXPECT_EQ(platform.SyncFilesystem(dir / "not" / "yet"), 0);
    EXPECT_EQ(platform.SyncFilesystem("relative"), EINVAL);
}

} // namespace
} // namespace orv
