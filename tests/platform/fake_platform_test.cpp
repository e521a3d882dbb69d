// Trash, streams, locks, volumes, clock and places of the fake platform.

#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

std::string ReadAll(InputFile& input) {
    std::string text;
    // A 4-byte buffer forces several reads for most content. A read error or a read of 0 ends the
    // loop and returns what was gathered.
    char buffer[4];
    for (;;) {
        const auto read = input.Read(buffer, sizeof buffer);
        if (!read.ok() || *read == 0) {
            return text;
        }
        text.append(buffer, *read);
    }
}

TEST(FakeTrashTest, KeepsWhatItReceivesAndTakesReadOnlyFolders) {
    FakePlatform fake;
    fake.AddFile("/f/old.txt", "old");
    fake.AddFile("/f/dir/a", "a");
    fake.AddFolder("/f/dir/empty");
    // The read-only folder is trashed whole, with its contents.
    fake.SetReadOnly("/f/dir");
    fake.AddMount("/f/mnt", FakeVolume{});

    ASSERT_EQ(fake.MoveToTrash("/f/old.txt"), 0);
    // The clock moves 7 ns between the two trashings, so their times differ as checked below.
    fake.Advance(7);
    ASSERT_EQ(fake.MoveToTrash("/f/dir"), 0);
    // A second trash of a gone entry gives ENOENT, a mount point gives EBUSY, and "/" gives
    // EINVAL. An injected error takes precedence over EBUSY.
    EXPECT_EQ(fake.MoveToTrash("/f/old.txt"), ENOENT);
    EXPECT_EQ(fake.MoveToTrash("/f/mnt"), EBUSY);
    EXPECT_EQ(fake.MoveToTrash("/"), EINVAL);
    fake.FailOn(FakeOp::MoveToTrash, "/f/mnt", EXDEV);
    EXPECT_EQ(fake.MoveToTrash("/f/mnt"), EXDEV);
    EXPECT_EQ(fake.Tree("/f"), std::vector<std::string>{"mnt/"});

    // Entries come in the order trashed, with content, info and the tree relative to the trashed
    // folder.
    const auto trashed = fake.Trashed();
    ASSERT_EQ(trashed.size(), 2u);
    EXPECT_EQ(trashed[0].originalPath, Path("/f/old.txt"));
    EXPECT_EQ(trashed[0].content, "old");
    EXPECT_EQ(trashed[1].originalPath, Path("/f/dir"));
    EXPECT_EQ(trashed[1].trashedAtNs, FakePlatform::kDefaultNowNs + 7);
    EXPECT_TRUE(trashed[1].info.IsFolder());
    EXPECT_EQ(trashed[1].tree, (std::vector<std::string>{"a", "empty/"}));
}

TEST(FakeFilesTest, ExclusiveOpenAdmitsOneExclusiveHolder) {
    FakePlatform fake;
    fake.AddFolder("/d");
    // The exclusive output blocks another exclusive output, an exclusive input and a lock, all
    // with EWOULDBLOCK; a shared input is still allowed.
    auto first = fake.OpenOutput("/d/list.txt", OutputMode::Truncate, true);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(fake.OpenOutput("/d/list.txt", OutputMode::Append, true).error(), EWOULDBLOCK);
    EXPECT_EQ(fake.OpenInput("/d/list.txt", true).error(), EWOULDBLOCK);
    EXPECT_EQ(fake.LockFile("/d/list.txt", false).error(), EWOULDBLOCK);
    auto shared = fake.OpenInput("/d/list.txt", false);
    ASSERT_TRUE(shared.ok());

    // Writes are visible at once, as partial data is on a real file.
    ASSERT_EQ((*first)->Write("abc", 3), 0);
    EXPECT_EQ(ReadAll(**shared), "abc");
    ASSERT_EQ((*first)->Close(), 0);
    // After Close the handle refuses writes with EBADF.
    EXPECT_EQ((*first)->Write("x", 1), EBADF);

    auto again = fake.OpenOutput("/d/list.txt", OutputMode::Append, true);
    ASSERT_TRUE(again.ok());
    ASSERT_EQ((*again)->Write("def", 3), 0);
    // Resetting the pointer releases the handle and its exclusive hold even without Close, so the
    // exclusive input below opens.
    again->reset(); // released without Close as well
    EXPECT_EQ(fake.ReadContent("/d/list.txt"), "abcdef");
    EXPECT_TRUE(fake.OpenInput("/d/list.txt", true).ok());

    // Append does not create a missing file, and a folder cannot be opened as output.
    EXPECT_EQ(fake.OpenOutput("/d/none", OutputMode::Append, false).error(), ENOENT);
    EXPECT_EQ(fake.OpenOutput("/d", OutputMode::Truncate, false).error(), EISDIR);
    EXPECT_EQ(fake.OpenOutput("/nofolder/x", OutputMode::Truncate, false).error(), ENOENT);
    // Output and lock files never write through a link.
    fake.AddSymlink("/d/link", "/d/list.txt");
    // Refused with ELOOP, and the target's content is unchanged.
    EXPECT_EQ(fake.OpenOutput("/d/link", OutputMode::Truncate, false).error(), ELOOP);
    EXPECT_EQ(fake.LockFile("/d/link", false).error(), ELOOP);
    EXPECT_EQ(fake.ReadContent("/d/list.txt"), "abcdef");
}

TEST(FakeFilesTest, WriteFileAtomicReplacesTheWholeFile) {
    FakePlatform fake;
    fake.AddFile("/cfg/settings", "old");
    auto reader = fake.OpenInput("/cfg/settings", false);
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(fake.WriteFileAtomic("/cfg/settings", "new"), 0);
    EXPECT_EQ(*fake.ReadWholeFile("/cfg/settings"), "new");
    // A reader opened before the replacement still reads the old content, as a file replaced by
    // rename keeps its open handles on POSIX.
    EXPECT_EQ(ReadAll(**reader), "old"); // an open reader keeps the replaced file
    EXPECT_EQ(fake.WriteFileAtomic("/cfg", "x"), EISDIR);
    EXPECT_EQ(fake.WriteFileAtomic("/nofolder/x", "x"), ENOENT);
    EXPECT_EQ(fake.ReadWholeFile("/cfg").error(), EISDIR);
}

TEST(FakeFilesTest, WaitingLockTakesOverWhenTheHolderLetsGo) {
    FakePlatform fake;
    // A waiting lock does not wait for a missing folder; it fails with ENOENT at once.
    auto held = fake.LockFile("/run/user/1000/orvanta.lock", true);
    EXPECT_EQ(held.error(), ENOENT); // the folder does not exist yet
    fake.AddFolder("/run/user/1000");
    held = fake.LockFile("/run/user/1000/orvanta.lock", true);
    ASSERT_TRUE(held.ok());
    // Taking the lock creates the file.
    EXPECT_TRUE(fake.Exists("/run/user/1000/orvanta.lock"));
    EXPECT_EQ(fake.LockFile("/run/user/1000/orvanta.lock", false).error(), EWOULDBLOCK);

    bool acquired = false;
    // The waiting lock in the thread returns once the holder resets its handle. Its result is a
    // temporary, so the thread's lock is let go at the end of that statement, and the non-waiting
    // lock after it succeeds.
    std::thread waiter([&] { acquired = fake.LockFile("/run/user/1000/orvanta.lock", true).ok(); });
    held->reset();
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(fake.LockFile("/run/user/1000/orvanta.lock", false).ok());
}

TEST(FakeVolumeTest, DeepestMountOfNearestExistingParent) {
    FakePlatform fake;
    fake.SetVolumeLabel("/", "ROOT");
    // AddMount returns the device id that entries on that volume report.
    const auto device = fake.AddMount("/media/data", FakeVolume{.label = "DATA",
                                                                .fsType = "exfat",
                                                                .driveType = kDriveRemovable,
                                                                .totalBytes = 1000});
    fake.AddMount("/media/data/inner", FakeVolume{.label = "INNER"});
    fake.AddFile("/media/data/forgets/a", std::string(300, 'a'));

    // The deepest mount above the nearest existing parent is /media/data, not /media/data/inner.
    // /media lies on the root volume.
    const auto volume = fake.QueryVolume("/media/data/forgets/not/yet/there");
    ASSERT_TRUE(volume.ok());
    EXPECT_EQ(volume->mountPoint, Path("/media/data"));
    EXPECT_EQ(volume->label, "DATA");
    EXPECT_EQ(volume->fsType, "exfat");
    EXPECT_EQ(volume->driveType, kDriveRemovable);
    EXPECT_EQ(volume->device, device);
    EXPECT_EQ(fake.Status("/media/data/forgets/a")->device, device);
    EXPECT_EQ(fake.QueryVolume("/media/data/inner")->label, "INNER");
    EXPECT_EQ(fake.QueryVolume("/media")->label, "ROOT");

    // 1000 bytes total less the 300-byte file leaves 700 free and 700 available.
    const auto space = fake.QueryDiskSpace("/media/data/forgets");
    ASSERT_TRUE(space.ok());
    EXPECT_EQ(space->total, 1000u);
    EXPECT_EQ(space->free, 700u);
    EXPECT_EQ(space->available, 700u);

    // A write beyond the free space fails and leaves nothing.
    EXPECT_EQ(fake.WriteFileAtomic("/media/data/big", std::string(701, 'b')), ENOSPC);
    EXPECT_FALSE(fake.Exists("/media/data/big"));
    // Set figures replace the computed ones, so available reads 4.
    fake.SetDiskSpace("/media/data", DiskSpace{10, 5, 4});
    EXPECT_EQ(fake.QueryDiskSpace("/media/data")->available, 4u);
    fake.FailOn(FakeOp::QueryDiskSpace, "/media/data", EIO, 1);
    EXPECT_EQ(fake.QueryDiskSpace("/media/data").error(), EIO);

    // Once the drive is gone, the path lies on the filesystem above.
    fake.Unmount("/media/data");
    EXPECT_EQ(fake.QueryVolume("/media/data/forgets")->label, "ROOT");
    EXPECT_FALSE(fake.Exists("/media/data/forgets"));
}

TEST(FakeVolumeTest, SyncsAreCountedPerFilesystem) {
    FakePlatform fake;
    fake.AddMount("/mnt/a", FakeVolume{});
    fake.AddFolder("/mnt/a/x");
    fake.AddFolder("/home");
    // Syncs on /mnt/a/x, on /mnt/a and on a missing path below /mnt/a (resolved through its
    // nearest existing parent) all land on the /mnt/a filesystem: 3. /home lies on the root
    // filesystem: 1.
    EXPECT_EQ(fake.SyncFilesystem("/mnt/a/x"), 0);
    EXPECT_EQ(fake.SyncFilesystem("/mnt/a"), 0);
    EXPECT_EQ(fake.SyncFilesystem("/home"), 0);
    EXPECT_EQ(fake.SyncFilesystem("/mnt/a/missing/deeper"), 0); // nearest existing parent
    EXPECT_EQ(fake.SyncCount("/mnt/a/x"), 3);
    EXPECT_EQ(fake.SyncCount("/"), 1);
}

TEST(FakeIdentityTest, ClockOffsetAndPlaces) {
    FakePlatform fake;
    EXPECT_EQ(fake.NowNs(), FakePlatform::kDefaultNowNs);
    fake.Advance(1'000'000'000);
    EXPECT_EQ(fake.NowNs(), FakePlatform::kDefaultNowNs + 1'000'000'000);
    EXPECT_EQ(fake.UtcOffsetAt(0), 0);
    // The rule gets seconds and returns offsets in seconds. SetUtcOffset then replaces the rule
    // with a fixed -18000.
    fake.SetUtcOffsetRule([](std::int64_t s) { return s < 1000 ? 3600 : 7200; });
    EXPECT_EQ(fake.UtcOffsetAt(999), 3600);
    EXPECT_EQ(fake.UtcOffsetAt(1000), 7200);
    fake.SetUtcOffset(-18000);
    EXPECT_EQ(fake.UtcOffsetAt(1000), -18000);

    // Defaults lie under /home/user. Autostart follows ConfigHome, so moving ConfigHome to /cfg
    // moves Autostart to /cfg/autostart. None of these folders is created.
    EXPECT_EQ(fake.GetSpecialFolder(SpecialFolder::Desktop), Path("/home/user/Desktop"));
    EXPECT_EQ(fake.GetSpecialFolder(SpecialFolder::Autostart),
              Path("/home/user/.config/autostart"));
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/cfg");
    EXPECT_EQ(fake.GetSpecialFolder(SpecialFolder::Autostart), Path("/cfg/autostart"));
    EXPECT_FALSE(fake.Exists("/home/user"));
    EXPECT_EQ(fake.LogonName(), "user");
    EXPECT_EQ(fake.ProgramPath(), Path("/usr/bin/orvanta"));
    ASSERT_EQ(fake.ListUsers().size(), 1u);
}

TEST(FakeThreadsTest, WorkersCreatingEntriesAtOnceLoseNone) {
    FakePlatform fake;
    fake.AddFolder("/shared");
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        // Names are "w-i", distinct across 4 workers × 200 files, so 800 entries must remain.
        // Return values are ignored; only lost entries would show.
        workers.emplace_back([&fake, w] {
            for (int i = 0; i < 200; ++i) {
                const Path path = Path("/shared") / (std::to_string(w) + "-" + std::to_string(i));
                fake.WriteFileAtomic(path, "x");
                fake.Status(path);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(fake.Tree("/shared").size(), 800u);
}

} // namespace
} // namespace orv
