// Comparisons of last-write times across filesystems that keep them differently (FAT's two
// seconds, exFAT's whole seconds, whole seconds from archives), the probe that finds how finely
// a filesystem keeps them, destinations that fold case, and filesystems that keep no modes.

#include "records/TimeStepRecord.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "sync/CopyEngine.h"
#include "sync/EngineTestSupport.h"
#include "sync/RunSupport.h"
#include "sync/TimeGranularity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using Tree = std::vector<std::string>;

// Nanoseconds in one millisecond; all times in these tests are nanoseconds, so kEven + 700 * kMs
// lies 0.7 s after kEven.
constexpr std::int64_t kMs = 1000000;
// Grains are {step in nanoseconds, rounds}: kNs keeps every nanosecond, kNtfs steps of 100 ns,
// kWhole whole seconds without rounding, and kFat two-second steps with rounding, so a FAT copy
// may land on the even second before or after its source.
constexpr TimeGrain kNs{1, false};
constexpr TimeGrain kNtfs{100, false};
constexpr TimeGrain kWhole{kSecond, false};
constexpr TimeGrain kFat{2 * kSecond, true};
// 2024-01-01 00:00:12 UTC: an even second, as FAT keeps them.
constexpr std::int64_t kEven = kT0 + 12 * kSecond;

// One comparison: each side's last-write time, size and filesystem grain, plus the side the
// comparison must call newer.
struct VersionCase {
    const char* name;
    std::int64_t firstNs;
    std::uint64_t firstSize;
    TimeGrain first;
    std::int64_t secondNs;
    std::uint64_t secondSize;
    TimeGrain second;
    Newer expected;
};

// gtest prints a parameter through this overload, so a failing case shows its name instead of the
// struct's raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.name;
}

// FatCopyRoundedDown: the source at kEven + 1.5 s and its FAT copy at kEven are 1.5 s apart,
// inside one two-second step, so Neither. FatTwoStepsApartIsAChange puts them 4.5 s apart, so
// First. A whole-second time with zero nanoseconds matches anything up to kEven + 0.999 s, but not
// kEven − 1 ns. When the sizes differ, the finer times decide: 0.6 s against 0.2 s gives First.
const VersionCase kVersionCases[] = {
    {"SameInstantIsOneVersion", kEven + 5, 10, kNs, kEven + 5, 10, kNs, Newer::Neither},
    {"AnEditWithinTheSecondShowsOnNanosecondFilesystems", kEven + 700 * kMs, 10, kNs,
     kEven + 300 * kMs, 10, kNs, Newer::First},
    {"NtfsKeepsHundredsOfNanoseconds", kEven + 150, 10, kNs, kEven + 100, 10, kNtfs,
     Newer::Neither},
    {"ExfatCopyKeepsTheWholeSecond", kEven + 700 * kMs, 10, kNs, kEven, 10, kWhole, Newer::Neither},
    {"FatCopyRoundedDown", kEven + kSecond + 500 * kMs, 10, kNs, kEven, 10, kFat, Newer::Neither},
    {"FatCopyRoundedUp", kEven + kSecond + 500 * kMs, 10, kNs, kEven + 2 * kSecond, 10, kFat,
     Newer::Neither},
    {"FatTwoStepsApartIsAChange", kEven + 4 * kSecond + 500 * kMs, 10, kNs, kEven, 10, kFat,
     Newer::First},
    {"FatOneStepWithAnotherSizeIsAChange", kEven + kSecond + 500 * kMs, 10, kNs,
     kEven + 2 * kSecond, 11, kFat, Newer::Second},
    {"WholeSecondFromAnArchiveMatchesItsSecond", kEven, 10, kNs, kEven + 999 * kMs, 10, kNs,
     Newer::Neither},
    {"WholeSecondDoesNotMatchTheSecondBefore", kEven, 10, kNs, kEven - 1, 10, kNs, Newer::First},
    {"WholeSecondWithAnotherSizeLetsTheFinerTimeDecide", kEven, 10, kNs, kEven + 400 * kMs, 12, kNs,
     Newer::Second},
    {"SameSecondOnExfatWithAnotherSizeLetsTheFinerTimeDecide", kEven + 600 * kMs, 11, kNs,
     kEven + 200 * kMs, 10, kWhole, Newer::First},
    {"ExactlyEqualTimesWithAnotherSizeStayAsTheyAre", kEven + 5, 10, kNs, kEven + 5, 99, kNs,
     Newer::Neither},
};

// A plain parameterised fixture; each entry of kVersionCases becomes one test.
class VersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, NewerVersion) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(CompareVersions(c.firstNs, c.firstSize, c.first, c.secondNs, c.secondSize, c.second),
              c.expected);
    // The same answer with the sides swapped.
    const Newer swapped = c.expected == Newer::First    ? Newer::Second
                          : c.expected == Newer::Second ? Newer::First
                                                        : Newer::Neither;
    // The answer must not depend on argument order: First and Second trade places and Neither
    // stays Neither, so a rule that treated the two sides unequally fails here.
    EXPECT_EQ(CompareVersions(c.secondNs, c.secondSize, c.second, c.firstNs, c.firstSize, c.first),
              swapped);
}

// Each instance is named after its case, so the case names must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, VersionTest, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// GrainOfType maps a mount's type text to a grain. The FAT types get two-second rounded steps and
// exFAT whole seconds without rounding. The FUSE, network and empty types also get whole seconds,
// so a type that tells nothing about its filesystem is treated as coarse.
TEST(TimeGrainTest, TypesAndProbes) {
    for (const char* type : {"vfat", "msdos", "fuse.fusefat"}) {
        EXPECT_EQ(GrainOfType(type).stepNs, 2 * kSecond) << type;
        EXPECT_TRUE(GrainOfType(type).rounds) << type;
    }
    EXPECT_FALSE(GrainOfType("exfat").rounds);
    for (const char* type : {"exfat", "fuseblk", "fuse.sshfs", "nfs4", ""})
        EXPECT_EQ(GrainOfType(type).stepNs, kSecond) << type;
    for (const char* type : {"ntfs", "ntfs3", "cifs"})
        EXPECT_EQ(GrainOfType(type).stepNs, 100) << type;
    for (const char* type : {"ext4", "xfs", "btrfs", "tmpfs"})
        EXPECT_EQ(GrainOfType(type).stepNs, 1) << type;

    // The probe sets an odd second and 123456789 ns.
    const std::int64_t set = kT0 + kSecond + 123456789;
    // StepFromProbe compares the time that was set with the time read back; an unchanged read-back
    // means nanoseconds are kept.
    EXPECT_EQ(StepFromProbe(set, set), 1);
    // Subtracting 89 leaves 123456700 ns, a multiple of 100.
    EXPECT_EQ(StepFromProbe(set, set - 89), 100);
    // 123456789 − 3456789 leaves 120000000 ns, a multiple of 10 ms but not of 100 ms.
    EXPECT_EQ(StepFromProbe(set, set - 3456789), 10 * kMs);
    // All the nanoseconds are gone but the odd second is kept, which means whole seconds.
    EXPECT_EQ(StepFromProbe(set, set - 123456789), kSecond);
    // The odd second itself has moved down to the even second before it, which means two-second
    // steps.
    EXPECT_EQ(StepFromProbe(set, set - kSecond - 123456789), 2 * kSecond);
    // Rounded up to the next even second instead, which also means two-second steps.
    EXPECT_EQ(StepFromProbe(set, set + kSecond - 123456789), 2 * kSecond);
    // A read-back an hour before the set time cannot come from rounding, so the step is unknown
    // and 0 comes back.
    EXPECT_EQ(StepFromProbe(set, kT0 - 3600 * kSecond), 0) << "moved too far to tell";
}

// --- walks onto removable drives -------------------------------------------------------------

class StickTest : public CopyEngineTest {
protected:
    // Every test in this fixture has a vfat volume at /usb whose lookups fold case.
    StickTest() {
        FakeVolume stick;
        stick.fsType = "vfat";
        stick.foldsCase = true;
        platform.AddMount("/usb", stick);
    }
};

// A one-way mirror onto FAT. Copies whose times lie within one step of the source count as the
// same version and keep their rounded times. A time two steps back, or a different size, is still
// copied.
TEST_F(StickTest, AMirrorOnFatSettlesAndStillTakesRealChanges) {
    platform.AddFile("/s/down.txt", "same", kEven + kSecond + 500 * kMs);
    platform.AddFile("/s/up.txt", "same", kEven + kSecond + 500 * kMs);
    // Five seconds after the copy's kEven is more than one two-second step, so this file is
    // copied.
    platform.AddFile("/s/older.txt", "new", kEven + 5 * kSecond);
    // "longer" has six bytes against the five of "short"; with differing sizes the finer time
    // decides, and the source wins.
    platform.AddFile("/s/resized.txt", "longer", kEven + kSecond + 500 * kMs);
    // What FAT made of earlier copies: rounded down, rounded up, two steps back, other size.
    platform.AddFile("/usb/m/down.txt", "same", kEven);
    platform.AddFile("/usb/m/up.txt", "same", kEven + 2 * kSecond);
    platform.AddFile("/usb/m/older.txt", "old", kEven);
    platform.AddFile("/usb/m/resized.txt", "short", kEven);
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/usb/m", "");

    EXPECT_EQ(platform.ReadContent("/usb/m/down.txt"), "same");
    EXPECT_EQ(platform.Info("/usb/m/down.txt")->mtimeNs, kEven) << "left as it was";
    EXPECT_EQ(platform.Info("/usb/m/up.txt")->mtimeNs, kEven + 2 * kSecond);
    EXPECT_EQ(platform.ReadContent("/usb/m/older.txt"), "new");
    EXPECT_EQ(platform.ReadContent("/usb/m/resized.txt"), "longer");
    // No reports either: rounded times are expected on FAT, not errors.
    EXPECT_TRUE(reports.empty());
}

// In a two-way pair, each direction runs once. The FAT copy at kEven + 2 s is later than the
// source's kEven + 1.5 s but within one step, so neither pass may copy it back over the original.
TEST_F(StickTest, ATwoWayPairWithASideOnFatCopiesNothingBackForARoundedTime) {
    platform.AddFile("/e/a.txt", "same", kEven + kSecond + 500 * kMs);
    platform.AddFile("/usb/y/a.txt", "same", kEven + 2 * kSecond);
    CopyContext context = Context(0);

    CopyTree(context, "/e", "/usb/y", "");
    CopyTree(context, "/usb/y", "/e", "");

    EXPECT_FALSE(context.wrote);
    // The elder side keeps its exact 1.5 s time, which shows the rounded time did not travel back.
    EXPECT_EQ(platform.Info("/e/a.txt")->mtimeNs, kEven + kSecond + 500 * kMs);
}

// The volume gives no type, so its grain comes from a probe made during the first copy. The step
// found is stored under the volume's label and read back on later runs instead of probing again.
TEST_F(CopyEngineTest, AProbeFindsACoarserFilesystemOnceAndItsRecordServesLaterRuns) {
    // ext4 made with small inodes keeps whole seconds, though its type says nanoseconds.
    platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
    FakeVolume coarse;
    coarse.label = "UUID=0c1d";
    // The fake keeps only whole seconds on this volume, and the probe has to discover that.
    coarse.timeStepNs = kSecond;
    platform.AddMount("/old", coarse);
    platform.AddFile("/s/a.txt", "a", kEven + 300 * kMs);
    platform.AddFile("/s/b.txt", "b", kEven + 300 * kMs);
    CopyContext first = Context(kJobOneWay);

    CopyTree(first, "/s", "/old/m", "");

    EXPECT_EQ(platform.ReadContent("/old/m/a.txt"), "a");
    EXPECT_EQ(platform.ReadContent("/old/m/b.txt"), "b");
    EXPECT_EQ(platform.CallCount(FakeOp::SetLastWriteTime), 2) << "one probe: set and put back";
    // The stored record must hold exactly one entry, keyed by the volume's label, with the
    // whole-second step.
    const auto record = LoadProbedSteps(platform);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (std::vector<ProbedStep>{{"label:UUID=0c1d", kSecond}}));
    EXPECT_EQ(GrainAt(platform, "/old/m").stepNs, kSecond);
    // Later edits within the same second as the copies' times: on a filesystem that keeps
    // whole seconds the two cannot be told apart, and a copy each run would never settle.
    platform.SetMtime("/old/m/a.txt", kEven + 300 * kMs);
    platform.SetMtime("/old/m/b.txt", kEven + 300 * kMs);
    platform.SetMtime("/s/a.txt", kEven + 700 * kMs);
    platform.SetMtime("/s/b.txt", kEven + 700 * kMs);

    // The sizes are the same and both times fall within the whole second kEven, so the second run
    // must find one version on each side.
    CopyContext second = Context(kJobOneWay);
    CopyTree(second, "/s", "/old/m", "");
    EXPECT_FALSE(second.wrote);
    // Unchanged from the first run: the step came from the record, not from a new probe.
    EXPECT_EQ(platform.CallCount(FakeOp::SetLastWriteTime), 2) << "probed once only";
}

// Every attempt to set a last-write time fails with EPERM, so the probe gets no answer. The copy
// is still made, and no report is raised.
TEST_F(CopyEngineTest, AProbeTheFilesystemRefusesLeavesTheCopyAsItIs) {
    platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
    platform.AddFile("/s/a.txt", "a", kEven + 300 * kMs);
    platform.FailOn(FakeOp::SetLastWriteTime, "", EPERM);
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/d", "");

    EXPECT_EQ(platform.ReadContent("/d/a.txt"), "a");
    // The fake still shows the source's time on the copy.
    EXPECT_EQ(platform.Info("/d/a.txt")->mtimeNs, kEven + 300 * kMs);
    EXPECT_TRUE(reports.empty());
}

// The volume shows mode 0755 whatever is set. The copies are made and kept anyway, and a single
// ModesNotKept report names the first file only, not each of a.txt, b.txt and c.txt.
TEST_F(CopyEngineTest, CopiesOntoAFilesystemThatRefusesModesStandAndAreReportedOnce) {
    FakeVolume fusefat;
    fusefat.fsType = "fuse.fusefat";
    fusefat.fixedMode = 0755;
    platform.AddMount("/fat", fusefat);
    platform.AddFile("/s/a.txt", "a", kT0);
    platform.AddFile("/s/b.txt", "b", kT0);
    // One minute newer than the c.txt already at the destination, so it replaces that file.
    platform.AddFile("/s/c.txt", "c", kT0 + kMinute);
    platform.AddFile("/fat/m/c.txt", "old", kT0);
    CopyContext context = Context(kJobOneWay);

    CopyTree(context, "/s", "/fat/m", "");

    EXPECT_EQ(platform.Tree("/fat/m"), (Tree{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(platform.ReadContent("/fat/m/c.txt"), "c");
    // ElementsAre with one matcher requires exactly one report.
    EXPECT_THAT(reports, ElementsAre(ReportIs(ReportCode::ModesNotKept, "", "/fat/m/a.txt")));
}

// --- destinations that fold case ---------------------------------------------------------------

struct FoldCase {
    const char* name;
    std::string fsType;
    bool foldsCase;    // what the filesystem does (the fake's lookups)
    bool existingName; // the destination folder holds a name with letters beforehand
    bool bothCopied;   // the walk took the folder as case-sensitive
};

void PrintTo(const FoldCase& c, std::ostream* os) {
    *os << c.name;
}

// fuseblk and ntfs3 count as folding whatever the fake does. For an unknown type the folder's
// existing names decide, and an empty folder counts as folding. ext4 folds only where the fake
// folds, and xfs is case-sensitive.
const FoldCase kFoldCases[] = {
    {"ExfatThroughFuse", "fuseblk", true, true, false},
    {"FuseblkTakenAsFoldingEvenWhereItDoesNot", "fuseblk", false, true, false},
    {"UnknownTypeFoldingEmpty", "fuse.other", true, false, false},
    {"UnknownTypeFolding", "fuse.other", true, true, false},
    {"UnknownTypeShownCaseSensitiveByAName", "fuse.other", false, true, true},
    {"Ext4FolderWithCaseFoldingAttribute", "ext4", true, true, false},
    {"Ext4Plain", "ext4", false, false, true},
    {"Xfs", "xfs", false, false, true},
    {"NtfsFoldsForNewNames", "ntfs3", false, true, false},
};

class FoldTest : public CopyEngineTest, public ::testing::WithParamInterface<FoldCase> {};

// Two names that differ only in case are synced; on a destination that folds, one would overwrite
// the other.
TEST_P(FoldTest, TwoNamesDifferingInCaseNeverOverwriteEachOther) {
    const FoldCase& c = GetParam();
    FakeVolume volume;
    volume.fsType = c.fsType;
    volume.foldsCase = c.foldsCase;
    platform.AddMount("/v", volume);
    platform.AddFolder("/v/y");
    // With existingName, Notes.txt is on both sides beforehand, so it is neither copied nor
    // reported.
    if (c.existingName)
        platform.AddFile("/v/y/Notes.txt", "n", kT0);
    // Photo.JPG is one minute newer than photo.jpg and has different content, so an overwrite
    // would show.
    platform.AddFile("/e/Photo.JPG", "upper", kT0 + kMinute);
    platform.AddFile("/e/photo.jpg", "lower", kT0);
    if (c.existingName)
        platform.AddFile("/e/Notes.txt", "n", kT0);

    // Two full rounds, each a pass there and a pass back with fresh contexts. A spelling left out
    // in one run must be left out again, and must never be copied back over its twin.
    for (int run = 0; run < 2; ++run) {
        CopyContext there = Context(0);
        CopyTree(there, "/e", "/v/y", "");
        CopyContext back = Context(0);
        CopyTree(back, "/v/y", "/e", "");
    }

    // Nothing lost on the elder side, whatever the destination does.
    EXPECT_EQ(platform.ReadContent("/e/Photo.JPG"), "upper");
    EXPECT_EQ(platform.ReadContent("/e/photo.jpg"), "lower");
    EXPECT_EQ(platform.ReadContent("/v/y/Photo.JPG"), "upper");
    // Case-sensitive destinations take both files and give no report.
    if (c.bothCopied) {
        EXPECT_EQ(platform.ReadContent("/v/y/photo.jpg"), "lower");
        EXPECT_EQ(CountOf(reports, ReportCode::EntryOtherSpelling), 0);
    } else {
        // Otherwise only Photo.JPG arrives, together with Notes.txt where it was added first: two
        // files, otherwise one.
        EXPECT_EQ(platform.Tree("/v/y").size(), c.existingName ? 2u : 1u);
        EXPECT_EQ(CountOf(reports, ReportCode::EntryOtherSpelling), 2) << "once a run";
    }
}

INSTANTIATE_TEST_SUITE_P(Filesystems, FoldTest, ::testing::ValuesIn(kFoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a tree restored from an archive -----------------------------------------------------------

TEST(RestoredTreeTest, ATreeRestoredFromTarIsNotCopiedAgain) {
    // Runs on the real filesystem and the tar program, not on the fake.
    TempDir temp;
    const Path source = temp.path() / "docs";
    const Path copy = temp.path() / "copy";
    std::filesystem::create_directories(source / "sub");
    std::filesystem::create_directories(copy);
    for (const char* name : {"a.txt", "sub/b.txt"}) {
        std::ofstream(source / name) << "contents of " << name;
        // 345678901 ns past kT0 + 7 s: nanoseconds that a ustar archive cannot keep.
        SetMtime(source / name, kT0 + 7 * kSecond + 345678901);
    }
    ClockedLinuxPlatform platform;
    WorkerJob job;
    job.flags = kJobStarted | kJobBegan | kJobOneWay;
    CopyContext first(platform, job);
    CopyTree(first, source, copy, "");
    // The first pass must copy, so that the second pass has copies to leave alone.
    ASSERT_TRUE(first.wrote);

    // The user restores the folder from an archive that keeps whole seconds (ustar).
    const std::string archive = (temp.path() / "docs.tar").native();
    // Packs the folder, deletes it and unpacks it, so the files come back as new files with
    // whole-second times.
    const std::string pack = "tar --format=ustar -C '" + temp.path().native() + "' -cf '" +
                             archive + "' docs && rm -rf '" + source.native() + "' && tar -C '" +
                             temp.path().native() + "' -xf '" + archive + "'";
    // std::system returns 0 only if all three commands joined by && succeed.
    ASSERT_EQ(std::system(pack.c_str()), 0);
    // The 345678901 ns are gone, which confirms the archive kept whole seconds only.
    ASSERT_EQ(platform.Status(source / "a.txt")->mtimeNs, kT0 + 7 * kSecond);
    // A pass that replaced the copy would give it a new inode.
    const auto before = platform.Status(copy / "sub/b.txt")->inode;

    CopyContext second(platform, job);
    CopyTree(second, source, copy, "");
    EXPECT_FALSE(second.wrote);
    EXPECT_EQ(platform.Status(copy / "sub/b.txt")->inode, before);

    // A two-way pair of the two takes neither side as newer either.
    job.flags = kJobStarted | kJobBegan;
    CopyContext there(platform, job);
    CopyTree(there, source, copy, "");
    CopyContext back(platform, job);
    CopyTree(back, copy, source, "");
    EXPECT_FALSE(there.wrote || back.wrote);
}

} // namespace
} // namespace orv::test
