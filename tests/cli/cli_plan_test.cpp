// "run --dry-run" in-process on the fake platform: the printed plan is, line for line, what the
// real run then does (as --verbose prints it), the plan leaves every file, record and setting
// as it was, and the closing counts are what the trees show.

#include "CliProcess.h"
#include "cli/Cli.h"
#include "platform/fake/FakePlatform.h"
#include "support/ForwardingPlatform.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orv::cli {
namespace {

using ::testing::IsEmpty;

constexpr std::int64_t kSecondNs = 1000000000;
// A day in nanoseconds, 86400 × 10^9 = 8.64e13, far inside int64; the cases date files a day back
// with it so they are plainly older than the clock the runs read.
constexpr std::int64_t kDayNs = 86400 * kSecondNs;
// The fake's default clock; each case measures its file times from it, and some move the clock on
// from there before the plan.
constexpr std::int64_t kNow = FakePlatform::kDefaultNowNs;

// Never asks a run to stop or reload, and Wait returns at once, so every command here goes
// straight through without pausing.
class NoSignals : public ProcessControl {
public:
    bool StopRequested() override { return false; }
    bool TakeReload() override { return false; }
    void Wait(std::chrono::milliseconds) override {}
};

// The fake platform with a clock that moves on by a nanosecond at every reading, as a real one
// does: each retention check of the Forgets folder needs a later instant than the last.
class TickingPlatform final : public test::ForwardingPlatform {
public:
    explicit TickingPlatform(FakePlatform& fake) : ForwardingPlatform(fake), fake_(fake) {}
    // Returns the current reading and only then advances the fake by 1 ns, so two readings in a
    // row differ: kNow, then kNow + 1, then kNow + 2.
    std::int64_t NowNs() override {
        const std::int64_t now = fake_.NowNs();
        fake_.SetNow(now + 1);
        return now;
    }

private:
    // The same fake the base was built on, held again for SetNow; it must outlive this object,
    // which PlanCli ensures by declaring fake before platform.
    FakePlatform& fake_;
};

// Splits at newlines with getline, so "a\nb\n" gives {"a", "b"} with no empty last element; the
// last element is then the closing counts line.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class PlanCli {
public:
    // Fixes the home, config, data and runtime folders of the fake; only the runtime folder is
    // created up front, the rest appear as cases add files or settings.
    PlanCli() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
        fake.SetSpecialFolder(SpecialFolder::RuntimeDir, "/run/user/1000");
        fake.AddFolder("/run/user/1000");
    }

    // Both streams are emptied first, so afterwards out and err hold only this command's text; the
    // context is given the ticking platform, so every clock reading the command makes moves the
    // fake's clock on.
    int Cli(std::vector<std::string> args) {
        out.str("");
        err.str("");
        CliContext context{platform, out, err, signals};
        context.runTick = std::chrono::milliseconds(0);
        return RunCli(args, context);
    }

    // A failed ASSERT leaves only this helper, not the caller, which is why the dry-run test
    // checks HasFatalFailure right after prepare.
    void Set(const std::string& key, const std::string& value) {
        ASSERT_EQ(Cli({"settings", "set", key, value}), 0) << key << ": " << err.str();
    }

    // Every entry of the whole fake disk with its size and times, and a file's content.
    std::vector<std::string> Snapshot() {
        std::vector<std::string> lines;
        // Tree gives entries relative to the root; anything from " -> " on and a trailing "/" are
        // cut off so the entry can be used as a path for Info and ReadContent.
        for (std::string entry : fake.Tree("/")) {
            if (auto arrow = entry.find(" -> "); arrow != std::string::npos)
                entry.resize(arrow);
            if (entry.ends_with("/"))
                entry.pop_back();
            const Path path = Path("/") / entry;
            const auto info = fake.Info(path);
            std::string line = entry;
            // Sizes and both times are part of each line, so a dry run that only touched a file's
            // times would still show as a change.
            if (info)
                line += " size=" + std::to_string(info->size) +
                        " mtime=" + std::to_string(info->mtimeNs) +
                        " ctime=" + std::to_string(info->ctimeNs);
            // Content is added only when ReadContent yields one.
            if (auto content = fake.ReadContent(path))
                line += " content=" + *content;
            lines.push_back(line);
        }
        return lines;
    }

    // Counts files only, folders ending in "/" are skipped; a folder that does not exist counts 0,
    // e.g. 影身 before any shadow copy has been made.
    std::size_t FilesBelow(const std::string& folder) {
        std::size_t files = 0;
        if (!fake.Exists(folder))
            return 0;
        for (const std::string& entry : fake.Tree(folder))
            if (!entry.ends_with("/"))
                ++files;
        return files;
    }

    // Declared before platform, which keeps a reference to it and so has to be built after it.
    FakePlatform fake;
    TickingPlatform platform{fake};
    NoSignals signals;
    std::ostringstream out;
    std::ostringstream err;
};

struct PlanCliCase {
    std::string name;
    std::string feature; // as "run" takes it
    // Makes the settings and the tree, runs what must have run before, changes the tree.
    std::function<void(PlanCli&)> prepare;
    std::string counts; // the closing counts, the same for the plan and the run
    // The exit status expected from both the dry run and the real run, e.g. 5 when removals are
    // held.
    int status;
    // The trees after the real run, against the counts.
    std::function<void(PlanCli&)> check;

    // Names the case in gtest output instead of printing the structure with its function members.
    friend void PrintTo(const PlanCliCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<PlanCliCase> Cases() {
    return {
        {"MirrorWithShadowCopies", "mirror",
         [](PlanCli& c) {
             c.fake.AddFolder("/srv/mirror");
             c.fake.AddFile("/home/ann/Docs/a.txt", "a0", kNow - kDayNs);
             c.fake.AddFile("/home/ann/Docs/old.txt", "old", kNow - kDayNs);
             c.fake.AddFile("/home/ann/Docs/sub/s.txt", "s", kNow - kDayNs);
             c.Set("mirror.folder", "/srv/mirror");
             c.Set("mirror.shadows", "on");
             ASSERT_EQ(c.Cli({"mirror", "add", "/home/ann/Docs", "--name", "Docs"}), 0)
                 << c.err.str();
             c.Set("mirror.enabled", "on");
             // The first real run mirrors the three files, so what the planned run has to handle
             // is only the changes made below.
             ASSERT_EQ(c.Cli({"run", "mirror"}), 0) << c.err.str();
             // Worked counts: n.txt and m.txt in the new folder give 2 copied and 1 folder made;
             // a.txt with new content and time gives 1 replaced; the old a.txt and the deleted
             // old.txt go into shadow copies, 2 moved and 0 removed, which the check sees as 2
             // files below 影身.
             c.fake.AddFile("/home/ann/Docs/new/n.txt", "n", kNow - kDayNs);
             c.fake.AddFile("/home/ann/Docs/new/m.txt", "m", kNow - kDayNs);
             c.fake.RemoveTree("/home/ann/Docs/a.txt");
             c.fake.AddFile("/home/ann/Docs/a.txt", "a1", kNow);
             c.fake.RemoveTree("/home/ann/Docs/old.txt");
             // A minute past the new a.txt's time, so its change already lies in the past when
             // plan and run look.
             c.fake.SetNow(kNow + 60 * kSecondNs);
         },
         "2 files copied, 1 file replaced, 0 files removed, 2 files moved into shadow copies, "
         "1 folder made, 0 deletions held, 0 holds, 0 skips, 0 failures",
         0,
         [](PlanCli& c) {
             EXPECT_EQ(c.fake.ReadContent("/srv/mirror/移身/Docs/new/n.txt"), "n");
             EXPECT_EQ(c.fake.ReadContent("/srv/mirror/移身/Docs/a.txt"), "a1");
             EXPECT_FALSE(c.fake.Exists("/srv/mirror/移身/Docs/old.txt"));
             EXPECT_EQ(c.FilesBelow("/srv/mirror/影身"), 2u);
         }},
        {"MirrorMassRemovalHeld", "mirror",
         [](PlanCli& c) {
             c.fake.AddFolder("/srv/mirror");
             // Twelve files are mirrored by the first run; then 11 of them are deleted from the
             // source.
             for (int i = 0; i < 12; ++i)
                 c.fake.AddFile("/home/ann/Docs/f" + std::to_string(i), "f", kNow);
             c.Set("mirror.folder", "/srv/mirror");
             ASSERT_EQ(c.Cli({"mirror", "add", "/home/ann/Docs", "--name", "Docs"}), 0)
                 << c.err.str();
             c.Set("mirror.enabled", "on");
             ASSERT_EQ(c.Cli({"run", "mirror"}), 0) << c.err.str();
             // Eleven removals out of twelve end up held rather than done: 11 deletions in 1 hold,
             // exit status 5, and the check finds all 12 copies still in the mirror.
             for (int i = 0; i < 11; ++i)
                 c.fake.RemoveTree("/home/ann/Docs/f" + std::to_string(i));
         },
         "0 files copied, 0 files replaced, 0 files removed, 0 files moved into shadow copies, "
         "11 deletions held, 1 hold, 0 skips, 0 failures",
         5, [](PlanCli& c) { EXPECT_EQ(c.FilesBelow("/srv/mirror/移身/Docs"), 12u); }},
        {"TwinsWithHistory", "twins",
         [](PlanCli& c) {
             c.fake.AddFolder("/srv/history");
             // After the first run both sides hold all four files; the changes below then give the
             // counts: x.txt gone from elder moves younger's x.txt into history, y.txt replaced on
             // younger replaces elder's y.txt with its old y0 going into history, so 2 moved and 1
             // replaced; new/n.txt gives 1 copied and 1 folder made.
             c.fake.AddFile("/w/elder/x.txt", "x", kNow - kDayNs);
             c.fake.AddFile("/w/elder/y.txt", "y0", kNow - kDayNs);
             c.fake.AddFile("/w/younger/keep.txt", "k", kNow - kDayNs);
             c.fake.AddFile("/w/younger/also.txt", "k", kNow - kDayNs);
             c.Set("twins.history-folder", "/srv/history");
             c.Set("twins.history", "on");
             ASSERT_EQ(c.Cli({"twins", "add", "Work", "/w/elder", "/w/younger"}), 0) << c.err.str();
             c.Set("twins.enabled", "on");
             ASSERT_EQ(c.Cli({"run", "twins"}), 0) << c.err.str();
             c.fake.RemoveTree("/w/elder/x.txt");
             c.fake.RemoveTree("/w/younger/y.txt");
             c.fake.AddFile("/w/younger/y.txt", "y1", kNow);
             c.fake.AddFile("/w/elder/new/n.txt", "n", kNow - kDayNs);
             c.fake.SetNow(kNow + 60 * kSecondNs);
         },
         "1 file copied, 1 file replaced, 0 files removed, 2 files moved into history, "
         "1 folder made, 0 deletions held, 0 holds, 0 skips, 0 failures",
         0,
         [](PlanCli& c) {
             EXPECT_FALSE(c.fake.Exists("/w/younger/x.txt"));
             EXPECT_EQ(c.fake.ReadContent("/w/elder/y.txt"), "y1");
             EXPECT_EQ(c.fake.ReadContent("/w/younger/new/n.txt"), "n");
             EXPECT_EQ(c.FilesBelow("/srv/history"), 2u);
         }},
        {"ForgetsAgeExpiry", "forgets",
         [](PlanCli& c) {
             // A large drive: its share is never reached, only the age counts.
             FakeVolume volume;
             // 1 << 40 bytes, so the share setting is never reached and only age decides.
             volume.totalBytes = 1ULL << 40;
             c.fake.AddMount("/vol", volume);
             // The last argument places the files 5, 1 and 4 days back; with expire-after 3 days,
             // old1 and old2 pass it and young does not, giving 2 entries trashed.
             c.fake.AddFile("/vol/f/old1", "1", kNow, kNow - 5 * kDayNs);
             c.fake.AddFile("/vol/f/young", "2", kNow, kNow - 1 * kDayNs);
             c.fake.AddFile("/vol/f/old2", "3", kNow, kNow - 4 * kDayNs);
             c.Set("forgets.folder", "/vol/f");
             c.Set("forgets.expire-unit", "days");
             c.Set("forgets.expire-after", "3");
             c.Set("forgets.expire", "on");
             c.Set("forgets.enabled", "on");
         },
         "2 entries trashed, 0 holds, 0 skips, 0 failures", 0,
         [](PlanCli& c) {
             EXPECT_EQ(c.fake.Trashed().size(), 2u);
             EXPECT_TRUE(c.fake.Exists("/vol/f/young"));
         }},
    };
}

class DryRun : public ::testing::TestWithParam<PlanCliCase> {};

TEST_P(DryRun, PrintsWhatTheRunThenDoesAndChangesNothing) {
    const PlanCliCase& c = GetParam();
    PlanCli cli;
    // Asserts inside prepare only leave the lambda, so a fatal failure there is caught here before
    // anything is compared against a half-built tree.
    c.prepare(cli);
    if (HasFatalFailure())
        return;
    // Snapshot, trash count and clock are taken before the plan; the clock is put back afterwards
    // because the ticking clock moved on during the plan, and the real run has to see the same
    // instant the plan saw.
    const std::vector<std::string> before = cli.Snapshot();
    const std::size_t trashedBefore = cli.fake.Trashed().size();
    const std::int64_t clock = cli.fake.NowNs();

    const int planStatus = cli.Cli({"run", c.feature, "--dry-run"});
    std::vector<std::string> plan = LinesOf(cli.out.str());
    EXPECT_EQ(cli.Snapshot(), before) << "the dry run changed something";
    EXPECT_EQ(cli.fake.Trashed().size(), trashedBefore);
    ASSERT_FALSE(plan.empty()) << cli.err.str();
    // The closing line is worded differently for plan and run, so it is split off from both and
    // matched separately against the same expected counts.
    const std::string planEnd = plan.back();
    plan.pop_back();

    cli.fake.SetNow(clock);
    const int runStatus = cli.Cli({"run", c.feature, "--verbose"});
    std::vector<std::string> done = LinesOf(cli.out.str());
    ASSERT_FALSE(done.empty()) << cli.err.str();
    const std::string runEnd = done.back();
    done.pop_back();

    EXPECT_EQ(planStatus, c.status) << cli.err.str();
    EXPECT_EQ(runStatus, c.status) << cli.err.str();
    EXPECT_THAT(plan, ::testing::Not(IsEmpty()));
    // Every other line, in order: what the plan printed against what --verbose prints while the
    // real run does it.
    EXPECT_EQ(plan, done);
    EXPECT_THAT(planEnd, ::testing::EndsWith(": dry run, nothing was changed; the run would end "
                                             "with " +
                                             c.counts));
    EXPECT_THAT(runEnd, ::testing::EndsWith(": the run ended; " + c.counts));
    c.check(cli);
}

INSTANTIATE_TEST_SUITE_P(Features, DryRun, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// --dry-run is refused with the usage status on any command but run, and run's help names the
// option.
TEST(DryRunArgs, GoesWithRunOnly) {
    PlanCli cli;
    EXPECT_EQ(cli.Cli({"status", "--dry-run"}), kExitUsage);
    EXPECT_NE(cli.err.str().find("--dry-run goes with run only"), std::string::npos)
        << cli.err.str();
    EXPECT_EQ(cli.Cli({"run", "--help"}), 0);
    EXPECT_NE(cli.out.str().find("--dry-run"), std::string::npos);
}

// Every entry below `root` with its mode, size, last-write time to the nanosecond and a file's
// content.
std::vector<std::string> RealListing(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        // lstat reports on a link itself rather than on what it points to.
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::ostringstream line;
        // Mode and last-write time to the nanosecond are in each line, so even a permission change
        // or a touch of a file counts as a change.
        line << it->path().lexically_relative(root).native() << " mode=" << st.st_mode
             << " size=" << st.st_size << " mtime=" << st.st_mtim.tv_sec << "."
             << st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(it->path(), std::ios::binary);
            line << " content=" << std::string(std::istreambuf_iterator<char>(in), {});
        }
        out.push_back(line.str());
    }
    // Sorted, since the order of the directory iterator is not specified; two listings then
    // compare equal only by content.
    std::sort(out.begin(), out.end());
    return out;
}

// The program itself on real folders: the whole home, settings, lock, lists and holds in it,
// is as it was after the dry run, and the real run then ends with the counts the plan said.
TEST(DryRunProgram, LeavesTheHomeAsItWasAndForetellsTheCounts) {
    namespace fs = std::filesystem;
    test::TempDir home;
    // The real program is pointed at the temporary home, so its settings, lock, records and holds
    // all land inside the listing taken below.
    const test::Environment env = test::FixtureEnvironment(home.path());
    auto cli = [&env](const std::vector<std::string>& args) { return test::RunCli(args, env); };
    test::WriteFile(home / "elder/x.txt", "x");
    test::WriteFile(home / "elder/sub/y.txt", "y");
    test::WriteFile(home / "younger/z.txt", "z");
    fs::create_directories(home / "history");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"twins.history-folder", (home / "history").string()}, {"twins.history", "on"}}) {
        const auto r = cli({"settings", "set", key, value});
        ASSERT_EQ(r.status, 0) << key << ": " << r.err;
    }
    ASSERT_EQ(cli({"twins", "add", "Work", (home / "elder").string(), (home / "younger").string()})
                  .status,
              0);
    ASSERT_EQ(cli({"settings", "set", "twins.enabled", "on"}).status, 0);
    // The first run brings both sides to the same three files, so younger holds x.txt as well from
    // here on.
    const auto first = cli({"run", "twins"});
    ASSERT_EQ(first.status, 0) << first.err;

    // Worked counts for the next run: x.txt gone from elder moves younger's x.txt into history (1
    // moved), and new/n.txt on younger is copied to elder (1 copied, 1 folder made).
    fs::remove(home / "elder/x.txt");
    test::WriteFile(home / "younger/new/n.txt", "n");
    const std::vector<std::string> before = RealListing(home.path());

    const auto plan = cli({"run", "twins", "--dry-run"});
    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(RealListing(home.path()), before) << plan.out;
    const std::string younger = (home / "younger").string();
    // The plan names concrete paths and the reason for each step, here the history move and the
    // copy of a new file.
    EXPECT_NE(plan.out.find("move into history " + younger + "/x.txt (deleted in the other folder"),
              std::string::npos)
        << plan.out;
    EXPECT_NE(plan.out.find("copy " + (home / "elder/new/n.txt").string() + " (new: from "),
              std::string::npos)
        << plan.out;

    const auto run = cli({"run", "twins"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string counts = "1 file copied, 0 files replaced, 0 files removed, 1 file moved "
                               "into history, 1 folder made, 0 deletions held, 0 holds, 0 skips, "
                               "0 failures\n";
    EXPECT_THAT(plan.out, ::testing::EndsWith("would end with " + counts));
    // Without --verbose the real run prints only its closing line, led by the feature's name.
    EXPECT_EQ(run.out, "Twin folders: the run ended; " + counts);
    EXPECT_FALSE(fs::exists(home / "younger/x.txt"));
    EXPECT_TRUE(fs::exists(home / "elder/new/n.txt"));
}

} // namespace
} // namespace orv::cli
