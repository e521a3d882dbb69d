// The Forgets engine on a real folder with the Linux platform: entries created one after the
// other, the trash under a fixture home, the clock set by the test where a time rule is shown.

#include "app/RunDriver.h"
#include "app/RunJournal.h"
#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "app/UndoRun.h"
#include "forgets/ClockedPlatform.h"
#include "forgets/ForgetsScan.h"
#include "forgets/RecordingEvents.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Nanoseconds, the unit of NowNs and of the birth times.
constexpr std::int64_t kSecondNs = 1000000000;
constexpr std::int64_t kHourNs = 3600 * kSecondNs;
// 100-ns units in an hour: 3600 s × 10,000,000 = 36,000,000,000. retentionSpan is given in these
// units.
constexpr std::uint64_t kHundredNsPerHour = 36000000000;

// HOME and XDG_DATA_HOME point into the temporary folder, so the Linux trash lands under
// dataHome/Trash. The members depend on those declared before them: folder and dataHome on tmp,
// and platform on linux.
class ForgetsOnDisk : public ::testing::Test {
protected:
    ForgetsOnDisk() {
        env.Set("HOME", (tmp / "home").string());
        env.Set("XDG_DATA_HOME", dataHome.string());
        env.Set("TZ", "UTC");
        fs::create_directories(dataHome);
        fs::create_directories(folder);
        state.forgets.enabled = 1;
        state.forgets.intervalChoice = 0; // 100 ticks
        state.forgets.folder = folder.string();
    }

    // Needs a filesystem that reports creation times.
    std::int64_t Birth(const Path& path) { return linux.Status(path)->birthNs; }

    // Creates a top-level entry whose creation time lies at least a millisecond after the one
    // created before it, so that their order is the order of creation whatever the
    // filesystem's timestamp granularity.
    Path CreateEntry(const std::string& name, std::size_t size = 100, bool asFolder = false) {
        const Path path = folder / name;
        // An entry born less than 1 ms (1,000,000 ns) after the last one is deleted and made
        // again. If the last birth was at 5,000,000 ns, one born at 5,400,000 ns is remade until
        // its birth reaches 6,000,000.
        for (;;) {
            if (asFolder) {
                fs::create_directory(path);
                WriteFile(path / "inside", std::string(size, 'x'));
            } else {
                WriteFile(path, std::string(size, 'x'));
            }
            const std::int64_t birth = Birth(path);
            if (birth >= lastBirth_ + 1000000) {
                lastBirth_ = birth;
                return path;
            }
            fs::remove_all(path);
        }
    }

    // Arms the Forgets folder and holds it to `bytes` in place of a share of the real drive.
    void ArmWithThreshold(std::uint64_t bytes) {
        // The capacity fields are set after ArmScheduler runs. With capacityKnown set and a byte
        // count given, the threshold no longer comes from a share of the real drive.
        ArmScheduler(state, false, false);
        state.forgets.capacityKnown = true;
        state.forgets.capacityThreshold = bytes;
        state.forgets.capacityDevice = linux.Status(folder)->device;
    }

    // A Measuring result means a size scan was started or polled. Awaiting the job lets the next
    // tick see its total. NotDue ticks are simply repeated, up to 1000 of them.
    ForgetsStepResult NextAct() {
        for (int tick = 0; tick < 1000; ++tick) {
            const ForgetsStepResult result = RunForgetsStep(state);
            if (result == ForgetsStepResult::Measuring)
                AwaitJob(state.forgetsJob);
            else if (result != ForgetsStepResult::NotDue)
                return result;
        }
        ADD_FAILURE() << "the step never acted";
        return ForgetsStepResult::NotDue;
    }

    // symlink_status lets a trashed link count without following it. A trashed name needs both its
    // files entry and its .trashinfo.
    bool InTrash(const std::string& name) {
        return fs::exists(fs::symlink_status(dataHome / "Trash/files" / name)) &&
               fs::exists(dataHome / "Trash/info" / (name + ".trashinfo"));
    }

    TempDir tmp;
    ScopedEnv env;
    const Path folder = tmp / "forgets";
    const Path dataHome = tmp / "home/.local/share";
    LinuxPlatform linux;
    ClockedPlatform platform{linux, linux.NowNs()};
    RecordingEvents events;
    AppState state{platform, events};

private:
    std::int64_t lastBirth_ = 0;
};

// Three 100-byte entries against a threshold of 200. The oldest goes first, one per acting step,
// and the folder entry is trashed with its contents. The third stays once the folder is within the
// threshold.
TEST_F(ForgetsOnDisk, CapacityTrashesTheOldestEntryFirstOnePerStep) {
    const Path first = CreateEntry("first");
    const Path second = CreateEntry("second", 100, true);
    const Path third = CreateEntry("third");
    ArmWithThreshold(200);

    EXPECT_EQ(NextAct(), ForgetsStepResult::Deleted);
    EXPECT_TRUE(InTrash("first"));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(NextAct(), ForgetsStepResult::Deleted);
    EXPECT_TRUE(InTrash("second"));
    EXPECT_TRUE(fs::exists(dataHome / "Trash/files/second/inside"));
    EXPECT_EQ(NextAct(), ForgetsStepResult::NothingDeleted);
    EXPECT_TRUE(fs::exists(third));
    EXPECT_THAT(events.reports, IsEmpty());
}

// state.acts links the step to the run journal. RunEnded closes the run, so LastJournalRun and
// Entries can read its two trashings.
TEST_F(ForgetsOnDisk, TrashedEntriesAreJournaledAndAnUndoTakesThemOutOfTheTrash) {
    const auto journal = MakeMemoryActionJournal();
    RunJournal runs(platform, events, nullptr, {}, Runner::Daemon);
    runs.SetActionJournal(journal.get());
    state.acts = &runs.acts();
    const Path first = CreateEntry("first");
    const Path second = CreateEntry("second", 100, true);
    CreateEntry("third");
    ArmWithThreshold(200);
    ASSERT_EQ(NextAct(), ForgetsStepResult::Deleted);
    ASSERT_EQ(NextAct(), ForgetsStepResult::Deleted);
    runs.RunEnded(ReportFeature::Forgets, RunResult::Completed, {}, false, {});
    const std::int64_t run = runs.LastJournalRun(ReportFeature::Forgets);
    auto entries = journal->Entries(run, {});
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].action, JournalAction::Trashed);
    EXPECT_EQ((*entries)[0].reason, JournalReason::OverShare);
    EXPECT_EQ((*entries)[0].path, first);
    EXPECT_EQ((*entries)[0].kept, dataHome / "Trash/files/first");
    // The displaced version records the 100 bytes; its mtime is taken from the entry itself.
    EXPECT_EQ((*entries)[0].displaced, (JournalVersion{100, (*entries)[0].displaced->mtimeNs}));
    EXPECT_EQ((*entries)[1].kept, dataHome / "Trash/files/second");

    // The user made a new "first" since: the trashed one comes back beside it.
    WriteFile(first, "new");
    // "first" is restored beside the new one, named by RestoredBesideName from the current second.
    // "second" goes back to its own place. Both trash entries are removed.
    auto undo = UndoJournalRun(platform, *journal, run, {}, UndoOptions{});
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->Count(UndoOutcome::Restored), 1u);
    EXPECT_EQ(undo->Count(UndoOutcome::RestoredBeside), 1u);
    EXPECT_TRUE(fs::exists(second / "inside"));
    EXPECT_EQ(ReadFile(first), "new");
    const Path beside = RestoredBesideName(platform, first, platform.NowNs() / kSecondNs);
    EXPECT_EQ(ReadFile(beside), std::string(100, 'x'));
    for (const char* name : {"first", "second"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(dataHome / "Trash/files" / name))) << name;
        EXPECT_FALSE(fs::exists(dataHome / "Trash/info" / (std::string(name) + ".trashinfo")))
            << name;
    }

    // Taken back in turn: both go to the trash again.
    auto again = UndoJournalRun(platform, *journal, undo->undoRun, {}, UndoOptions{});
    // Undoing the undo moves both restored items aside into the trash again, while the user's new
    // "first" stays.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Count(UndoOutcome::MovedAside), 2u);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(fs::exists(beside));
    EXPECT_EQ(ReadFile(first), "new");
    EXPECT_TRUE(InTrash("second"));
}

// Without ArmWithThreshold the first step measures the drive. The threshold must equal
// ForgetsCapacityThreshold of 20 % of the drive's total, and the empty folder loses nothing.
TEST_F(ForgetsOnDisk, TheFirstStepReadsTheRealDrivesSize) {
    state.forgets.capacityPercent = 20;
    ArmScheduler(state, false, false);
    EXPECT_EQ(NextAct(), ForgetsStepResult::NothingDeleted);
    const auto space = linux.QueryDiskSpace(folder);
    ASSERT_TRUE(space.ok());
    EXPECT_TRUE(state.forgets.capacityKnown);
    EXPECT_EQ(state.forgets.capacityThreshold, ForgetsCapacityThreshold(20, space->total));
}

TEST_F(ForgetsOnDisk, RetentionDeletesAtExactlyTheCutoffAndKeepsAYoungerEntry) {
    const Path a = CreateEntry("a");
    const Path b = CreateEntry("b");
    const Path c = CreateEntry("c");
    state.forgets.retentionOn = 1;
    state.forgets.retentionPeriod = 14;
    // b is exactly fourteen days old at the first step.
    platform.SetNow(Birth(b) + 14 * 24 * kHourNs);

    // Each tick moves the clock 1 ns. The run deletes a and b, which is exactly at the cutoff, and
    // keeps c. Since c was born at least 1 ms after b, it would take a million ticks for c to
    // reach the cutoff.
    RunOptions options;
    options.onTick = [this](AppState&, std::uint64_t) {
        platform.Advance(1);
        return true;
    };
    const RunOutcome outcome = RunToCompletion(state, RunFeature::Forgets, options);
    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(outcome.deletions, 2u);
    EXPECT_TRUE(InTrash("a"));
    EXPECT_TRUE(InTrash("b"));
    EXPECT_TRUE(fs::exists(c));
}

TEST_F(ForgetsOnDisk, ARetentionSearchThatFindsNothingRestsTwelveHours) {
    const std::int64_t born = Birth(CreateEntry("entry"));
    state.forgets.retentionOn = 1;
    platform.SetNow(born + kSecondNs);
    // A 1 GiB threshold keeps the capacity rule from acting, so only retention is shown.
    ArmWithThreshold(1 << 30);
    // 6 hours in 100-ns units, against a clock that then jumps 12 hours (43,200 s) past t0.
    state.forgets.retentionSpan = 6 * kHundredNsPerHour;
    const std::int64_t t0 = born + 2 * kSecondNs;

    platform.SetNow(t0);
    EXPECT_EQ(NextAct(), ForgetsStepResult::NothingDeleted);
    // Twelve hours on, the entry is long past six hours, yet the rule still rests.
    platform.SetNow(t0 + 12 * kHourNs);
    EXPECT_EQ(NextAct(), ForgetsStepResult::NothingDeleted);
    EXPECT_TRUE(fs::exists(folder / "entry"));
    // One nanosecond past the twelve-hour rest the search runs again and finds the entry.
    platform.Advance(1);
    EXPECT_EQ(NextAct(), ForgetsStepResult::Deleted);
    EXPECT_TRUE(InTrash("entry"));
}

// The configured folder is a 900-byte file, well over 200 bytes and a year old. It is still
// neither deleted nor reported, and retention rests for kRetentionRestNs.
TEST_F(ForgetsOnDisk, AFolderPathNamingAFileIsLeftAlone) {
    fs::remove_all(folder);
    WriteFile(folder, std::string(900, 'x'));
    state.forgets.retentionOn = 1;
    state.forgets.retentionPeriod = 3;
    ArmWithThreshold(200);
    platform.Advance(365 * 24 * kHourNs);

    EXPECT_EQ(NextAct(), ForgetsStepResult::NothingDeleted);
    EXPECT_EQ(fs::file_size(folder), 900u);
    EXPECT_THAT(events.messages, IsEmpty());
    EXPECT_EQ(state.forgets.nextAgeCheckNs, platform.NowNs() + kRetentionRestNs);
}

TEST_F(ForgetsOnDisk, AMissingFolderPosts1126AndStopsTheScheduler) {
    fs::remove_all(folder);
    ArmScheduler(state, false, false);
    bool stopped = false;
    // 101 ticks cover the 100-tick interval plus one. The scheduler must stop and post one
    // message.
    for (int tick = 1; tick <= 101 && !stopped; ++tick)
        stopped = OnTimerTick(state).stopped;
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(state.timerRunning);
    EXPECT_THAT(events.messages, ElementsAre(kMsgForgetsFolderMissing));
}

TEST_F(ForgetsOnDisk, AnUnusableTrashIsReportedAndTheStepWaitsItsInterval) {
    // A file where the Trash folder belongs makes trashing fail.
    WriteFile(dataHome / "Trash", "not a folder");
    const Path entry = CreateEntry("entry", 300);
    ArmWithThreshold(200);

    EXPECT_EQ(NextAct(), ForgetsStepResult::DeletionFailed);
    EXPECT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::ForgetsTrashFailed, "", entry.native())));
    EXPECT_TRUE(fs::exists(entry));
    // The failure is reported with the entry's path and the entry stays. The tick counter is back
    // at 0, so the next attempt waits a full interval.
    EXPECT_EQ(state.forgets.tickCounter, 0u);
}

TEST_F(ForgetsOnDisk, ALinkIsMeasuredAndTrashedAsALink) {
    WriteFile(tmp / "outside/big", std::string(100000, 'x'));
    fs::create_symlink(tmp / "outside/big", folder / "link");
    CreateEntry("later", 10);
    const std::uint64_t linkSize = linux.Status(folder / "link")->size;

    WorkerJob job;
    // The link is sized as the link itself, not its 100,000-byte target: the total is the link's
    // own size plus 10.
    ASSERT_EQ(AddFolderSize(platform, folder, job), 1);
    std::uint64_t bytes = 0;
    GetJobState(job, &bytes);
    EXPECT_EQ(bytes, linkSize + 10);

    // The threshold equals the measured total, and the step still trashes, so reaching the
    // threshold is enough. The trash then holds a link, and the target keeps its size.
    ArmWithThreshold(bytes);
    EXPECT_EQ(NextAct(), ForgetsStepResult::Deleted);
    EXPECT_TRUE(fs::is_symlink(dataHome / "Trash/files/link"));
    EXPECT_EQ(fs::file_size(tmp / "outside/big"), 100000u);
}

// With deleteDirect the read-only tree is removed without the trash, and no Trash folder is ever
// created.
TEST_F(ForgetsOnDisk, DirectDeletionRemovesAReadOnlyTree) {
    const Path tree = CreateEntry("tree", 300, true);
    fs::create_directory(tree / "sub");
    WriteFile(tree / "sub/file", "x");
    fs::permissions(tree / "sub/file", fs::perms::owner_read);
    fs::permissions(tree / "sub", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(tree, fs::perms::owner_read | fs::perms::owner_exec);
    state.forgets.deleteDirect = 1;
    ArmWithThreshold(200);

    EXPECT_EQ(NextAct(), ForgetsStepResult::Deleted);
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_FALSE(fs::exists(dataHome / "Trash"));
}

} // namespace
} // namespace orv::test
