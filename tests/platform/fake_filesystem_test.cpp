// The fake must answer like a POSIX file system, so engine code tested on it behaves the same
// on the real one.

#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace orv {
namespace {

// Names are returned in the order the fake yields them, unsorted, so the order tests below can
// check that order. A stream that ends with an error also fails the calling test here.
std::vector<std::string> Names(FakePlatform& fake, const Path& folder) {
    std::vector<std::string> names;
    auto reader = fake.OpenFolder(folder);
    EXPECT_TRUE(reader.ok()) << folder;
    if (!reader.ok()) {
        return names;
    }
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        names.push_back(entry.name);
    }
    EXPECT_EQ((*reader)->error(), 0);
    return names;
}

class FakeFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The link holds the absolute target /data/sub, so the tests can reach sub's contents
        // through it.
        fake.AddFile("/data/file.txt", "abc");
        fake.AddFolder("/data/sub");
        fake.AddFile("/data/sub/inner", "x");
        fake.AddSymlink("/data/link", "/data/sub");
    }
    FakePlatform fake;
};

TEST_F(FakeFileSystemTest, StatusTellsMissingFromNotAFolderFromInjected) {
    // Only /data/sub carries an injected EACCES; every other error below comes from the path
    // itself. A trailing slash after a file gives ENOTDIR, and a relative or empty path gives
    // EINVAL.
    fake.FailOn(FakeOp::Status, "/data/sub", EACCES);
    struct Case {
        Path path;
        ErrorCode error;
    };
    const std::vector<Case> cases = {
        {"/data/missing", ENOENT},
        {"/nowhere/deeper/still", ENOENT},
        {"/data/file.txt/below", ENOTDIR},
        {"/data/file.txt/", ENOTDIR},
        {"/data/sub", EACCES},
        {"relative/path", EINVAL},
        {"", EINVAL},
    };
    for (const Case& c : cases) {
        const auto status = fake.Status(c.path);
        EXPECT_FALSE(status.ok()) << c.path;
        EXPECT_EQ(status.error(), c.error) << c.path;
    }
    // A final link is reported as a link; links on the way are followed.
    EXPECT_EQ(fake.Status("/data/link")->kind, EntryKind::Symlink);
    // inner holds "x", so a size of 1 shows the link on the way was followed.
    EXPECT_EQ(fake.Status("/data/link/inner")->size, 1u);
    EXPECT_EQ(fake.Status("/data/file.txt")->size, 3u);
}

TEST_F(FakeFileSystemTest, RemovalErrorsMatchPosix) {
    // A folder with contents gives ENOTEMPTY. RemoveFolder on the link gives ENOTDIR because a
    // final link is not followed. The root gives EBUSY.
    EXPECT_EQ(fake.RemoveFolder("/data/sub"), ENOTEMPTY);
    EXPECT_EQ(fake.RemoveFolder("/data/file.txt"), ENOTDIR);
    EXPECT_EQ(fake.RemoveFolder("/data/link"), ENOTDIR);
    EXPECT_EQ(fake.RemoveFile("/data/sub"), EISDIR);
    EXPECT_EQ(fake.RemoveFile("/data/gone"), ENOENT);
    EXPECT_EQ(fake.RemoveFolder("/"), EBUSY);

    // A link is removed as a link: its target stays.
    EXPECT_EQ(fake.RemoveFile("/data/link"), 0);
    EXPECT_TRUE(fake.Exists("/data/sub/inner"));

    // A read-only mode on the file does not stop its removal, as under POSIX, where removing an
    // entry depends on its folder.
    fake.SetReadOnly("/data/sub/inner");
    EXPECT_EQ(fake.RemoveFile("/data/sub/inner"), 0);
    EXPECT_EQ(fake.RemoveFolder("/data/sub"), 0);
    // Tree lists paths relative to the given folder; per the checks below, folders end in "/" and
    // links show " -> target".
    EXPECT_EQ(fake.Tree("/data"), std::vector<std::string>{"file.txt"});
}

TEST_F(FakeFileSystemTest, RenameFollowsPosixRules) {
    fake.AddFile("/data/other", "other");
    fake.AddFolder("/data/empty");
    fake.AddMount("/media/usb", FakeVolume{.label = "USB"});
    fake.AddFolder("/media/usb/in");
    struct Case {
        Path from;
        Path to;
        bool replace;
        ErrorCode error;
    };
    // Each rename here must fail and change nothing. Moves across the mount give EXDEV, renaming
    // the mount point itself gives EBUSY, and moving a folder into its own subfolder gives EINVAL.
    const std::vector<Case> cases = {
        {"/data/file.txt", "/data/other", false, EEXIST},
        {"/data/sub", "/data/file.txt", true, ENOTDIR},
        {"/data/file.txt", "/data/sub", true, EISDIR},
        {"/data/empty", "/data/sub", true, ENOTEMPTY},
        {"/data/sub", "/data/sub/inside", false, EINVAL},
        {"/data/file.txt", "/media/usb/file.txt", false, EXDEV},
        {"/data/file.txt", "/media/usb/in/file.txt", true, EXDEV},
        {"/media/usb", "/data/usb", false, EBUSY},
        {"/data/missing", "/data/new", false, ENOENT},
        {"/data/file.txt", "/data/nofolder/new", false, ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fake.Rename(c.from, c.to, c.replace), c.error) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(fake.ReadContent("/data/other"), "other");
    EXPECT_EQ(fake.ReadContent("/data/file.txt"), "abc");

    // A replacing rename moves the entry itself: /data/other then holds "abc" with the inode
    // file.txt had.
    const std::uint64_t inode = fake.Info("/data/file.txt")->inode;
    EXPECT_EQ(fake.Rename("/data/file.txt", "/data/other", true), 0);
    EXPECT_EQ(fake.ReadContent("/data/other"), "abc");
    EXPECT_EQ(fake.Info("/data/other")->inode, inode);
    EXPECT_FALSE(fake.Exists("/data/file.txt"));
    // sub may replace the empty folder. The link keeps its text "/data/sub", which no longer names
    // anything.
    EXPECT_EQ(fake.Rename("/data/sub", "/data/empty", true), 0);
    EXPECT_EQ(fake.Tree("/data"),
              (std::vector<std::string>{"empty/", "empty/inner", "link -> /data/sub", "other"}));
}

TEST_F(FakeFileSystemTest, SetOwnerWritableClearsReadOnlyButLeavesLinksAlone) {
    fake.SetMode("/data/file.txt", 0444);
    fake.SetMode("/data/sub", 0555);
    // Owner write is added to 0444, giving the 0644 checked below. On the link the call returns 0,
    // and sub, its target, stays read-only at 0555, so the link is not followed.
    EXPECT_EQ(fake.SetOwnerWritable("/data/file.txt"), 0);
    EXPECT_EQ(fake.SetOwnerWritable("/data/link"), 0);
    EXPECT_EQ(fake.SetOwnerWritable("/data/missing"), ENOENT);
    EXPECT_EQ(fake.Info("/data/file.txt")->mode, 0644u);
    EXPECT_TRUE(fake.Info("/data/sub")->IsReadOnly());
}

TEST_F(FakeFileSystemTest, NewEntriesTakeTheClockAndTouchTheirFolder) {
    // A parent mtime of 5 and a clock moved past the default make the touch of /data visible
    // below.
    fake.SetMtime("/data", 5);
    fake.SetNow(FakePlatform::kDefaultNowNs + 1000);
    ASSERT_EQ(fake.CreateFolder("/data/made"), 0);
    const EntryInfo made = *fake.Info("/data/made");
    EXPECT_EQ(made.birthNs, fake.NowNs());
    EXPECT_EQ(made.mtimeNs, fake.NowNs());
    EXPECT_EQ(fake.Info("/data")->mtimeNs, fake.NowNs());
    // A second create of the same name gives EEXIST, and a missing parent gives ENOENT.
    EXPECT_EQ(fake.CreateFolder("/data/made"), EEXIST);
    EXPECT_EQ(fake.CreateFolder("/data/no/parent"), ENOENT);
}

TEST_F(FakeFileSystemTest, CopyToTemporaryKeepsTimeAndModeAndRenamesIntoPlace) {
    // The clock is advanced 5 s, so the copy's birth time (now) differs from the source's 100,
    // while its mtime must stay 111.
    fake.AddFile("/src/a.txt", "payload", /*mtimeNs=*/111, /*birthNs=*/100);
    fake.SetMode("/src/a.txt", 0444);
    fake.AddFolder("/dst");
    fake.Advance(5'000'000'000);

    const auto temporary = fake.CopyToTemporary("/src/a.txt", "/dst/a.txt");
    ASSERT_TRUE(temporary.ok());
    // The temporary sits in the target's folder under another name, so the later rename never
    // crosses a filesystem.
    EXPECT_EQ(temporary->parent_path(), Path("/dst"));
    EXPECT_NE(temporary->filename(), Path("a.txt"));
    const EntryInfo copy = *fake.Info(*temporary);
    EXPECT_EQ(copy.mtimeNs, 111);
    EXPECT_EQ(copy.mode, 0444u);
    EXPECT_EQ(copy.birthNs, fake.NowNs());
    ASSERT_EQ(fake.Rename(*temporary, "/dst/a.txt", true), 0);
    EXPECT_EQ(fake.Tree("/dst"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(fake.ReadContent("/dst/a.txt"), "payload");

    // A link is copied as a link; an injected failure leaves nothing behind.
    const auto linkCopy = fake.CopyToTemporary("/data/link", "/dst/link");
    ASSERT_TRUE(linkCopy.ok());
    EXPECT_EQ(*fake.ReadSymlink(*linkCopy), "/data/sub");
    fake.FailOn(FakeOp::CopyToTemporary, "/dst/b.txt", EIO);
    EXPECT_EQ(fake.CopyToTemporary("/src/a.txt", "/dst/b.txt").error(), EIO);
    EXPECT_EQ(fake.Tree("/dst").size(), 2u);
    // A folder cannot be copied this way, so the call gives EISDIR.
    EXPECT_EQ(fake.CopyToTemporary("/data/sub", "/dst/sub").error(), EISDIR);
}

TEST_F(FakeFileSystemTest, CaseFoldingMountMatchesNamesAndKeepsTheStoredOne) {
    // Only names under this mount fold case.
    fake.AddMount("/media/stick", FakeVolume{.label = "STICK",
                                             .fsType = "vfat",
                                             .driveType = kDriveRemovable,
                                             .foldsCase = true});
    fake.AddFile("/media/stick/Photos/IMG.jpg", "jpg");

    // The lookup matches despite the different case, and the answer carries the name as stored.
    const auto status = fake.Status("/media/stick/photos/img.JPG");
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->name, "IMG.jpg");
    EXPECT_EQ(fake.CreateFolder("/media/stick/PHOTOS"), EEXIST);
    // Changing only the spelling: the name counts as taken unless replacing.
    EXPECT_EQ(fake.Rename("/media/stick/Photos", "/media/stick/photos", false), EEXIST);
    EXPECT_EQ(fake.Rename("/media/stick/Photos", "/media/stick/photos", true), 0);
    EXPECT_EQ(fake.Tree("/media/stick"), (std::vector<std::string>{"photos/", "photos/IMG.jpg"}));

    // Outside the mount, names stay case-sensitive.
    EXPECT_EQ(fake.Status("/DATA/file.txt").error(), ENOENT);
    EXPECT_EQ(fake.CreateFolder("/data/SUB"), 0);
}

TEST_F(FakeFileSystemTest, EnumerationOrderKnobs) {
    fake.AddFolder("/order");
    // Files are added in the order b, c, a, and a plain listing returns them in that order.
    for (const char* name : {"b", "c", "a"}) {
        fake.AddFile(Path("/order") / name);
    }
    EXPECT_EQ(Names(fake, "/order"), (std::vector<std::string>{"b", "c", "a"}));
    // Reversed turns the insertion order b c a into a c b.
    fake.SetOrder("/order", FakeOrder::Reversed);
    EXPECT_EQ(Names(fake, "/order"), (std::vector<std::string>{"a", "c", "b"}));
    // "c" comes first; "zz" names no entry and is skipped. The remaining names follow as b, a.
    fake.SetExplicitOrder("/order", {"c", "zz"});
    EXPECT_EQ(Names(fake, "/order"), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(fake.OpenFolder("/data/file.txt").error(), ENOTDIR);
    EXPECT_EQ(fake.OpenFolder("/gone").error(), ENOENT);
    // A final link is not followed, one on the way is.
    EXPECT_EQ(fake.OpenFolder("/data/link").error(), ENOTDIR);
    EXPECT_EQ(Names(fake, "/data/link/."), std::vector<std::string>{"inner"});
}

TEST_F(FakeFileSystemTest, EnumerationReportsEntriesThatVanishOrFail) {
    fake.AddFile("/walk/one");
    fake.AddFile("/walk/two");
    fake.AddFile("/walk/three");
    // Per the checks below: "two" is removed by the hook after the listing, so its status gives
    // ENOENT; "three" carries an injected EIO; "four" is added after the listing and never
    // appears. Neither failure ends the stream.
    fake.FailOn(FakeOp::EntryStatus, "/walk/three", EIO);
    int reads = 0;
    fake.SetHook([&](FakeOp op, const Path&) {
        if (op == FakeOp::ReadFolder && ++reads == 2) {
            fake.RemoveTree("/walk/two"); // gone between listing and status
            fake.AddFile("/walk/four");   // created after the listing was read: not seen
        }
    });

    auto reader = fake.OpenFolder("/walk");
    ASSERT_TRUE(reader.ok());
    EntryInfo entry;
    std::vector<std::pair<std::string, ErrorCode>> seen;
    while ((*reader)->Next(entry)) {
        seen.emplace_back(entry.name, (*reader)->statusError());
        if ((*reader)->statusError() != 0) {
            // An entry whose status failed comes with kind Other rather than a stale kind.
            EXPECT_EQ(entry.kind, EntryKind::Other);
        }
    }
    EXPECT_EQ((*reader)->error(), 0);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, ErrorCode>>{
                        {"one", 0}, {"two", ENOENT}, {"three", EIO}}));

    fake.SetHook(nullptr);
    // The failure is keyed to an entry's path and fires once. Reading /data is unaffected, and the
    // /walk stream yields one entry, then stops with EIO as its error.
    fake.FailOn(FakeOp::ReadFolder, "/walk/three", EIO, 1);
    EXPECT_EQ(Names(fake, "/data"), (std::vector<std::string>{"file.txt", "sub", "link"}));
    auto broken = fake.OpenFolder("/walk");
    ASSERT_TRUE(broken.ok());
    ASSERT_TRUE((*broken)->Next(entry));
    EXPECT_FALSE((*broken)->Next(entry));
    EXPECT_EQ((*broken)->error(), EIO);
}

TEST_F(FakeFileSystemTest, KindsStreamReadsTheStatusOfFoldersAndOfEntriesMadeToFail) {
    fake.AddFile("/walk/one");
    fake.AddFile("/walk/two");
    fake.AddFolder("/walk/sub");
    fake.AddFile("/walk/three");
    // An injected status failure stands for an entry whose listing gave no kind.
    fake.FailOn(FakeOp::EntryStatus, "/walk/three", EIO);
    int reads = 0;
    fake.SetHook([&](FakeOp op, const Path&) {
        if (op == FakeOp::ReadFolder && ++reads == 2) {
            fake.RemoveTree("/walk/two"); // the listing still names it, with its kind
            fake.RemoveTree("/walk/sub"); // a folder's status is read: gone
        }
    });

    auto reader = fake.OpenFolderKinds("/walk");
    ASSERT_TRUE(reader.ok());
    EntryInfo entry;
    std::vector<std::string> seen;
    while ((*reader)->Next(entry)) {
        seen.push_back(entry.name +
                       (entry.IsFile()     ? " file"
                        : entry.IsFolder() ? " folder"
                                           : "") +
                       " " + std::to_string((*reader)->statusError()) +
                       (entry.inode != 0 ? " whole" : ""));
    }
    EXPECT_EQ((*reader)->error(), 0);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"one file 0", "two file 0", "sub " + std::to_string(ENOENT),
                                        "three " + std::to_string(EIO)}));
    // Just one folder open is counted for the whole stream.
    EXPECT_EQ(fake.CallCount(FakeOp::OpenFolder), 1);
}

// Each status a stream reads is seen as one EntryStatus call on the entry: every entry for a
// whole stream, folders alone for a kinds-only one, none for a names-only one.
TEST_F(FakeFileSystemTest, StreamsAreSeenReadingTheStatusesTheyRead) {
    fake.AddFile("/walk/file");
    fake.AddFolder("/walk/sub");
    fake.AddSymlink("/walk/link", "file");
    std::vector<std::string> reads;
    fake.SetHook([&](FakeOp op, const Path& path) {
        // Only the status reads are recorded, by entry path, so each stream below can be checked
        // for which entries it read.
        if (op == FakeOp::EntryStatus)
            reads.push_back(path.native());
    });
    // Each stream gives the same names and kinds, folder marked with "/". Only the recorded status
    // reads differ, sorted for comparison.
    const auto readsOf = [&](Result<std::unique_ptr<FolderReader>> reader) {
        reads.clear();
        EntryInfo entry;
        std::vector<std::string> kinds;
        while ((*reader)->Next(entry))
            kinds.push_back(entry.name + (entry.IsFolder() ? "/" : ""));
        EXPECT_EQ(kinds, (std::vector<std::string>{"file", "sub/", "link"}));
        std::sort(reads.begin(), reads.end());
        return reads;
    };
    EXPECT_EQ(readsOf(fake.OpenFolder("/walk")),
              (std::vector<std::string>{"/walk/file", "/walk/link", "/walk/sub"}));
    EXPECT_EQ(readsOf(fake.OpenFolderKinds("/walk")), std::vector<std::string>{"/walk/sub"});
    EXPECT_EQ(readsOf(fake.OpenFolderNames("/walk")), std::vector<std::string>{});
}

TEST_F(FakeFileSystemTest, HeldFolderTakesFailuresAndHooksOnItsOwnWay) {
    fake.AddFolder("/dst");
    auto held = fake.HoldFolder("/dst");
    // The injected failure is keyed to the joined path /dst/file.txt and fires once. The second
    // call gives ENOENT because no such file exists.
    fake.FailOn(FakeOp::Status, "/dst/file.txt", EACCES, 1);
    EXPECT_EQ(held->Status("file.txt").error(), EACCES);
    EXPECT_EQ(held->Status("file.txt").error(), ENOENT);

    std::vector<std::pair<FakeOp, std::string>> calls;
    fake.SetHook([&](FakeOp op, const Path& path) { calls.emplace_back(op, path.native()); });
    // A placed copy shows up as two operations: a copy to a temporary from the source, then a
    // rename whose path lies in /dst.
    ASSERT_EQ(held->PlaceCopy("/data/file.txt", EntryKind::File, "a.txt"), 0);
    fake.SetHook(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(FakeOp::CopyToTemporary, std::string("/data/file.txt")));
    EXPECT_EQ(calls[1].first, FakeOp::Rename);
    EXPECT_EQ(Path(calls[1].second).parent_path(), Path("/dst"));

    // Failures on the target's name, before and after the copy, leave nothing behind.
    fake.FailOn(FakeOp::CopyToTemporary, "/dst/b.txt", ENOSPC, 1);
    EXPECT_EQ(held->PlaceCopy("/data/file.txt", EntryKind::File, "b.txt"), ENOSPC);
    fake.FailOn(FakeOp::Rename, "/dst/c.txt", EIO, 1);
    EXPECT_EQ(held->PlaceCopy("/data/file.txt", EntryKind::File, "c.txt"), EIO);
    // A name taken while the copy was made stays as it is.
    fake.SetHook([&](FakeOp op, const Path&) {
        if (op == FakeOp::Rename)
            fake.AddFile("/dst/d.txt", "theirs");
    });
    EXPECT_EQ(held->PlaceCopy("/data/file.txt", EntryKind::File, "d.txt"), EEXIST);
    fake.SetHook(nullptr);
    EXPECT_EQ(fake.Tree("/dst"), (std::vector<std::string>{"a.txt", "d.txt"}));
    EXPECT_EQ(fake.ReadContent("/dst/d.txt"), "theirs");

    // A folder that could not be held is worked on by path; a held one stays itself.
    fake.FailOn(FakeOp::HoldFolder, "/dst", EIO, 1);
    auto byPath = fake.HoldFolder("/dst");
    ASSERT_EQ(fake.Rename("/dst", "/moved", false), 0);
    EXPECT_EQ(byPath->Status("a.txt").error(), ENOENT);
    EXPECT_TRUE(held->Status("a.txt").ok());
    EXPECT_EQ(fake.CallCount(FakeOp::HoldFolder), 2);
}

TEST_F(FakeFileSystemTest, InjectedFailuresCountDownAndMatchAnyPathWhenEmpty) {
    // The failure is keyed to /data/x and fires twice; /data/y goes through in between. The failed
    // calls are counted too: 4 in all.
    fake.FailOn(FakeOp::CreateFolder, "/data/x", EACCES, 2);
    EXPECT_EQ(fake.CreateFolder("/data/x"), EACCES);
    EXPECT_EQ(fake.CreateFolder("/data/y"), 0);
    EXPECT_EQ(fake.CreateFolder("/data/x"), EACCES);
    EXPECT_EQ(fake.CreateFolder("/data/x"), 0);
    EXPECT_EQ(fake.CallCount(FakeOp::CreateFolder), 4);

    // An empty path matches any path, so both removals fail until ClearFailures drops the rule.
    fake.FailOn(FakeOp::RemoveFile, Path(), EIO);
    EXPECT_EQ(fake.RemoveFile("/data/file.txt"), EIO);
    EXPECT_EQ(fake.RemoveFile("/data/link"), EIO);
    fake.ClearFailures();
    EXPECT_EQ(fake.RemoveFile("/data/file.txt"), 0);
}

TEST_F(FakeFileSystemTest, NamesThatAreNotUtf8Survive) {
    // Names are kept as raw bytes, so a name that is not valid UTF-8 survives listing, rename and
    // read.
    const std::string name = "caf\xe9\xff";
    fake.AddFile(Path("/raw") / name, "bytes");
    EXPECT_EQ(Names(fake, "/raw"), std::vector<std::string>{name});
    ASSERT_EQ(fake.Rename(Path("/raw") / name, Path("/raw") / (name + "2"), false), 0);
    EXPECT_EQ(fake.ReadContent(Path("/raw") / (name + "2")), "bytes");
}

} // namespace
} // namespace orv
