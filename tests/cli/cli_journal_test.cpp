// The journal of actions and undo as a user meets them: the built orvanta-cli over a fixture
// home, real files. The journal's rows are held against what the runs did on disk; undo is
// held to putting back what a run displaced without overwriting anything.

#include "CliProcess.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using Json = nlohmann::json;

// What the cases of a table reach: all of it.
class JournalCli : public ::testing::Test {
public:
    JournalCli() { env = test::FixtureEnvironment(home.path()); }

    test::ProcessResult Cli(const std::vector<std::string>& args) {
        return test::RunCli(args, env);
    }
    // ASSERT_EQ inside a void helper returns only from the helper, so a failed setting stops here
    // but the calling test goes on unless it checks for a fatal failure itself.
    void Set(const std::string& key, const std::string& value) {
        const auto r = Cli({"settings", "set", key, value});
        ASSERT_EQ(r.status, 0) << key << ": " << r.err;
    }
    // Runs a feature quietly with -q and holds it to an expected exit status, 0 unless given; the
    // feature name and stderr are shown on failure.
    void Run(const std::string& feature, int status = 0) {
        const auto r = Cli({"run", feature, "-q"});
        ASSERT_EQ(r.status, status) << feature << ": " << r.err;
    }

    // Gives the mirror two source files, one of them nested, registers src as a mirror source, and
    // turns the feature on last. The shadows setting decides which row cases apply: "into shadows"
    // keeps what a run displaces, "for good" does not.
    void SetUpMirror(bool shadows) {
        WriteFile(home / "src/a.txt", "alpha");
        WriteFile(home / "src/sub/b.txt", "beta");
        fs::create_directories(home / "mirror");
        Set("mirror.folder", (home / "mirror").string());
        ASSERT_EQ(Cli({"mirror", "add", (home / "src").string()}).status, 0);
        Set("mirror.shadows", shadows ? "on" : "off");
        Set("mirror.enabled", "on");
    }
    // Pairs a filled elder folder with an empty younger one. The history setting decides which row
    // cases apply: on keeps displaced versions in the history folder, off drops them for good.
    void SetUpTwins(bool history) {
        WriteFile(home / "elder/e.txt", "elder's");
        WriteFile(home / "elder/sub/f.txt", "elder's too");
        fs::create_directories(home / "younger");
        fs::create_directories(home / "history");
        ASSERT_EQ(
            Cli({"twins", "add", "pair", (home / "elder").string(), (home / "younger").string()})
                .status,
            0);
        Set("twins.history-folder", (home / "history").string());
        Set("twins.history", history ? "on" : "off");
        Set("twins.enabled", "on");
    }
    // A version of `path` with new content and a last-write time later than any before.
    void Newer(const fs::path& path, const std::string& content) {
        WriteFile(path, content);
        // later_ grows by one on each call, so successive calls land one, two, three minutes ahead
        // of now, and a second edit within the same clock tick is still seen as newer.
        fs::last_write_time(path,
                            fs::file_time_type::clock::now() + std::chrono::minutes(++later_));
    }

    // args is taken by value so "journal" can be prepended and "--json" appended. Parsing with
    // exceptions off yields a discarded value instead of throwing on bad output, and EXPECT rather
    // than ASSERT lets a value still be returned.
    Json JournalJson(std::vector<std::string> args) {
        args.insert(args.begin(), "journal");
        args.push_back("--json");
        const auto r = Cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(r.out, nullptr, false);
    }
    // The one run that --limit 1 returns is what the tests treat as the latest. An empty list
    // gives 0, so any real id compares greater than "no run yet".
    std::int64_t LastRun() {
        const Json runs = JournalJson({"--limit", "1"})["runs"];
        return runs.empty() ? 0 : runs[0]["id"].get<std::int64_t>();
    }
    Json Actions(std::int64_t run) { return JournalJson({std::to_string(run)})["actions"]; }
    // "action reason path" for each row on a file, paths below the home folder.
    std::vector<std::string> FileRows(std::int64_t run) {
        // Folder rows are skipped so row cases compare file work only. Paths become relative to
        // the home, e.g. <home>/younger/e.txt with action copied and reason new reads "copied new
        // younger/e.txt".
        std::vector<std::string> rows;
        for (const Json& a : Actions(run)) {
            const std::string action = a["action"];
            if (action.starts_with("folder-"))
                continue;
            rows.push_back(
                action + " " + a["reason"].get<std::string>() + " " +
                fs::path(a["path"].get<std::string>()).lexically_relative(home.path()).string());
        }
        return rows;
    }

    // The tests check this file's absence after a dry run and its integrity after killed runs.
    fs::path JournalFile() const { return home / ".local/state/Orvanta/journal.sqlite"; }

    test::TempDir home;
    test::Environment env;
    // Minutes ahead of now used by the last Newer call; it only increases.
    int later_ = 0;
};

// --- the rows against the disk ---------------------------------------------------------------

struct RowCase {
    // Printed by PrintTo and turned into the test's name suffix by CaseName.
    std::string name;
    std::string feature;
    std::function<void(JournalCli&)> before; // set-up and earlier runs
    std::function<void(JournalCli&)> change; // what the run under test finds
    // The expected FileRows strings of the run under test, matched regardless of order.
    std::vector<std::string> rows;
};

// Lets gtest print a case by its name instead of dumping the bytes of a struct holding
// std::function members.
void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.name;
}

// Each RowCase gets its own fixture, so every case starts from a fresh home.
class JournalRows : public JournalCli, public ::testing::WithParamInterface<RowCase> {};

TEST_P(JournalRows, MatchWhatTheRunDidOnDisk) {
    const RowCase& c = GetParam();
    c.before(*this);
    c.change(*this);
    // Reading the last id before the run lets the test prove the run added a row of its own rather
    // than leaving an earlier one as the latest.
    const std::int64_t before = LastRun();
    Run(c.feature);
    const std::int64_t run = LastRun();
    ASSERT_GT(run, before) << "the run has a row of its own";
    EXPECT_THAT(FileRows(run), UnorderedElementsAreArray(c.rows));

    // Beyond the row texts, each action is held against the file system, including folder rows
    // that FileRows leaves out.
    for (const Json& a : Actions(run)) {
        const std::string action = a["action"];
        const fs::path path = a["path"].get<std::string>();
        SCOPED_TRACE(action + " " + path.string());
        // A copy or a replacement must leave a file whose size equals the recorded "left" size.
        if (action == "copied" || action == "replaced") {
            ASSERT_TRUE(fs::exists(path));
            EXPECT_EQ(fs::file_size(path), a["left"]["size"].get<std::uint64_t>());
        }
        // Where a displaced version was kept, the kept path must exist with the displaced size; a
        // "replaced" row with a null kept is the for-good case and is not checked here.
        if (action == "moved" || (action == "replaced" && !a["kept"].is_null())) {
            const fs::path kept = a["kept"].get<std::string>();
            ASSERT_TRUE(fs::exists(kept));
            EXPECT_EQ(fs::file_size(kept), a["displaced"]["size"].get<std::uint64_t>());
        }
        // Moved and removed both mean the original path is gone; only "removed" must have no kept
        // path.
        if (action == "moved" || action == "removed") {
            EXPECT_FALSE(fs::exists(path));
        }
        if (action == "removed") {
            EXPECT_TRUE(a["kept"].is_null());
        }
        if (action == "folder-made") {
            EXPECT_TRUE(fs::is_directory(path));
        }
    }
}

// Prefix, relative to the home, of every mirror copy: the copy folder inside mirror, then the
// source folder's name src.
const std::string kCopy = "mirror/移身/src/";

// Each case builds its state in before, alters the sources in change, then does one run.
// Replacement and removal cases include a first run in before, so there is already a copy to
// displace.
INSTANTIATE_TEST_SUITE_P(
    EachFeatureAndAction, JournalRows,
    ::testing::Values(
        RowCase{"mirror first copy",
                "mirror",
                [](JournalCli& t) { t.SetUpMirror(true); },
                [](JournalCli&) {},
                {"copied new " + kCopy + "a.txt", "copied new " + kCopy + "sub/b.txt"}},
        RowCase{"mirror replaced into shadows",
                "mirror",
                [](JournalCli& t) {
                    // After this first run the copy matches the source, so the run under test sees
                    // only the newer a.txt.
                    t.SetUpMirror(true);
                    t.Run("mirror");
                },
                [](JournalCli& t) { t.Newer(t.home / "src/a.txt", "alpha, later"); },
                {"replaced newer " + kCopy + "a.txt"}},
        RowCase{"mirror replaced for good",
                "mirror",
                [](JournalCli& t) {
                    // With shadows off the row text matches the shadows case; the per-action
                    // checks tell them apart by whether kept is null.
                    t.SetUpMirror(false);
                    t.Run("mirror");
                },
                [](JournalCli& t) { t.Newer(t.home / "src/a.txt", "alpha, later"); },
                {"replaced newer " + kCopy + "a.txt"}},
        RowCase{"mirror removal into shadows",
                "mirror",
                [](JournalCli& t) {
                    // Removing b.txt from the source makes the run move its copy into the shadows,
                    // hence "moved" with reason gone-from-source.
                    t.SetUpMirror(true);
                    t.Run("mirror");
                },
                [](JournalCli& t) { fs::remove(t.home / "src/sub/b.txt"); },
                {"moved gone-from-source " + kCopy + "sub/b.txt"}},
        RowCase{"mirror removal for good",
                "mirror",
                [](JournalCli& t) {
                    // With shadows off the same removal is recorded as "removed", and the test
                    // then requires a null kept.
                    t.SetUpMirror(false);
                    t.Run("mirror");
                },
                [](JournalCli& t) { fs::remove(t.home / "src/sub/b.txt"); },
                {"removed gone-from-source " + kCopy + "sub/b.txt"}},
        RowCase{
            "twins copy both ways",
            "twins",
            [](JournalCli& t) { t.SetUpTwins(true); },
            [](JournalCli& t) { WriteFile(t.home / "younger/y.txt", "younger's"); },
            {"copied new younger/e.txt", "copied new younger/sub/f.txt", "copied new elder/y.txt"}},
        RowCase{"twins replaced into history",
                "twins",
                [](JournalCli& t) {
                    // After a first run both sides match, so the run under test sees only the
                    // newer e.txt on elder.
                    t.SetUpTwins(true);
                    t.Run("twins");
                },
                [](JournalCli& t) { t.Newer(t.home / "elder/e.txt", "elder's, later"); },
                {"replaced newer younger/e.txt"}},
        RowCase{"twins deletion carried into history",
                "twins",
                [](JournalCli& t) {
                    // With history on, the deletion carried from elder moves younger's copy into
                    // the history folder.
                    t.SetUpTwins(true);
                    t.Run("twins");
                },
                [](JournalCli& t) { fs::remove(t.home / "elder/sub/f.txt"); },
                {"moved deleted-other-side younger/sub/f.txt"}},
        RowCase{"twins deletion carried for good",
                "twins",
                [](JournalCli& t) {
                    // With history off, the carried deletion is recorded as "removed" with no kept
                    // path.
                    t.SetUpTwins(false);
                    t.Run("twins");
                },
                [](JournalCli& t) { fs::remove(t.home / "elder/sub/f.txt"); },
                {"removed deleted-other-side younger/sub/f.txt"}}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// The dry run comes before any real run, so a journal file would only exist if the plan had
// written one.
TEST_F(JournalCli, DryRunAndIdleRunsLeaveNoRows) {
    SetUpMirror(true);
    ASSERT_EQ(Cli({"run", "mirror", "--dry-run"}).status, 0);
    EXPECT_FALSE(fs::exists(JournalFile())) << "a plan records nothing";
    Run("mirror");
    const std::int64_t first = LastRun();
    // A second run with nothing changed adds no run row, so the latest id stays the first run's.
    Run("mirror"); // nothing changed: nothing to keep
    EXPECT_EQ(LastRun(), first);

    // The plain listing shows one line per run, here the mirror run over src with its two copies.
    const auto lines = Cli({"journal"});
    EXPECT_EQ(lines.status, 0);
    EXPECT_THAT(lines.out, HasSubstr("mirror  run  completed  [src]  2 copied"));
    // Only mirror has run, so filtering by twins prints nothing at all.
    const auto filtered = Cli({"journal", "--feature", "twins"});
    EXPECT_EQ(filtered.out, "");
    // Each of these three queries is expected to fail with status 2.
    EXPECT_EQ(Cli({"journal", "--since", "yesterday"}).status, 2);
    EXPECT_EQ(Cli({"journal", "--action", "teleported"}).status, 2);
    EXPECT_EQ(Cli({"journal", "999"}).status, 2);
    // A path filter on the copy's sub folder finds the single run that copied b.txt beneath it.
    const Json byPath = JournalJson({"--path", (home / "mirror/移身/src/sub").string()});
    ASSERT_EQ(byPath["runs"].size(), 1u);
}

// --- undo -------------------------------------------------------------------------------------

TEST_F(JournalCli, TwinUndoBringsCarriedDeletionsBackOnBothSidesForGood) {
    SetUpTwins(true);
    // Enough besides them that the deletions are not held as a mass deletion.
    for (int i = 0; i < 10; ++i)
        WriteFile(home / "elder" / ("k" + std::to_string(i)), "kept");
    // The first run fills younger; the deletions on elder are then carried into younger by the
    // second run, whose id is kept.
    Run("twins");
    fs::remove(home / "elder/e.txt");
    fs::remove_all(home / "elder/sub");
    Run("twins");
    const std::int64_t carried = LastRun();
    ASSERT_FALSE(fs::exists(home / "younger/e.txt"));
    ASSERT_FALSE(fs::exists(home / "younger/sub/f.txt"));

    // Undoing the carrying run must bring both files back with the elder's content on both sides,
    // not only on the side the run deleted from.
    const auto undo = Cli({"undo", std::to_string(carried)});
    ASSERT_EQ(undo.status, 0) << undo.out << undo.err;
    for (const char* side : {"elder", "younger"}) {
        EXPECT_EQ(ReadFile(home / side / "e.txt"), "elder's") << side;
        EXPECT_EQ(ReadFile(home / side / "sub/f.txt"), "elder's too") << side;
    }
    // The runs after it carry nothing over again.
    for (int i = 0; i < 2; ++i) {
        // The restored files must not be taken as fresh deletions to carry again; two runs check
        // that this holds beyond the first.
        Run("twins");
        for (const char* side : {"elder", "younger"}) {
            EXPECT_TRUE(fs::exists(home / side / "e.txt")) << side << " run " << i;
            EXPECT_TRUE(fs::exists(home / side / "sub/f.txt")) << side << " run " << i;
        }
    }
}

TEST_F(JournalCli, MirrorUndoSwapsWithTheShadowsAndAnUndoOfItSwapsBack) {
    SetUpMirror(true);
    // The second run both replaces a.txt and moves b.txt into the shadows, so one undo has both
    // kinds of action to reverse.
    Run("mirror");
    Newer(home / "src/a.txt", "alpha, later");
    fs::remove(home / "src/sub/b.txt");
    Run("mirror");
    const std::int64_t run = LastRun();
    const fs::path copy = home / "mirror/移身/src";

    // A dry-run undo prints its plan, leaves the newer a.txt in place and adds no run.
    const auto plan = Cli({"undo", std::to_string(run), "--dry-run"});
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_THAT(plan.out, HasSubstr("dry run, nothing was changed"));
    EXPECT_EQ(ReadFile(copy / "a.txt"), "alpha, later");
    EXPECT_EQ(LastRun(), run) << "a dry run records nothing";

    // The real undo records a run of its own, whose undoOf names the undone run and whose by is
    // "undo".
    ASSERT_EQ(Cli({"undo", std::to_string(run)}).status, 0);
    const std::int64_t undo = LastRun();
    EXPECT_EQ(ReadFile(copy / "a.txt"), "alpha");
    EXPECT_EQ(ReadFile(copy / "sub/b.txt"), "beta");
    const Json undoRun = JournalJson({std::to_string(undo)})["run"];
    EXPECT_EQ(undoRun["undoOf"], run);
    EXPECT_EQ(undoRun["by"], "undo");

    // Undoing the undo swaps back: the newer a.txt returns and b.txt is gone from the copy again.
    ASSERT_EQ(Cli({"undo", std::to_string(undo)}).status, 0);
    EXPECT_EQ(ReadFile(copy / "a.txt"), "alpha, later");
    EXPECT_FALSE(fs::exists(copy / "sub/b.txt"));
    // Nothing was lost on the way: both versions of a.txt and b.txt are in the shadows.
    std::multiset<std::string> shadowed;
    for (const auto& entry : fs::recursive_directory_iterator(home / "mirror/影身"))
        if (entry.is_regular_file())
            shadowed.insert(ReadFile(entry.path()));
    EXPECT_EQ(shadowed, (std::multiset<std::string>{"alpha", "beta"}));
}

TEST_F(JournalCli, UndoNeverOverwritesAChangedFile) {
    SetUpMirror(true);
    Run("mirror");
    Newer(home / "src/a.txt", "alpha, later");
    Run("mirror");
    const std::int64_t run = LastRun();
    const fs::path copy = home / "mirror/移身/src";
    // The user edits the copy after the run, so it no longer matches what the run left there.
    WriteFile(copy / "a.txt", "the user's own edit");

    // The undo still succeeds. It leaves the edit in place and writes the older "alpha" beside it,
    // in a file whose name starts with "a (restored " and keeps .txt, then reports the pair.
    const auto undo = Cli({"undo", std::to_string(run)});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(ReadFile(copy / "a.txt"), "the user's own edit");
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(copy))
        if (entry.path().filename().string().starts_with("a (restored "))
            beside.push_back(entry.path());
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(ReadFile(beside[0]), "alpha");
    EXPECT_EQ(beside[0].extension(), ".txt");
    EXPECT_THAT(undo.out, HasSubstr("restored beside: " + (copy / "a.txt").string() + " -> " +
                                    beside[0].string()));
}

TEST_F(JournalCli, WhatWasDeletedForGoodIsListedAsNotRecoverable) {
    // With shadows off nothing of b.txt's copy was kept when its source was removed.
    SetUpMirror(false);
    Run("mirror");
    fs::remove(home / "src/sub/b.txt");
    Run("mirror");
    const auto undo = Cli({"undo", std::to_string(LastRun())});
    // The undo is expected to end with status 6 and to name the lost copy as not recoverable.
    EXPECT_EQ(undo.status, 6);
    EXPECT_THAT(undo.out,
                HasSubstr("not recoverable: " + (home / "mirror/移身/src/sub/b.txt").string() +
                          " (deleted for good)"));
}

TEST_F(JournalCli, CopiesStayUnlessAskedAndThenOnlyUnchangedOnesGoToTheTrash) {
    SetUpMirror(true);
    Run("mirror");
    const std::string run = std::to_string(LastRun());
    const fs::path copy = home / "mirror/移身/src";
    // Only b.txt is changed in the mirror; a.txt stays as the run copied it.
    WriteFile(copy / "sub/b.txt", "changed in the mirror");

    // A plain undo of a run that only copied files leaves the copies where they are.
    ASSERT_EQ(Cli({"undo", run}).status, 0);
    EXPECT_TRUE(fs::exists(copy / "a.txt"));

    // With --remove-copies, the unchanged a.txt goes to the trash under the fixture home, while
    // b.txt, changed since the run, stays and is reported as left alone.
    const auto undo = Cli({"undo", run, "--remove-copies"});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_FALSE(fs::exists(copy / "a.txt"));
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/a.txt"));
    EXPECT_EQ(ReadFile(copy / "sub/b.txt"), "changed in the mirror");
    EXPECT_THAT(undo.out, HasSubstr("left alone: " + (copy / "sub/b.txt").string()));
}

// --- killed runs ------------------------------------------------------------------------------

using Tree = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

// Maps each regular file's path to its size and last-write time; a missing folder gives an empty
// tree. Names containing ".orvanta-" are left out of the comparison.
Tree Snapshot(const fs::path& folder) {
    Tree tree;
    if (!fs::exists(folder))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() &&
            entry.path().filename().string().find(".orvanta-") == std::string::npos)
            tree[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
    return tree;
}

std::string IntegrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

TEST_F(JournalCli, RunsKilledAtRandomPointsKeepEveryActionTheyCompleted) {
    fs::create_directories(home / "mirror");
    // 600 files spread over ten folders d0 to d9, each 100 + i bytes long, so no two start with
    // the same size.
    for (int i = 0; i < 600; ++i)
        WriteFile(home / "src" / ("d" + std::to_string(i % 10)) / ("f" + std::to_string(i)),
                  std::string(100 + i, 'x'));
    Set("mirror.folder", (home / "mirror").string());
    ASSERT_EQ(Cli({"mirror", "add", (home / "src").string()}).status, 0);
    Set("mirror.shadows", "on");
    Set("mirror.enabled", "on");

    // A fixed seed makes the file choices and kill delays repeat from one test run to the next.
    std::mt19937 random(20261218);
    const fs::path mirror = home / "mirror";
    int killed = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Some files newer, some gone, some new: work of every kind for the run.
        for (int i = 0; i < 40; ++i) {
            // Every fourth pick removes a file and the rest get newer content; a pick that falls
            // on a file already removed writes it back, which makes it a new file for the run.
            const int n = static_cast<int>(random() % 600);
            const fs::path file =
                home / "src" / ("d" + std::to_string(n % 10)) / ("f" + std::to_string(n));
            if (i % 4 == 0)
                fs::remove(file);
            else
                Newer(file, "round " + std::to_string(round));
        }
        const Tree before = Snapshot(mirror / "移身");
        const Tree shadowsBefore = Snapshot(mirror / "影身");
        // With no journal file there has been no run, and 0 makes every id count as this round's.
        const std::int64_t lastBefore = fs::exists(JournalFile()) ? LastRun() : 0;

        // The run starts in the background and is given a random wait of up to 0.4 s. If it is
        // still going, SIGKILL stops it with no chance to finish its work; Wait reaps the process
        // in either case.
        test::BackgroundProcess run({test::kCliPath, "run", "mirror", "-q"}, env);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 400000));
        int status = 0;
        if (!run.TryWait(status)) {
            run.Signal(SIGKILL);
            ++killed;
        }
        run.Wait();

        // Even when killed mid-write, the journal database must pass sqlite's integrity check.
        ASSERT_EQ(IntegrityOf(JournalFile()), "ok");
        // What changed on disk: files of the copy that are new, different or gone, and files
        // new in the shadows (whose oldest generations a run's end prunes).
        const Tree after = Snapshot(mirror / "移身");
        std::set<std::string> changed;
        // A copy path counts as changed if it is new or its size or time differs; the next loop
        // adds paths that disappeared.
        for (const auto& [path, version] : after) {
            auto it = before.find(path);
            if (it == before.end() || it->second != version)
                changed.insert(path);
        }
        for (const auto& [path, version] : before)
            if (!after.count(path))
                changed.insert(path);
        // Only shadow files new since the snapshot count, so versions a run pruned from the
        // shadows add nothing.
        for (const auto& [path, version] : Snapshot(mirror / "影身"))
            if (!shadowsBefore.count(path))
                changed.insert(path);
        // What the journal says: each row's path, and where the displaced version went.
        std::set<std::string> told;
        // Ids after lastBefore up to the latest belong to this round. Each file row names its path
        // and, when kept is set, where the displaced version went.
        for (std::int64_t id = lastBefore + 1; id <= LastRun(); ++id)
            for (const Json& a : Actions(id)) {
                if (a["action"].get<std::string>().starts_with("folder-"))
                    continue;
                told.insert(a["path"].get<std::string>());
                if (!a["kept"].is_null())
                    told.insert(a["kept"].get<std::string>());
            }
        // Every path the journal names must have really changed, so no row is written ahead of its
        // act.
        for (const std::string& path : told)
            EXPECT_TRUE(changed.count(path)) << "a row for nothing done: " << path;
        // An act that was done when the kill came but not yet told is the only one missing:
        // it changed one path (a copy) or two (a version moved into the shadows, and its
        // replacement).
        std::size_t untold = 0;
        for (const std::string& path : changed)
            untold += told.count(path) == 0;
        EXPECT_LE(untold, 2u);
    }
    // The next run works, and the journal is whole.
    Run("mirror");
    EXPECT_EQ(IntegrityOf(JournalFile()), "ok");
    EXPECT_EQ(Cli({"journal"}).status, 0);
    // At least one round must have been killed, or the loop has proved nothing about kills.
    EXPECT_GT(killed, 0) << "no run was killed: the delays are all too long";
}

} // namespace
} // namespace orv
