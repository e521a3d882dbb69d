// A plan (a run in plan mode over the plan platform) tells exactly the acts the real run then
// does on the same tree, and leaves the tree and the data folder as they were, to the
// nanosecond of every last-write time.

#include "app/AppState.h"
#include "app/RunDriver.h"
#include "forgets/RecordingEvents.h"
#include "platform/fake/FakePlatform.h"
#include "platform/plan/PlanPlatform.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "sync/EngineTestSupport.h"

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

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Not;

// Every entry below `root` with its kind, size, last-write time in nanoseconds and, for files,
// content: two equal listings mean nothing was written, moved, made or removed.
std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::ostringstream line;
        line << it->path().lexically_relative(root).native() << " mode=" << st.st_mode
             << " size=" << st.st_size << " mtime=" << st.st_mtim.tv_sec << "."
             << st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(it->path(), std::ios::binary);
            line << " content=" << std::string(std::istreambuf_iterator<char>(in), {});
        }
        out.push_back(line.str());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Lines(const std::vector<Act>& acts) {
    std::vector<std::string> lines;
    for (const Act& act : acts)
        lines.push_back(DescribeAct(act));
    return lines;
}

struct RunResult {
    std::vector<Act> acts;
    RunCounts counts;
    RunEnding ending = RunEnding::Completed;
};

// Real folders below a temporary one: sources, pairs, the Mirror and history folders and the
// data folder (lists, holds) all lie inside it.
class PlanRig {
public:
    PlanRig() {
        platform.dataHome = dir / "data";
        platform.home = dir.path();
    }

    static void Put(const fs::path& path, const std::string& content, std::int64_t mtimeNs) {
        WriteFile(path, content);
        SetMtime(path, mtimeNs);
    }

    // One whole run of `feature` with the settings `configure` makes, in plan mode or not.
    RunResult Run(RunFeature feature, bool plan) {
        PlanPlatform planPlatform(platform);
        EventRecorder events;
        RunActs acts(plan);
        AppState state(plan ? static_cast<Platform&>(planPlatform) : platform, events);
        configure(state);
        state.acts = &acts;
        RunResult result;
        acts.OnAct([&result](const Act& act) { result.acts.push_back(act); });
        result.ending = RunToCompletion(state, feature).ending;
        result.counts = acts.counts();
        platform.nowNs += kMinute;
        return result;
    }

    TempDir dir;
    ClockedLinuxPlatform platform;
    std::function<void(AppState&)> configure;
};

struct PlanCase {
    std::string name;
    RunFeature feature;
    // Makes the tree, runs whatever earlier runs it needs, and changes it for the run tested.
    std::function<void(PlanRig&)> prepare;
    // What the plan must hold, besides being what the run does.
    std::function<void(const RunResult&)> check;

    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

void MirrorSettingsFor(PlanRig& rig, std::uint32_t guardPercent) {
    const fs::path root = rig.dir.path();
    fs::create_directories(root / "m");
    rig.configure = [root, guardPercent](AppState& state) {
        state.mirror.enabled = 1;
        state.mirror.intervalHours = 1;
        state.mirror.folder = (root / "m").native();
        state.mirror.shadowOn = 1;
        state.mirror.keepCount = 3;
        state.mirror.sources = {{"Docs", (root / "docs").native()}};
        state.general.deletionGuardPercent = guardPercent;
    };
}

void TwinSettingsFor(PlanRig& rig, std::uint32_t guardPercent) {
    const fs::path root = rig.dir.path();
    rig.configure = [root, guardPercent](AppState& state) {
        state.twin.enabled = 1;
        state.twin.intervalHours = 1;
        state.twin.historyOn = 1;
        state.twin.folder = (root / "hist").native();
        state.twin.keepCount = 3;
        state.twin.pairs = {
            {"Docs", {(root / "elder").native(), ""}, "Docs", {(root / "younger").native(), ""}}};
        state.general.deletionGuardPercent = guardPercent;
    };
}

bool HasAct(const RunResult& run, ActKind kind) {
    return std::any_of(run.acts.begin(), run.acts.end(),
                       [kind](const Act& act) { return act.kind == kind; });
}

std::vector<PlanCase> PlanCases() {
    return {
        {"MirrorNewChangedAndRemovedWithShadows", RunFeature::Mirror,
         [](PlanRig& rig) {
             const fs::path docs = rig.dir / "docs";
             MirrorSettingsFor(rig, 0);
             PlanRig::Put(docs / "a.txt", "a0", kT0);
             PlanRig::Put(docs / "old.txt", "old", kT0);
             PlanRig::Put(docs / "gone" / "x.txt", "x", kT0);
             PlanRig::Put(docs / "keep" / "k.txt", "k", kT0);
             ASSERT_EQ(rig.Run(RunFeature::Mirror, false).ending, RunEnding::Completed);
             PlanRig::Put(docs / "a.txt", "a1", kT0 + kMinute);
             fs::remove(docs / "old.txt");
             fs::remove_all(docs / "gone");
             // New files in a new folder: the plan lists them though it makes no folder.
             PlanRig::Put(docs / "new" / "deep" / "n.txt", "n", kT0);
             fs::create_directories(docs / "empty");
         },
         [](const RunResult& run) {
             for (ActKind kind : {ActKind::Copy, ActKind::MakeFolder, ActKind::Replace,
                                  ActKind::MoveAway, ActKind::RemoveFolder})
                 EXPECT_TRUE(HasAct(run, kind)) << static_cast<int>(kind);
             EXPECT_EQ(run.counts.copied, 1u);
             EXPECT_EQ(run.counts.replaced, 1u);
             EXPECT_EQ(run.counts.movedAway, 3u);   // the old a.txt, old.txt and gone/x.txt
             EXPECT_EQ(run.counts.foldersMade, 3u); // new, new/deep, empty
         }},
        {"MirrorFirstRunMakesItsCopyFolders", RunFeature::Mirror,
         [](PlanRig& rig) {
             MirrorSettingsFor(rig, 50);
             PlanRig::Put(rig.dir / "docs" / "a.txt", "a", kT0);
             PlanRig::Put(rig.dir / "docs" / "sub" / "b.txt", "b", kT0);
         },
         [](const RunResult& run) {
             EXPECT_EQ(run.counts.copied, 2u);
             EXPECT_EQ(run.counts.foldersMade, 3u); // 移身, 移身/docs, 移身/docs/sub
         }},
        {"MirrorMassRemovalHeld", RunFeature::Mirror,
         [](PlanRig& rig) {
             const fs::path docs = rig.dir / "docs";
             MirrorSettingsFor(rig, 50);
             for (int i = 0; i < 12; ++i)
                 PlanRig::Put(docs / ("f" + std::to_string(i) + ".txt"), "f", kT0);
             ASSERT_EQ(rig.Run(RunFeature::Mirror, false).ending, RunEnding::Completed);
             for (int i = 0; i < 11; ++i)
                 fs::remove(docs / ("f" + std::to_string(i) + ".txt"));
             PlanRig::Put(docs / "added.txt", "new", kT0);
         },
         [](const RunResult& run) {
             EXPECT_EQ(run.counts.held, 11u);
             EXPECT_EQ(run.counts.copied, 1u);
             EXPECT_FALSE(HasAct(run, ActKind::MoveAway));
         }},
        {"TwinCarryOverAndCopyWithHistory", RunFeature::Twin,
         [](PlanRig& rig) {
             const fs::path elder = rig.dir / "elder";
             const fs::path younger = rig.dir / "younger";
             fs::create_directories(rig.dir / "hist");
             TwinSettingsFor(rig, 0);
             PlanRig::Put(elder / "x.txt", "x", kT0);
             PlanRig::Put(elder / "y.txt", "y0", kT0);
             PlanRig::Put(elder / "v.txt", "v0", kT0);
             PlanRig::Put(elder / "dir" / "z.txt", "z", kT0);
             PlanRig::Put(younger / "w.txt", "w", kT0);
             for (int i = 0; i < 6; ++i)
                 PlanRig::Put(elder / ("s" + std::to_string(i) + ".txt"), "s", kT0);
             ASSERT_EQ(rig.Run(RunFeature::Twin, false).ending, RunEnding::Completed);
             fs::remove(elder / "x.txt");                          // carried over
             fs::remove_all(younger / "dir");                      // carried over, with its folder
             PlanRig::Put(younger / "y.txt", "y1", kT0 + kMinute); // replaces the elder's
             PlanRig::Put(elder / "v.txt", "v1", kT0 + kMinute);   // replaces the younger's
             PlanRig::Put(elder / "new" / "n.txt", "n", kT0);      // copied into a new folder
         },
         [](const RunResult& run) {
             EXPECT_EQ(run.counts.copied, 1u);
             // Each once: the second pass sees the first one's copy, not the old version.
             EXPECT_EQ(run.counts.replaced, 2u);
             EXPECT_EQ(run.counts.movedAway, 4u); // x.txt, dir/z.txt, the old y.txt and v.txt
             EXPECT_EQ(run.counts.foldersRemoved, 1u);
             // A survivor carried over is not copied back to the side that lost it.
             for (const Act& act : run.acts)
                 EXPECT_FALSE(act.kind == ActKind::Copy &&
                              (act.path.filename() == "x.txt" || act.path.filename() == "z.txt"))
                     << DescribeAct(act);
         }},
        // The history folder is made when the first old version goes into it.
        {"TwinFirstRunBeforeTheHistoryFolderExists", RunFeature::Twin,
         [](PlanRig& rig) {
             TwinSettingsFor(rig, 50);
             PlanRig::Put(rig.dir / "elder" / "a.txt", "old", kT0);
             PlanRig::Put(rig.dir / "younger" / "a.txt", "new", kT0 + kMinute);
             PlanRig::Put(rig.dir / "younger" / "b.txt", "b", kT0);
         },
         [](const RunResult& run) {
             EXPECT_EQ(run.counts.replaced, 1u);
             EXPECT_EQ(run.counts.movedAway, 1u);
             EXPECT_EQ(run.counts.copied, 1u);
         }},
        // A new pair whose younger folder the run makes and then fills.
        {"TwinNewPairIntoAFolderNotYetThere", RunFeature::Twin,
         [](PlanRig& rig) {
             TwinSettingsFor(rig, 50);
             PlanRig::Put(rig.dir / "elder" / "a.txt", "a", kT0);
             PlanRig::Put(rig.dir / "elder" / "sub" / "b.txt", "b", kT0);
         },
         [](const RunResult& run) {
             EXPECT_EQ(run.counts.copied, 2u);
             EXPECT_EQ(run.counts.foldersMade, 2u); // younger, younger/sub
         }},
        {"TwinMassDeletionHeld", RunFeature::Twin,
         [](PlanRig& rig) {
             const fs::path elder = rig.dir / "elder";
             fs::create_directories(rig.dir / "younger");
             fs::create_directories(rig.dir / "hist");
             TwinSettingsFor(rig, 50);
             for (int i = 0; i < 12; ++i)
                 PlanRig::Put(elder / "d" / ("f" + std::to_string(i) + ".txt"), "f", kT0);
             PlanRig::Put(elder / "top.txt", "t", kT0);
             ASSERT_EQ(rig.Run(RunFeature::Twin, false).ending, RunEnding::Completed);
             for (int i = 0; i < 11; ++i)
                 fs::remove(elder / "d" / ("f" + std::to_string(i) + ".txt"));
         },
         [](const RunResult& run) {
             EXPECT_EQ(run.counts.held, 11u);
             EXPECT_FALSE(HasAct(run, ActKind::MoveAway));
             // Held: nothing is copied back either.
             EXPECT_FALSE(HasAct(run, ActKind::Copy));
         }},
    };
}

class PlanAgainstRun : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanAgainstRun, ThePlanIsWhatTheRunDoesAndChangesNothing) {
    const PlanCase& c = GetParam();
    PlanRig rig;
    c.prepare(rig);
    if (HasFatalFailure())
        return;
    const std::int64_t clock = rig.platform.nowNs;
    const std::vector<std::string> before = Listing(rig.dir.path());

    const RunResult plan = rig.Run(c.feature, true);
    EXPECT_EQ(Listing(rig.dir.path()), before) << "the plan changed the tree or the data folder";

    rig.platform.nowNs = clock; // the same run stamp for the real run
    const RunResult run = rig.Run(c.feature, false);
    EXPECT_EQ(plan.ending, run.ending);
    EXPECT_EQ(Lines(plan.acts), Lines(run.acts));
    EXPECT_EQ(plan.counts, run.counts);
    EXPECT_THAT(run.acts, Not(IsEmpty()));
    EXPECT_NE(Listing(rig.dir.path()), before);
    c.check(plan);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanAgainstRun, ::testing::ValuesIn(PlanCases()),
                         [](const auto& info) { return info.param.name; });

// The Forgets folder on the fake platform, whose creation times and trash the test sets and
// reads: a drive of 1000 bytes, so the default 20 % share is 200 bytes.
struct ForgetsPlanCase {
    std::string name;
    bool retention;
    std::vector<std::pair<std::string, int>> entries; // name, age in days
    std::vector<std::string> trashed;                 // what the run sends to the trash
    ActReason reason;

    friend void PrintTo(const ForgetsPlanCase& c, std::ostream* os) { *os << c.name; }
};

class ForgetsPlanAgainstRun : public ::testing::TestWithParam<ForgetsPlanCase> {
protected:
    static constexpr std::int64_t kDayNs = 86400 * kSecond;

    struct Rig {
        explicit Rig(const ForgetsPlanCase& c) {
            FakeVolume volume;
            volume.totalBytes = 1000;
            platform.AddMount("/vol", volume);
            platform.AddFolder("/vol/forgets");
            for (const auto& [name, days] : c.entries) {
                const std::int64_t born = FakePlatform::kDefaultNowNs - days * kDayNs;
                platform.AddFile(Path("/vol/forgets") / name, std::string(100, 'x'), born, born);
            }
            retention = c.retention;
        }

        RunResult Run(bool plan) {
            PlanPlatform planPlatform(platform);
            RecordingEvents events;
            RunActs acts(plan);
            AppState state(plan ? static_cast<Platform&>(planPlatform) : platform, events);
            state.forgets.enabled = 1;
            state.forgets.intervalChoice = 3;
            state.forgets.folder = "/vol/forgets";
            if (retention) {
                state.forgets.capacityPercent = 0;
                state.forgets.retentionOn = 1;
                state.forgets.retentionPeriod = 3;
            }
            state.acts = &acts;
            RunOptions options;
            options.onTick = [this](AppState&, std::uint64_t) {
                platform.Advance(1); // each retention check needs a later instant
                return true;
            };
            RunResult result;
            acts.OnAct([&result](const Act& act) { result.acts.push_back(act); });
            result.ending = RunToCompletion(state, RunFeature::Forgets, options).ending;
            result.counts = acts.counts();
            return result;
        }

        std::vector<std::string> Snapshot() { return platform.Tree("/vol"); }

        FakePlatform platform;
        bool retention = false;
    };
};

TEST_P(ForgetsPlanAgainstRun, ThePlanIsWhatTheRunTrashes) {
    const ForgetsPlanCase& c = GetParam();
    Rig rig(c);
    const std::vector<std::string> before = rig.Snapshot();
    const std::int64_t clock = rig.platform.NowNs();

    const RunResult plan = rig.Run(true);
    EXPECT_EQ(rig.Snapshot(), before);
    EXPECT_THAT(rig.platform.Trashed(), IsEmpty());

    rig.platform.SetNow(clock);
    const RunResult run = rig.Run(false);
    EXPECT_EQ(Lines(plan.acts), Lines(run.acts));
    EXPECT_EQ(plan.counts, run.counts);

    std::vector<std::string> trashed;
    for (const TrashedItem& item : rig.platform.Trashed())
        trashed.push_back(item.originalPath.filename().string());
    EXPECT_EQ(trashed, c.trashed);
    std::vector<std::string> planned;
    for (const Act& act : plan.acts) {
        EXPECT_EQ(act.kind, ActKind::Trash);
        EXPECT_EQ(act.reason, c.reason);
        planned.push_back(act.path.filename().string());
    }
    EXPECT_EQ(planned, c.trashed);
    EXPECT_EQ(plan.counts.trashed, c.trashed.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForgetsPlanAgainstRun,
    ::testing::Values(ForgetsPlanCase{"AgeExpiry",
                                      true,
                                      {{"old1", 5}, {"young", 1}, {"old2", 4}},
                                      {"old1", "old2"},
                                      ActReason::Expired},
                      // 400 bytes against a 200-byte share: the three oldest go, as they would
                      // one by one with the folder measured again after each.
                      ForgetsPlanCase{"OverItsShare",
                                      false,
                                      {{"b", 2}, {"a", 3}, {"c", 1}, {"d", 0}},
                                      {"a", "b", "c"},
                                      ActReason::OverShare}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace orv::test
