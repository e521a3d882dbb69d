// The walks hold folders, stream kinds and flush entries through calls each backend serves in
// its own way; engine tests run on the fake, so the fake must answer these as the real one
// does. Each case runs the same steps through the Platform interface on both and checks both
// against the answer expected.

#include "linux_test_child.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orv {
namespace {

// Gives each error code a readable name so that observations compare as plain text and a mismatch
// shows up in the failure output. Zero reads "ok", which is how a call returning 0 appears in
// every observation line. Any code not listed falls to "errno N" rather than being lost.
std::string ErrorName(ErrorCode error) {
    switch (error) {
    case 0:
        return "ok";
    case ENOENT:
        return "ENOENT";
    case ENOTDIR:
        return "ENOTDIR";
    case EISDIR:
        return "EISDIR";
    case ELOOP:
        return "ELOOP";
    case EINVAL:
        return "EINVAL";
    case EEXIST:
        return "EEXIST";
    default:
        return "errno " + std::to_string(error);
    }
}

// A failed status reads as its error name. A file also carries its size, so "file 5" shows that a
// copy of src/file.txt ("12345") brought all five bytes.
std::string Describe(const Result<EntryInfo>& status) {
    if (!status)
        return ErrorName(status.error());
    // Other breaks out to the return below the switch, so Other and any unlisted kind both read
    // "other".
    switch (status->kind) {
    case EntryKind::File:
        return "file " + std::to_string(status->size);
    case EntryKind::Folder:
        return "folder";
    case EntryKind::Symlink:
        return "link";
    case EntryKind::Other:
        break;
    }
    return "other";
}

// Sorted names of a folder, temporaries included.
std::string Listing(Platform& platform, const Path& folder) {
    // If the folder cannot be opened, the error name stands in place of the list, e.g. "ENOENT",
    // so the line still compares against the expected text.
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return ErrorName(reader.error());
    std::vector<std::string> names;
    EntryInfo entry;
    while ((*reader)->Next(entry))
        names.push_back(entry.name);
    // The backends may yield names in different orders, so only the sorted set is compared.
    std::sort(names.begin(), names.end());
    std::string text;
    // Names are joined by single spaces inside brackets, e.g. "[new.txt x.txt]"; an empty folder
    // reads "[]".
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return "[" + text + "]";
}

void MakeFile(Platform& platform, const Path& path, const std::string& content) {
    // The false is the non-exclusive open (the fake tests pass true for exclusive). Truncate makes
    // a second call replace the content. A fatal ASSERT here only leaves this helper, and the
    // calling test carries on.
    auto file = platform.OpenOutput(path, OutputMode::Truncate, false);
    ASSERT_TRUE(file) << path << ": " << ErrorName(file.error());
    ASSERT_EQ((*file)->Write(content.data(), content.size()), 0);
    ASSERT_EQ((*file)->Close(), 0);
}

// What every case starts from, below `root`:
//   src/file.txt ("12345"), src/link -> file.txt, src/sub/
//   dst/x.txt ("x")
void MakeTree(Platform& platform, const Path& root) {
    // The root must not exist yet, since CreateFolder must return 0. The folder list is ordered
    // parent first because src/sub needs src.
    ASSERT_EQ(platform.CreateFolder(root), 0);
    for (const char* folder : {"src", "src/sub", "dst"})
        ASSERT_EQ(platform.CreateFolder(root / folder), 0);
    MakeFile(platform, root / "src/file.txt", "12345");
    // The link target is the relative text "file.txt", so it resolves inside src. A copy of the
    // link keeps that same text, which is why one case expects "l2 -> file.txt".
    ASSERT_EQ(platform.CreateSymlink("file.txt", root / "src/link"), 0);
    MakeFile(platform, root / "dst/x.txt", "x");
}

// Runs the steps of one case and says what came of them, one line per observation.
using Steps = std::function<std::vector<std::string>(Platform&, const Path& root)>;

// What a stream of one folder gave, sorted: each entry's kind, and whether its status came too.
std::vector<std::string> StreamedKinds(Result<std::unique_ptr<FolderReader>> reader) {
    // When the stream could not be opened, the one line is the open error, with no "end" line.
    if (!reader)
        return {ErrorName(reader.error())};
    std::vector<std::string> seen;
    EntryInfo entry;
    // Each line is the entry's name, its kind as Describe gives it, " with status" when the inode
    // was filled, and the stream's error for that entry. A file whose status was not read shows
    // size 0.
    while ((*reader)->Next(entry))
        seen.push_back(entry.name + ": " + Describe(entry) +
                       (entry.inode != 0 ? " with status" : "") + " " +
                       ErrorName((*reader)->statusError()));
    // The entries are sorted first and the "end" line is added afterwards, so the stream's final
    // error always stays last.
    std::sort(seen.begin(), seen.end());
    seen.push_back("end " + ErrorName((*reader)->error()));
    return seen;
}

// The name becomes the gtest parameter name. Only the Linux run is checked against expected; the
// fake is checked against the Linux run.
struct AgreementCase {
    const char* name;
    Steps steps;
    std::vector<std::string> expected;
};

// Lets gtest print a failing case by its name instead of the bytes of the struct.
void PrintTo(const AgreementCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Place(HeldFolder& held, const Path& source, EntryKind kind, const std::string& name) {
    return "place " + name + ": " + ErrorName(held.PlaceCopy(source, kind, name));
}

const AgreementCase kCases[] = {
    {"HeldFolderFollowsItsMove",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         // The folder is held before the rename, so it follows dst to "moved": x.txt is still
         // found through it, and the placed copy lands in moved, not at the old path.
         auto held = p.HoldFolder(root / "dst");
         p.Rename(root / "dst", root / "moved", false);
         return {"x.txt: " + Describe(held->Status("x.txt")),
                 Place(*held, root / "src/file.txt", EntryKind::File, "new.txt"),
                 "moved: " + Listing(p, root / "moved"),
                 "moved/new.txt: " + Describe(p.Status(root / "moved/new.txt"))};
     },
     {"x.txt: file 1", "place new.txt: ok", "moved: [new.txt x.txt]", "moved/new.txt: file 5"}},

    {"HeldFolderStaysWhenAnotherTakesItsPlace",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         // A new dst with y.txt takes the old name. The held folder still answers from the renamed
         // one, now "old": y.txt is missing there, and new.txt is placed there too.
         auto held = p.HoldFolder(root / "dst");
         p.Rename(root / "dst", root / "old", false);
         p.CreateFolder(root / "dst");
         MakeFile(p, root / "dst/y.txt", "yy");
         return {"x.txt: " + Describe(held->Status("x.txt")),
                 "y.txt: " + Describe(held->Status("y.txt")),
                 Place(*held, root / "src/file.txt", EntryKind::File, "new.txt"),
                 "old: " + Listing(p, root / "old"), "dst: " + Listing(p, root / "dst")};
     },
     {"x.txt: file 1", "y.txt: ENOENT", "place new.txt: ok", "old: [new.txt x.txt]",
      "dst: [y.txt]"}},

    {"RemovedHeldFolderHoldsNothingAndTakesNothing",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         // The held folder is removed and rebuilt by path with a fresh x.txt. The held one sees
         // none of that: it reports ENOENT for both calls, and the new dst keeps only its own
         // x.txt.
         auto held = p.HoldFolder(root / "dst");
         p.RemoveFile(root / "dst/x.txt");
         p.RemoveFolder(root / "dst");
         p.CreateFolder(root / "dst");
         MakeFile(p, root / "dst/x.txt", "again");
         return {"x.txt: " + Describe(held->Status("x.txt")),
                 Place(*held, root / "src/file.txt", EntryKind::File, "new.txt"),
                 "dst: " + Listing(p, root / "dst")};
     },
     {"x.txt: ENOENT", "place new.txt: ENOENT", "dst: [x.txt]"}},

    {"FolderMissingWhenHeldIsWorkedOnByPath",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         // "later" does not exist when held, so the expected lines show that the hold then works
         // by path. It sees the folder and file that are made afterwards and places into them.
         auto held = p.HoldFolder(root / "later");
         p.CreateFolder(root / "later");
         MakeFile(p, root / "later/x.txt", "x");
         return {"x.txt: " + Describe(held->Status("x.txt")),
                 Place(*held, root / "src/file.txt", EntryKind::File, "new.txt"),
                 "later: " + Listing(p, root / "later")};
     },
     {"x.txt: file 1", "place new.txt: ok", "later: [new.txt x.txt]"}},

    {"FolderHeldThroughAFinalLinkIsWorkedOnByPath",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         // Held through the final link "via", the folder is worked on by path. After dst is
         // renamed away and rebuilt empty, x.txt is missing and new.txt lands in the new dst,
         // while old keeps only x.txt.
         p.CreateSymlink("dst", root / "via");
         auto held = p.HoldFolder(root / "via");
         p.Rename(root / "dst", root / "old", false);
         p.CreateFolder(root / "dst");
         return {"x.txt: " + Describe(held->Status("x.txt")),
                 Place(*held, root / "src/file.txt", EntryKind::File, "new.txt"),
                 "dst: " + Listing(p, root / "dst"), "old: " + Listing(p, root / "old")};
     },
     {"x.txt: ENOENT", "place new.txt: ok", "dst: [new.txt]", "old: [x.txt]"}},

    {"HeldStatusAnswersAsThePathDoes",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         auto held = p.HoldFolder(root / "src");
         std::vector<std::string> seen;
         // "." names the held folder itself. "link" must read as a link, so a final link is not
         // followed. A difference from the path answer is appended as " but by path …", so the
         // expected lines carry none.
         for (const char* name : {"file.txt", "link", "sub", "missing", "file.txt/below", "."}) {
             const std::string relative = Describe(held->Status(name));
             const std::string whole = Describe(p.Status(root / "src" / name));
             seen.push_back(std::string(name) + ": " + relative +
                            (relative == whole ? "" : " but by path " + whole));
         }
         return seen;
     },
     {"file.txt: file 5", "link: link", "sub: folder", "missing: ENOENT", "file.txt/below: ENOTDIR",
      ".: folder"}},

    {"CopyTakesOnlyAFreeNameAndOnlyWhatItWasToldItIs",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         auto held = p.HoldFolder(root / "dst");
         const Path src = root / "src";
         // Expected: a taken name gives EEXIST; a link or folder passed as a File gives ELOOP or
         // EISDIR; a missing source gives ENOENT; a link passed as Symlink copies the link itself.
         // Per the expected lines, a real file passed as Symlink still succeeds and becomes a
         // 5-byte file.
         std::vector<std::string> seen = {
             Place(*held, src / "file.txt", EntryKind::File, "x.txt"),
             Place(*held, src / "link", EntryKind::File, "l1"),
             Place(*held, src / "sub", EntryKind::File, "s1"),
             Place(*held, src / "missing", EntryKind::File, "m1"),
             Place(*held, src / "link", EntryKind::Symlink, "l2"),
             Place(*held, src / "file.txt", EntryKind::Symlink, "f2"),
         };
         // Shows that the EEXIST attempt left the existing x.txt holding "x".
         auto taken = p.ReadWholeFile(root / "dst/x.txt");
         seen.push_back("x.txt holds " + (taken ? *taken : ErrorName(taken.error())));
         auto link = p.ReadSymlink(root / "dst/l2");
         seen.push_back("l2 -> " + (link ? *link : ErrorName(link.error())));
         seen.push_back("f2: " + Describe(p.Status(root / "dst/f2")));
         seen.push_back("dst: " + Listing(p, root / "dst"));
         return seen;
     },
     {"place x.txt: EEXIST", "place l1: ELOOP", "place s1: EISDIR", "place m1: ENOENT",
      "place l2: ok", "place f2: ok", "x.txt holds x", "l2 -> file.txt", "f2: file 5",
      "dst: [f2 l2 x.txt]"}},

    {"EntryFlushNeverFollowsALink",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         std::vector<std::string> seen;
         // Each path is flushed as the entry itself. The link gives ELOOP rather than flushing
         // file.txt, and a file used as a folder on the way gives ENOTDIR.
         for (const char* name :
              {"src/file.txt", "src/sub", "src", "src/link", "src/missing", "src/file.txt/below"})
             seen.push_back(std::string(name) + ": " + ErrorName(p.SyncEntry(root / name)));
         return seen;
     },
     {"src/file.txt: ok", "src/sub: ok", "src: ok", "src/link: ELOOP", "src/missing: ENOENT",
      "src/file.txt/below: ENOTDIR"}},

    {"KindsStreamReadsOnlyTheFoldersWhole",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         // Per the expected lines, the kinds stream reads the status only of the folder: the file
         // shows size 0 and no status, while sub comes "with status".
         return StreamedKinds(p.OpenFolderKinds(root / "src"));
     },
     {"file.txt: file 0 ok", "link: link ok", "sub: folder with status ok", "end ok"}},

    {"NamesStreamReadsNoStatus",
     [](Platform& p, const Path& root) -> std::vector<std::string> {
         // The names-only stream still knows sub is a folder, but it reads no status for any
         // entry.
         return StreamedKinds(p.OpenFolderNames(root / "src"));
     },
     {"file.txt: file 0 ok", "link: link ok", "sub: folder ok", "end ok"}},
};

// Each element of kCases runs as its own instance of the test below.
class BackendAgreementTest : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(BackendAgreementTest, FakeAnswersAsLinuxDoes) {
    const AgreementCase& c = GetParam();

    // The real tree lives under a fresh temporary folder at "t", and the fake one at "/t".
    // Observations never include the root, so the two lists compare line by line.
    test::TempDir dir;
    LinuxPlatform platform;
    MakeTree(platform, dir.path() / "t");
    const std::vector<std::string> real = c.steps(platform, dir.path() / "t");

    FakePlatform fake;
    MakeTree(fake, "/t");
    const std::vector<std::string> faked = c.steps(fake, "/t");

    // A failure tagged "fake" while "linux" passes means the fake differs from Linux. A failure
    // tagged "linux" means the expected lines themselves do not hold on the real backend.
    EXPECT_EQ(real, c.expected) << "linux";
    EXPECT_EQ(faked, real) << "fake";
}

// Tests are named after the case name; the given names use only characters gtest allows in test
// names.
INSTANTIATE_TEST_SUITE_P(Cases, BackendAgreementTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A drive taken away under a walk, as desktops unmount a removed drive (lazily): the path shows
// the empty mount point, while the held folder stays on the drive's filesystem.
std::vector<std::string> LoseDriveUnderHeldFolder(Platform& p, const Path& root,
                                                  const std::function<void()>& unmount) {
    // The caller mounts at root/disk beforehand, so x.txt lives on the mounted filesystem, not on
    // the one holding root.
    MakeFile(p, root / "disk/x.txt", "x");
    auto held = p.HoldFolder(root / "disk");
    unmount();
    // Per the expected lines, the held folder still finds x.txt and takes new.txt after the drive
    // is gone, while the path shows the empty mount point.
    return {"x.txt: " + Describe(held->Status("x.txt")),
            Place(*held, root / "src/file.txt", EntryKind::File, "new.txt"),
            "new.txt: " + Describe(held->Status("new.txt")), "disk: " + Listing(p, root / "disk")};
}

TEST(BackendAgreementUnmountTest, HeldFolderStaysOnTheFilesystemItHeld) {
    ORV_RUN_IN_MOUNT_NAMESPACE();
    // After the lazy unmount, the path lists nothing, while the held folder keeps both x.txt and
    // the newly placed new.txt.
    const std::vector<std::string> expected = {"x.txt: file 1", "place new.txt: ok",
                                               "new.txt: file 5", "disk: []"};
    test::TempDir dir;
    const Path root = dir.path() / "t";
    LinuxPlatform platform;
    MakeTree(platform, root);
    lxtest::MountTmpfs(root / "disk");
    const std::vector<std::string> real = LoseDriveUnderHeldFolder(platform, root, [&] {
        // MNT_DETACH detaches the mount from the path at once, while handles already open keep
        // using the filesystem. This ASSERT only returns from the lambda, and errno is printed
        // when it fails.
        ASSERT_EQ(umount2((root / "disk").c_str(), MNT_DETACH), 0) << errno;
    });

    FakePlatform fake;
    MakeTree(fake, "/t");
    fake.AddMount("/t/disk", FakeVolume{});
    const std::vector<std::string> faked =
        LoseDriveUnderHeldFolder(fake, "/t", [&] { fake.Unmount("/t/disk"); });

    EXPECT_EQ(real, expected) << "linux";
    EXPECT_EQ(faked, real) << "fake";
}

} // namespace
} // namespace orv
