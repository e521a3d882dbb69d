// orvanta-cli as a user runs it: the built program, a fixture home folder, real files.

#include "CliProcess.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunCli;
using test::WriteFile;

// Fixture that runs the built program as a separate process against a fresh temporary home folder.
// Each test starts with no settings file. All runs in one test share that home and one environment
// map, which a test may change before it starts a daemon.
class CliEndToEndTest : public ::testing::Test {
protected:
    // The environment is built from the temporary home, so the settings store and the lock file
    // end up under it, as Store() and the lock tests show.
    CliEndToEndTest() { env = test::FixtureEnvironment(home.path()); }

    // Every call starts a new process and waits for its status and both output streams.
    test::ProcessResult Cli(const std::vector<std::string>& args) { return RunCli(args, env); }

    // Sets one value and insists that it was taken.
    void Set(const std::string& section, const std::string& name, const std::string& value) {
        // Goes through the CLI rather than writing the store, so each value passes the same checks
        // a user's would. ASSERT_EQ only leaves this helper, so the calling test carries on after
        // a refused value, but the failure is recorded.
        const auto r = Cli({"settings", "set", section, name, value});
        ASSERT_EQ(r.status, 0) << section << " " << name << ": " << r.err;
    }

    fs::path Store() const { return home / ".config/Pelmoro/Orvanta.reg"; }
    // Empty when no store exists yet, so a before-and-after comparison also works before anything
    // has been saved.
    std::string StoreText() const { return fs::exists(Store()) ? ReadFile(Store()) : ""; }

    test::TempDir home;
    test::Environment env;
};

TEST_F(CliEndToEndTest, MirrorAndTwinRunsSetUpFromTheCommandLineBuildTheTrees) {
    WriteFile(home / "src/a.txt", "alpha");
    WriteFile(home / "src/sub/b.txt", "beta");
    fs::create_directories(home / "mirror");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    Set("Mirror", "フォルダ0", "Docs;" + (home / "src").string());
    Set("Mirror", "使用", "1");
    Set("Setting", "Registry", "100");

    auto r = Cli({"run", "mirror"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The copy lands in the 移身 subfolder of the Mirror folder and is named after the source
    // folder's own name, src, not after the entry name, Docs.
    const fs::path copy = home / "mirror/移身/src";
    EXPECT_EQ(ReadFile(copy / "a.txt"), "alpha");
    EXPECT_EQ(ReadFile(copy / "sub/b.txt"), "beta");

    // A file gone from the source must disappear from the copy on the next run, while the rest of
    // the copy stays.
    fs::remove(home / "src/a.txt");
    ASSERT_EQ(Cli({"run", "mirror"}).status, 0);
    EXPECT_FALSE(fs::exists(copy / "a.txt"));
    EXPECT_TRUE(fs::exists(copy / "sub/b.txt"));

    WriteFile(home / "elder/e.txt", "from the elder");
    WriteFile(home / "younger/deep/y.txt", "from the younger");
    // The pair is one name, pair, given under データ100 for one folder and under データ200 for the
    // other. Each value ends with an empty field after the last semicolon.
    Set("Sync", "データ100", "pair;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "pair;" + (home / "younger").string() + ";");
    Set("Sync", "使用", "1");
    r = Cli({"run", "twins"});
    ASSERT_EQ(r.status, 0) << r.err;
    // After one run each side holds the other's files, including the nested deep folder made on
    // the way.
    for (const char* side : {"elder", "younger"}) {
        EXPECT_EQ(ReadFile(home / side / "e.txt"), "from the elder") << side;
        EXPECT_EQ(ReadFile(home / side / "deep/y.txt"), "from the younger") << side;
    }

    // A deletion on one side is carried to the other by the next run.
    fs::remove(home / "elder/e.txt");
    r = Cli({"run", "twins"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(home / "younger/e.txt"));
    // The younger side's file, already copied to the elder side, is untouched there.
    EXPECT_TRUE(fs::exists(home / "elder/deep/y.txt"));

    const auto status = Cli({"status"});
    EXPECT_EQ(status.status, 0);
    // status lists each entry as its name, a colon and its folder.
    EXPECT_NE(status.out.find("Docs: " + (home / "src").string()), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("pair: " + (home / "elder").string()), std::string::npos);
}

TEST_F(CliEndToEndTest, RunsDeclineAndStopWithTheirOwnStatus) {
    // Nothing saved yet: declined, with advice.
    auto r = Cli({"run", "mirror"});
    // Exit statuses met in this test: 1 when a feature is off or nothing is saved, 3 when a run is
    // stopped by a message. The decline also tells the user which setting to turn on.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("settings set mirror.enabled on"), std::string::npos) << r.err;

    Set("Setting", "Registry", "100");
    // Saving an unrelated value is not enough: twins are still off and the run is declined again.
    EXPECT_EQ(Cli({"run", "twins"}).status, 1); // off

    // On, but the Mirror folder is missing: message 1127, status 3.
    Set("Mirror", "フォルダ", (home / "absent").string());
    Set("Mirror", "使用", "1");
    r = Cli({"run", "mirror"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("error: the Mirror folder cannot be found"), std::string::npos) << r.err;

    // The pair lists disagree: message 1128, status 3.
    Set("Sync", "データ100", "one;" + (home / "e").string() + ";");
    Set("Sync", "データ200", "two;" + (home / "y").string() + ";");
    Set("Sync", "使用", "1");
    r = Cli({"run", "twins"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("error: the Twin pair lists disagree"), std::string::npos) << r.err;
}

// History or shadow copies on, their folder unusable: the run copies only what is missing,
// says that something was held back, and ends with status 5.
TEST_F(CliEndToEndTest, RunsThatHeldSomethingBackEndWithStatusFive) {
    Set("Setting", "Registry", "100");
    WriteFile(home / "src/a.txt", "alpha");
    // A regular file where the shadow folder would go makes that folder unusable without any other
    // fault.
    WriteFile(home / "mirror/影身", "a file where the shadow folder goes");
    // old.txt is in the copy but not in the source. A normal run would delete it, so its survival
    // shows that deletions were held back.
    WriteFile(home / "mirror/移身/src/old.txt", "gone from the source");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    Set("Mirror", "フォルダ0", "Docs;" + (home / "src").string());
    Set("Mirror", "影身設定", "1");
    Set("Mirror", "使用", "1");
    auto r = Cli({"run", "mirror"});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("held back"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(home / "mirror/移身/src/a.txt"), "alpha");
    EXPECT_TRUE(fs::exists(home / "mirror/移身/src/old.txt"));

    WriteFile(home / "elder/e.txt", "e");
    WriteFile(home / "younger/y.txt", "y");
    Set("Sync", "データ100", "pair;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "pair;" + (home / "younger").string() + ";");
    Set("Sync", "弟設定", "1"); // with no history folder set
    Set("Sync", "使用", "1");
    r = Cli({"run", "twins"});
    EXPECT_EQ(r.status, 5) << r.err;
    // stderr reports the unset history folder as (not set).
    EXPECT_NE(r.err.find("(not set)"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(home / "elder/y.txt"));
    // Even with history unusable, both sides still gain what they were missing.
    EXPECT_TRUE(fs::exists(home / "younger/e.txt"));

    // status keeps saying so, with since when, until a run finds the folder usable again.
    r = Cli({"status"});
    // Only the text from this heading on is searched, so words elsewhere in the report cannot
    // satisfy the checks.
    const auto section = r.out.find("Running additions only");
    ASSERT_NE(section, std::string::npos) << r.out;
    const std::string shown = r.out.substr(section);
    for (const std::string& part :
         {std::string("since "), "shadow folder " + (home / "mirror/影身").string(),
          std::string("history is on but the history folder (not set)")})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;
    // With the blocking file gone, the next Mirror run finds the shadow folder usable and ends 0.
    fs::remove(home / "mirror/影身");
    EXPECT_EQ(Cli({"run", "mirror"}).status, 0);
    r = Cli({"status"});
    // The heading stays because the Twin history folder is still unset; only the Mirror line is
    // gone.
    EXPECT_NE(r.out.find("Running additions only"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("shadow folder"), std::string::npos) << r.out;

    // A missing Mirror folder now stops the run with 3 while twin work is still recorded as held.
    Set("Mirror", "フォルダ", (home / "absent").string());
    EXPECT_EQ(Cli({"run", "mirror"}).status, 3);
}

// Too many deletions at once wait for the user's word, given from the command line.
TEST_F(CliEndToEndTest, HeldDeletionsWaitForConfirmOrRestore) {
    // The first run brings twelve files to the younger side. Removing eleven of them there
    // afterwards is enough deletions at once to have them held rather than carried over.
    for (int i = 1; i <= 12; ++i)
        WriteFile(home / "elder/d" / ("f" + std::to_string(i) + ".txt"), "x");
    Set("Sync", "データ100", "P;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "P;" + (home / "younger").string() + ";");
    Set("Sync", "使用", "1");
    ASSERT_EQ(Cli({"run", "twins"}).status, 0);
    for (int i = 1; i <= 11; ++i)
        fs::remove(home / "younger/d" / ("f" + std::to_string(i) + ".txt"));

    auto r = Cli({"run", "twins"});
    EXPECT_EQ(r.status, 5) << r.err;
    // stderr names how many deletions are held and the folder they came from.
    EXPECT_NE(r.err.find("11 deletions from " + (home / "younger").string() + " are held"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(home / "elder/d/f1.txt"));
    r = Cli({"status"});
    EXPECT_NE(r.out.find("Twin pair \"P\": 11 entries"), std::string::npos) << r.out;

    // An unknown pair Q, and a Twin pair addressed as a Mirror entry, are both refused with status
    // 2.
    EXPECT_EQ(Cli({"confirm", "twins", "Q"}).status, 2);
    EXPECT_EQ(Cli({"restore", "mirror", "P"}).status, 2);
    // restore drops the held deletions, so the next run copies the eleven files back from the
    // elder side.
    r = Cli({"restore", "twins", "P"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Cli({"run", "twins"}).status, 0);
    EXPECT_TRUE(fs::exists(home / "younger/d/f1.txt")) << "copied back";
    EXPECT_EQ(Cli({"status"}).out.find("Held deletions"), std::string::npos);

    // The same deletions again. This time confirm lets the next run carry them to the elder side,
    // where only f12, still present on the younger side, remains.
    for (int i = 1; i <= 11; ++i)
        fs::remove(home / "younger/d" / ("f" + std::to_string(i) + ".txt"));
    EXPECT_EQ(Cli({"run", "twins"}).status, 5);
    ASSERT_EQ(Cli({"confirm", "twins", "P"}).status, 0);
    EXPECT_EQ(Cli({"run", "twins"}).status, 0);
    EXPECT_FALSE(fs::exists(home / "elder/d/f1.txt")) << "carried over";
    EXPECT_TRUE(fs::exists(home / "elder/d/f12.txt"));
}

// One answer per hold: "later" withdraws it, status shows the one waiting, and --run carries it
// out at once when no tray program or daemon runs.
TEST_F(CliEndToEndTest, TheLastAnswerCountsAndRunCarriesItOut) {
    for (int i = 1; i <= 12; ++i)
        WriteFile(home / "elder/d" / ("f" + std::to_string(i) + ".txt"), "x");
    Set("Sync", "データ100", "P;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "P;" + (home / "younger").string() + ";");
    Set("Sync", "使用", "1");
    ASSERT_EQ(Cli({"run", "twins"}).status, 0);
    for (int i = 1; i <= 11; ++i)
        fs::remove(home / "younger/d" / ("f" + std::to_string(i) + ".txt"));
    ASSERT_EQ(Cli({"run", "twins"}).status, 5);

    // With nothing else running, confirm only records the answer and says so. status then shows
    // it, both in text and as a JSON decision field.
    auto r = Cli({"confirm", "twins", "P"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("No tray program or daemon is running"), std::string::npos) << r.out;
    EXPECT_NE(Cli({"status"}).out.find("confirmed "), std::string::npos);
    r = Cli({"status", "--json"});
    EXPECT_NE(r.out.find("\"decision\": \"confirm\""), std::string::npos) << r.out;

    // later withdraws the confirmation. status no longer says confirmed, and the next run holds
    // the deletions again.
    ASSERT_EQ(Cli({"later", "twins", "P"}).status, 0);
    EXPECT_EQ(Cli({"status"}).out.find("confirmed "), std::string::npos);
    EXPECT_EQ(Cli({"run", "twins"}).status, 5) << "withdrawn: still held";
    EXPECT_TRUE(fs::exists(home / "elder/d/f1.txt"));

    // With --run, the confirmed run happens inside this same command, so the deletions are done
    // before it returns.
    r = Cli({"confirm", "twins", "P", "--run"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(home / "elder/d/f1.txt")) << "carried out at once";
    EXPECT_TRUE(fs::exists(home / "elder/d/f12.txt"));
    EXPECT_EQ(Cli({"status"}).out.find("Held deletions"), std::string::npos);
}

// What the run would refuse, the command refuses at once, in the run's words.
TEST_F(CliEndToEndTest, ConfirmingAnEmptyStandInIsRefusedUpFront) {
    WriteFile(home / "elder/a.txt", "a");
    fs::create_directories(home / "y1");
    // younger is a symbolic link, and the first run fills its target, y1.
    fs::create_directory_symlink(home / "y1", home / "younger");
    Set("Sync", "データ100", "P;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "P;" + (home / "younger").string() + ";");
    Set("Sync", "使用", "1");
    ASSERT_EQ(Cli({"run", "twins"}).status, 0);
    // Pointing the link at a new empty folder makes the younger side look empty. The run holds the
    // deletions that would follow and ends 5.
    fs::remove(home / "younger");
    fs::create_directories(home / "y3");
    fs::create_directory_symlink(home / "y3", home / "younger");
    ASSERT_EQ(Cli({"run", "twins"}).status, 5);

    // confirm checks the same condition the run would check and refuses at once with status 2,
    // giving the run's explanation on stderr.
    const auto r = Cli({"confirm", "twins", "P"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is an empty folder on its parent's drive"), std::string::npos) << r.err;
    // No decision was stored, so the JSON status has no decision field.
    EXPECT_EQ(Cli({"status", "--json"}).out.find("\"decision\""), std::string::npos);
}

// Beside a running daemon, run and confirm --run are handed to it: it runs them as its own,
// and the command ends with the status of that run.
TEST_F(CliEndToEndTest, RunsBesideTheDaemonAreHandedToIt) {
    for (int i = 1; i <= 12; ++i)
        WriteFile(home / "elder/d" / ("f" + std::to_string(i) + ".txt"), "x");
    Set("Sync", "データ100", "P;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "P;" + (home / "younger").string() + ";");
    Set("Sync", "使用", "1");
    Set("Setting", "Registry", "100");
    // Set before the daemon starts, since a process takes its environment at launch.
    env["ORVANTA_TICK_MS"] = "5";
    test::BackgroundProcess daemon({test::kCliPath, "daemon"}, env);
    // Waits until the daemon reports that it is running; a run started before that could not be
    // handed to it.
    ASSERT_TRUE(daemon.WaitFor("running;")) << daemon.err();

    auto r = Cli({"run", "twins"});
    ASSERT_EQ(r.status, 0) << r.err;
    // stderr names the daemon that took the run, and stdout still carries the run's own end
    // report.
    EXPECT_NE(r.err.find("orvanta-cli daemon (pid "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Twin folders: the run ended"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(home / "younger/d/f1.txt"));

    for (int i = 1; i <= 11; ++i)
        fs::remove(home / "younger/d" / ("f" + std::to_string(i) + ".txt"));
    EXPECT_EQ(Cli({"run", "twins"}).status, 5);
    r = Cli({"confirm", "twins", "P", "--run"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(home / "elder/d/f1.txt")) << "carried out at once";
    EXPECT_TRUE(fs::exists(home / "elder/d/f12.txt"));

    // With --no-wait the command also ends 0. SIGTERM then ends the daemon with status 0.
    EXPECT_EQ(Cli({"run", "twins", "--no-wait"}).status, 0);
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.err();
}

// A Mirror source whose link now points at another folder gives nothing until the user
// confirms it there; the confirming run only adds.
TEST_F(CliEndToEndTest, AMovedMirrorSourceWaitsForConfirm) {
    WriteFile(home / "s1/a.txt", "a");
    WriteFile(home / "s2/b.txt", "b");
    fs::create_directories(home / "mirror");
    // docs is a link to s1, and the Mirror entry names the link, so the copy folder is called
    // docs.
    fs::create_directory_symlink(home / "s1", home / "docs");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    Set("Mirror", "フォルダ0", "Docs;" + (home / "docs").string());
    Set("Mirror", "使用", "1");
    ASSERT_EQ(Cli({"run", "mirror"}).status, 0);
    const fs::path copy = home / "mirror/移身/docs";
    ASSERT_TRUE(fs::exists(copy / "a.txt"));

    fs::remove(home / "docs");
    // Repointing the link to s2 leaves the same path on a different folder. The run holds this
    // source and ends 5, copying nothing from s2 and deleting nothing from the copy.
    fs::create_directory_symlink(home / "s2", home / "docs");
    auto r = Cli({"run", "mirror"});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find((home / "s2").string() + " is not the folder of its last run ("),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(copy / "a.txt"));
    EXPECT_FALSE(fs::exists(copy / "b.txt"));
    r = Cli({"status"});
    EXPECT_NE(r.out.find("\": the source moved (it was " + (home / "s1").string()),
              std::string::npos)
        << r.out;

    // Confirming the entry Docs lets the next run go on. That run adds b.txt and keeps a.txt even
    // though s2 lacks it.
    r = Cli({"confirm", "mirror", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Cli({"run", "mirror"}).status, 0);
    EXPECT_TRUE(fs::exists(copy / "a.txt")) << "the confirming run removes nothing";
    EXPECT_TRUE(fs::exists(copy / "b.txt"));
    EXPECT_EQ(Cli({"status"}).out.find("Held deletions"), std::string::npos);
}

// A version dated far ahead of the clock never replaces an edit; "keep" settles it.
TEST_F(CliEndToEndTest, KeepSettlesAVersionDatedFarAhead) {
    WriteFile(home / "elder/photo.jpg", "camera");
    // Access and modification times are both set to one value far ahead of the clock, so by date
    // alone the elder file would beat any later edit.
    const timespec year2099[2] = {{4'070'908'800, 0}, {4'070'908'800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (home / "elder/photo.jpg").c_str(), year2099, 0), 0);
    Set("Sync", "データ100", "P;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "P;" + (home / "younger").string() + ";");
    Set("Sync", "使用", "1");
    ASSERT_EQ(Cli({"run", "twins"}).status, 0);
    WriteFile(home / "younger/photo.jpg", "edited");
    auto r = Cli({"run", "twins"});
    // The run skips that file rather than choosing a version, names the reason, and ends 6. The
    // elder file keeps its content.
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_NE(r.err.find("dated more than a day ahead"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(home / "elder/photo.jpg"), "camera");

    // Refused with 2: an unknown pair, a file the pair does not hold, and a path that climbs out
    // of the pair.
    EXPECT_EQ(Cli({"keep", "twins", "Q", "photo.jpg", "younger"}).status, 2);
    EXPECT_EQ(Cli({"keep", "twins", "P", "other.jpg", "younger"}).status, 2);
    EXPECT_EQ(Cli({"keep", "twins", "P", "../photo.jpg", "younger"}).status, 2);
    // An absolute path inside the younger folder is accepted for the same file.
    r = Cli({"keep", "twins", "P", (home / "younger/photo.jpg").string(), "younger"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("-conflict"), std::string::npos) << r.out;
    // The next run spreads the younger version to both sides and keeps the elder one beside it as
    // photo-conflict.jpg.
    r = Cli({"run", "twins"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* side : {"elder", "younger"}) {
        EXPECT_EQ(ReadFile(home / side / "photo.jpg"), "edited") << side;
        EXPECT_EQ(ReadFile(home / side / "photo-conflict.jpg"), "camera") << side;
    }
}

TEST_F(CliEndToEndTest, EveryRefusalGivesStatusTwoAndChangesNothing) {
    // One value is saved first, so the store exists and the final comparison catches any write.
    Set("Mirror", "フォルダ0", "kept;/kept");
    const std::string before = StoreText();
    // The fixture's home as a string, for the Forgets folder case below.
    const std::string home_ = home.path().string();
    const std::vector<std::vector<std::string>> refused{
        {},
        {"frobnicate"},
        {"--verbose", "status"},
        {"status", "extra"},
        {"run"},
        {"run", "everything"},
        {"run", "mirror", "twins"},
        {"settings"},
        {"settings", "drop", "Mirror", "使用"},
        {"settings", "get", "Mirror"},
        {"settings", "set", "Mirror", "使用"},
        {"settings", "list", "Nowhere"},
        {"settings", "get", "Nowhere", "使用"},
        {"settings", "set", "Mirror", "NoSuchName", "1"},
        {"settings", "unset", "Sync", "NoSuchName"},
        {"settings", "set", "Mirror", "フォルダ05", "a;/b"},  // not a name the program writes
        {"settings", "set", "Mirror", "フォルダ100", "a;/b"}, // beyond the hundred entries
        {"settings", "set", "Sync", "データ1100", "p;/a;"},
        {"settings", "set", "Mirror", "使用", "maybe"},      // neither a number nor a word
        {"settings", "set", "Mirror", "フォルダ", "1"},      // number for a relative path
        {"settings", "set", "Mirror", "使用", "2"},          // a flag
        {"settings", "set", "Mirror", "使用", "4294967296"}, // beyond 32 bits
        {"settings", "set", "Mirror", "--", "使用", "-1"},
        {"settings", "set", "Forgets", "保持容量(%)", "19"},
        {"settings", "set", "Forgets", "保持容量(%)", "81"},
        {"settings", "set", "Forgets", "保持期間", "36"}, // days: 3 to 35
        {"settings", "set", "Forgets", "保持期間", "2"},
        {"settings", "set", "Forgets", "処理間隔", "4"},
        {"settings", "set", "Mirror", "処理間隔", "0"},
        {"settings", "set", "Mirror", "処理間隔", "25"},
        {"settings", "set", "Mirror", "保持回数", "31"},
        {"settings", "set", "Sync", "処理間隔", "25"},
        {"settings", "set", "Sync", "保持回数", "0"},
        {"settings", "set", "Sync", "リスト数", "101"},
        {"settings", "set", "Setting", "ダブルクリック", "3"},
        {"settings", "set", "Mirror", "フォルダ", "relative/path"},
        {"settings", "set", "Mirror", "フォルダ", ""},
        {"settings", "set", "Mirror", "フォルダ", "/bad/\xff\xfe/name"},
        {"settings", "set", "Mirror", "フォルダ", "/with;semicolon"},
        {"settings", "set", "Mirror", "フォルダ", "/with|bar"},
        {"settings", "set", "Mirror", "フォルダ", "/with\rcr"},
        {"settings", "set", "Mirror", "フォルダ", "/with\nlf"},
        {"settings", "set", "Sync", "フォルダ", "history"},
        {"settings", "set", "Forgets", "フォルダ", home_}, // its entries would go
        {"settings", "set", "Forgets", "フォルダ", "/"},
        {"settings", "set", "Mirror", "フォルダ0", "/only/a/path"},
        {"settings", "set", "Mirror", "フォルダ0", "a;/x;extra"},
        {"settings", "set", "Mirror", "フォルダ0", "a;relative"},
        {"settings", "set", "Mirror", "フォルダ0", "a/b;/x"}, // reserved character in the name
        {"settings", "set", "Sync", "データ100", "p;/x"},
        {"settings", "set", "Sync", "データ200", "p;/x;v;w"},
        {"settings", "set", "Sync", "データ100", "p;/x|;v"},
        {"settings", "set", "Sync", "データ100", "p;x;v"},
        {"settings", "set", "Mirror", "名前", "a/b"}, // one folder name
        {"settings", "set", "Mirror", "名前2", ".."},
        {"settings", "set", "Forgets", "名前", "line\nbreak"},
    };
    // Every refusal must end with status 2 and a message on stderr.
    for (const auto& args : refused) {
        std::string shown;
        // Brackets make each word visible in a failure message, including an empty one.
        for (const auto& a : args)
            shown += "[" + a + "] ";
        const auto r = Cli(args);
        EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << shown;
    }
    // None of the refused commands may have changed the store.
    EXPECT_EQ(StoreText(), before);
}

TEST_F(CliEndToEndTest, HelpIsThereForEveryCommand) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"-h"},
                                                 {"help"},
                                                 {"status", "--help"},
                                                 {"log", "--help"},
                                                 {"run", "--help"},
                                                 {"run", "mirror", "-h"},
                                                 {"daemon", "--help"},
                                                 {"settings", "--help"},
                                                 {"settings", "set", "--help"},
                                                 {"help", "run"}}) {
        const auto r = Cli(args);
        EXPECT_EQ(r.status, 0) << args.front();
        // Help goes to stdout, begins with the usage line, and ends 0, even when it cuts another
        // command short.
        EXPECT_TRUE(r.out.starts_with("Usage: orvanta-cli")) << r.out;
    }
    // Topic help shows that topic's own forms, and settings get -h brings up the settings help,
    // which also covers unset.
    EXPECT_NE(Cli({"run", "--help"}).out.find("run mirror|twins|forgets"), std::string::npos);
    EXPECT_NE(Cli({"settings", "get", "-h"}).out.find("settings unset"), std::string::npos);
    EXPECT_NE(Cli({"help"}).out.find("\n  log "), std::string::npos);
}

TEST_F(CliEndToEndTest, RunAndDaemonRefuseWhileAnotherInstanceHoldsTheLock) {
    Set("Setting", "Registry", "100");
    LinuxPlatform platform;
    // The lock lives beside the settings file, not in the runtime folder.
    auto lock = platform.LockFile(home / ".config/Pelmoro/Orvanta - Pelmoro", false);
    ASSERT_TRUE(lock.ok());
    auto r = Cli({"run", "mirror"});
    // Run and daemon end 4 while the lock is held elsewhere, and status only reports that an
    // instance is running.
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("another instance"), std::string::npos);
    EXPECT_EQ(Cli({"daemon"}).status, 4);
    EXPECT_NE(Cli({"status"}).out.find("Running instance: yes"), std::string::npos);
    // Once the lock is released, the next status sees no running instance.
    lock->reset();
    EXPECT_NE(Cli({"status"}).out.find("Running instance: none"), std::string::npos);
    EXPECT_FALSE(fs::exists(home / "run/Orvanta - Pelmoro"));
}

// A lock that cannot be taken for another reason than its holder (here a folder stands in its
// place) refuses the run: two runs over the same folders could overlap without it.
TEST_F(CliEndToEndTest, RunAndDaemonRefuseALockThatCannotBeTaken) {
    Set("Setting", "Registry", "100");
    const fs::path lock = home / ".config/Pelmoro/Orvanta - Pelmoro";
    // A directory at the lock path makes taking the lock fail for a reason other than a holder.
    // The expected status is 3, not the 4 of a held lock, and the message names the path.
    fs::create_directories(lock);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"run", "mirror"}, std::vector<std::string>{"daemon"}}) {
        const auto r = Cli(args);
        EXPECT_EQ(r.status, 3) << args.front() << ": " << r.err;
        EXPECT_NE(r.err.find(lock.string() + " could not be taken"), std::string::npos) << r.err;
    }
}

// Shells from cron, su or sudo lack or change the runtime and data folders; a run over the
// same settings must still meet the daemon's lock, and the holder is named.
TEST_F(CliEndToEndTest, RunMeetsTheDaemonsLockWhateverTheRuntimeAndDataFoldersSay) {
    fs::create_directories(home / "elder");
    fs::create_directories(home / "younger");
    Set("Sync", "データ100", "P;" + (home / "elder").string() + ";");
    Set("Sync", "データ200", "P;" + (home / "younger").string() + ";");
    Set("Sync", "使用", "1");
    Set("Setting", "Registry", "100");
    env["ORVANTA_TICK_MS"] = "1";
    test::BackgroundProcess daemon({test::kCliPath, "daemon"}, env);
    ASSERT_TRUE(daemon.WaitFor("running;")) << daemon.err();
    // The daemon writes a description of itself into the lock file, starting with daemon and a
    // space.
    const std::string holder = ReadFile(home / ".config/Pelmoro/Orvanta - Pelmoro");
    EXPECT_TRUE(holder.starts_with("daemon ")) << holder;

    struct Variant {
        const char* name;
        std::function<void(test::Environment&)> change;
    };
    const std::vector<Variant> variants{
        {"runtime folder unset", [](test::Environment& e) { e.erase("XDG_RUNTIME_DIR"); }},
        {"another data folder",
         [this](test::Environment& e) { e["XDG_DATA_HOME"] = (home / "elsewhere").string(); }},
        {"both", [this](test::Environment& e) {
             e.erase("XDG_RUNTIME_DIR");
             e["XDG_DATA_HOME"] = (home / "elsewhere").string();
         }}};
    // Each variant copies the environment and removes or redirects the runtime and data folders.
    // The run must still find the daemon through the lock beside the settings and hand its work to
    // it.
    for (const Variant& v : variants) {
        test::Environment changed = env;
        v.change(changed);
        // Handed to the daemon, which runs it.
        const auto r = test::RunCli({"run", "twins"}, changed);
        EXPECT_EQ(r.status, 0) << v.name << ": " << r.err;
        EXPECT_NE(r.err.find("orvanta-cli daemon (pid "), std::string::npos) << v.name << r.err;
    }
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.err();
}

TEST_F(CliEndToEndTest, DaemonWaitsForSettingsReloadsOnHangupAndEndsOnTerm) {
    env["ORVANTA_TICK_MS"] = "1";
    test::BackgroundProcess daemon({test::kCliPath, "daemon"}, env);
    ASSERT_TRUE(daemon.WaitFor("running;")) << daemon.err();
    // With no settings saved, the daemon starts anyway and reports that set-up was never done.
    EXPECT_NE(daemon.err().find("Set-up was never done"), std::string::npos);

    // A Forgets folder checked every 10 seconds (100 ticks here) that is missing: the step
    // reports it and the scheduler stops until the next reload.
    Set("Forgets", "フォルダ", (home / "no-such-folder").string());
    Set("Forgets", "処理間隔", "0");
    Set("Forgets", "使用", "1");
    Set("Setting", "Registry", "100");
    // SIGHUP makes the daemon read the new settings. It reports the Forgets folder as on, then
    // fails to find it and stops scheduling.
    daemon.Signal(SIGHUP);
    ASSERT_TRUE(daemon.WaitFor("settings reloaded")) << daemon.err();
    EXPECT_NE(daemon.err().find("Forgets folder on"), std::string::npos) << daemon.err();
    ASSERT_TRUE(daemon.WaitFor("the Forgets folder cannot be found")) << daemon.err();
    ASSERT_TRUE(daemon.WaitFor("scheduler has stopped")) << daemon.err();

    // Only a reload arms it again.
    daemon.Signal(SIGHUP);
    // The second SIGHUP arms the scheduler again, so the missing-folder report comes back.
    ASSERT_TRUE(daemon.WaitFor("the Forgets folder cannot be found", 2)) << daemon.err();

    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.err();
    // SIGTERM ends the daemon with status 0 and a final stopped line.
    EXPECT_NE(daemon.err().find("stopped"), std::string::npos);

    // No shortcut and no program path: those belong to the tray program.
    EXPECT_FALSE(fs::exists(home / ".config/autostart/Orvanta.desktop"));
    EXPECT_EQ(StoreText().find("Execute File"), std::string::npos);
}

TEST_F(CliEndToEndTest, DaemonEndsOnInterruptWhileAMirrorRunWorks) {
    env["ORVANTA_TICK_MS"] = "0";
    // Six hundred files of 4096 bytes give the run enough work to be caught midway.
    for (int i = 0; i < 600; ++i)
        WriteFile(home / "src" / ("f" + std::to_string(i)), std::string(4096, 'x'));
    fs::create_directories(home / "mirror");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    Set("Mirror", "フォルダ0", "src;" + (home / "src").string());
    Set("Mirror", "使用", "1");
    Set("Setting", "Registry", "100");
    test::BackgroundProcess daemon({test::kCliPath, "daemon"}, env);
    ASSERT_TRUE(daemon.WaitFor("running;")) << daemon.err();
    // The first run comes 3000 ticks after arming; interrupt it once it has begun copying.
    const fs::path copy = home / "mirror/移身/src";
    // Polls every 2 ms, for at most 60 seconds, until the copy folder exists, the first sign that
    // copying has begun.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(copy) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(copy));
    daemon.Signal(SIGINT);
    // SIGINT in the middle of the run still ends the daemon with status 0.
    EXPECT_EQ(daemon.Wait(), 0) << daemon.err();
    // Whatever the run had reached, nothing is left half-written or under a temporary name.
    for (const auto& entry : fs::directory_iterator(copy)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("f")) << entry.path();
        EXPECT_EQ(fs::file_size(entry.path()), 4096u) << entry.path();
    }
}

// The Forgets folder on a 1 MiB tmpfs holding five files of 100 KiB: with a share of 20 % the
// three oldest go to the trash of that filesystem, where trash-list finds them.
TEST_F(CliEndToEndTest, ForgetsRunSendsTheOldestEntriesToTheTrashWhereTrashListSeesThem) {
    // The test needs a private mount namespace for its tmpfs. It is skipped where unshare cannot
    // make one or where trash-list is missing.
    if (test::RunProcess({"/usr/bin/unshare", "-m", "/bin/true"}, env).status != 0)
        GTEST_SKIP() << "no mount namespace here";
    if (!fs::exists("/usr/bin/trash-list"))
        GTEST_SKIP() << "trash-cli is not installed";
    const fs::path mount = home / "disk";
    const fs::path forgets = mount / "$$忘却フォルダ";
    const fs::path out = home / "out";
    fs::create_directories(mount);
    fs::create_directories(out);
    Set("Forgets", "フォルダ", forgets.string());
    Set("Forgets", "保持容量(%)", "20");
    Set("Forgets", "使用", "1");
    Set("Setting", "Registry", "100");

    // Runs inside the new namespace. It makes mounts private so the tmpfs stays there and fills
    // the Forgets folder with five 102400-byte files. It records each file's birth time, or its
    // change time where stat shows "-". Then it runs the CLI and trash-list and lists what is
    // left. After set +e, a failing run still gets its status written under OUT.
    const std::string script = R"(set -e
mount --make-rprivate / 2>/dev/null || true
mount -t tmpfs -o size=1m tmpfs "$MNT"
mkdir "$FORGETS"
for i in 1 2 3 4 5; do head -c 102400 /dev/zero > "$FORGETS/f$i"; done
for f in "$FORGETS"/*; do
  b=$(stat -c %w "$f"); [ "$b" = "-" ] && b=$(stat -c %z "$f")
  echo "$(basename "$f") $b" >> "$OUT/births"
done
set +e
"$CLI" run forgets > "$OUT/run.out" 2> "$OUT/run.err"
echo $? > "$OUT/run.status"
trash-list > "$OUT/trash" 2> "$OUT/trash.err"
ls -A "$FORGETS" > "$OUT/left"
)";
    // Paths reach the script through environment variables, so none has to be quoted into the
    // script text.
    test::Environment scriptEnv = env;
    scriptEnv["MNT"] = mount.string();
    scriptEnv["FORGETS"] = forgets.string();
    scriptEnv["OUT"] = out.string();
    scriptEnv["CLI"] = test::kCliPath;
    const auto r = test::RunProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script}, scriptEnv);
    // Only the script itself must succeed; the CLI's own status is read from run.status.
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(ReadFile(out / "run.status"), "0\n") << ReadFile(out / "run.err");
    // The end report must count exactly three entries trashed and nothing held, skipped or failed.
    EXPECT_EQ(ReadFile(out / "run.out"),
              "Forgets folder: the run ended; 3 entries trashed, 0 holds, 0 skips, 0 failures\n");

    std::map<std::string, std::string> births;
    {
        std::istringstream in(ReadFile(out / "births"));
        std::string line;
        while (std::getline(in, line))
            births[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    }
    std::vector<std::string> trashed;
    {
        std::istringstream in(ReadFile(out / "trash"));
        std::string line;
        while (std::getline(in, line)) {
            // Trash folders of other filesystems may hold other items: only ours count.
            const std::size_t at = line.find(forgets.string() + "/");
            if (at == std::string::npos)
                continue;
            // Keeps what follows the Forgets folder and a slash, which is the entry's own name.
            trashed.push_back(line.substr(at + forgets.string().size() + 1));
        }
    }
    std::vector<std::string> left;
    {
        std::istringstream in(ReadFile(out / "left"));
        std::string line;
        while (std::getline(in, line))
            left.push_back(line);
    }
    ASSERT_EQ(trashed.size(), 3u) << ReadFile(out / "trash") << ReadFile(out / "trash.err");
    ASSERT_EQ(left.size(), 2u);
    // Every entry that went is at least as old as every entry that stayed.
    for (const std::string& gone : trashed)
        for (const std::string& stayed : left)
            EXPECT_LE(births.at(gone), births.at(stayed)) << gone << " vs " << stayed;
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// Work a run skipped is not success: each skip is named and the run ends with status 6, and
// the counts at its end say how many. The values are stored directly, as a hand-edited file
// or an older version may hold them, since the list commands refuse them.
struct SkipCase {
    // Label used by PrintTo and as the generated test name.
    const char* name;
    std::vector<std::pair<std::string, std::string>> values; // "フォルダ0" ...; "$H" is home
    // The word after run, mirror or twins; it also picks which section gets 使用 set to 1.
    const char* feature;
    const char* named; // what stderr names
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

// Reuses the end-to-end fixture, with one SkipCase per instance.
class CliSkipTest : public CliEndToEndTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(CliSkipTest, EndsWithStatusSixNamingTheSkip) {
    const SkipCase& c = GetParam();
    WriteFile(home / "src/Docs/a.txt", "alpha");
    WriteFile(home / "other/Docs/b.txt", "beta");
    WriteFile(home / "p/x.txt", "x");
    fs::create_directories(home / "mirror");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    // Replaces every $H in a value with the temporary home path.
    auto expand = [&](std::string text) {
        for (std::size_t at; (at = text.find("$H")) != std::string::npos;)
            text.replace(at, 2, home.path().string());
        return text;
    };
    for (const auto& [name, value] : c.values)
        Set(name.starts_with("データ") ? "Sync" : "Mirror", name, expand(value));
    Set(c.feature == std::string("mirror") ? "Mirror" : "Sync", "使用", "1");
    const auto r = Cli({"run", c.feature});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_NE(r.err.find(expand(c.named)), std::string::npos) << r.err;
    // Each case produces exactly one skip, and the end counts on stdout say so.
    EXPECT_NE(r.out.find("1 skip,"), std::string::npos) << r.out;
}

// MissingSource: the first source folder does not exist. SecondSourceWithTheSameCopyFolderName:
// both sources end in Docs, so the second, B, would share the copy folder and is skipped.
// PairOfOneFolder: both sides of pair same are one folder.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliSkipTest,
    ::testing::Values(SkipCase{"MissingSource",
                               {{"フォルダ0", "Gone;$H/gone/Gone"},
                                {"フォルダ1", "Docs;$H/src/Docs"}},
                               "mirror",
                               "$H/gone/Gone does not exist"},
                      SkipCase{"SecondSourceWithTheSameCopyFolderName",
                               {{"フォルダ0", "A;$H/src/Docs"}, {"フォルダ1", "B;$H/other/Docs"}},
                               "mirror",
                               "B"},
                      SkipCase{"PairOfOneFolder",
                               {{"データ100", "same;$H/p;"}, {"データ200", "same;$H/p;"}},
                               "twins",
                               "same"}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy that fails under the run (the kernel's copy call made to fail by strace) is named on
// stderr, the run says it ended with failures and exits 6; the next run copies it.
TEST_F(CliEndToEndTest, AFailedCopyEndsTheRunWithFailuresAndStatusSix) {
    // Checks that strace can trace a process here at all, and skips the test otherwise.
    if (test::RunProcess({"/usr/bin/strace", "-qq", "-o", "/dev/null", "/bin/true"}, env).status !=
        0)
        GTEST_SKIP() << "strace cannot trace here";
    WriteFile(home / "src/a.txt", "alpha");
    fs::create_directories(home / "mirror");
    Set("Mirror", "フォルダ", (home / "mirror").string());
    Set("Mirror", "フォルダ0", "Docs;" + (home / "src").string());
    Set("Mirror", "使用", "1");

    // A build under AddressSanitizer: its leak check cannot work under ptrace.
    test::Environment traced = env;
    traced["ASAN_OPTIONS"] = "detect_leaks=0";
    // strace follows child processes and makes every copy_file_range call fail with EIO, so
    // copying a.txt fails.
    const auto failed = test::RunProcess(
        {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=copy_file_range", "-e",
         "inject=copy_file_range:error=EIO", test::kCliPath, "run", "mirror"},
        traced);
    const fs::path copy = home / "mirror/移身/src/a.txt";
    EXPECT_EQ(failed.status, 6) << failed.err;
    EXPECT_NE(failed.err.find(copy.string()), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("ended with failures"), std::string::npos) << failed.err;
    EXPECT_NE(failed.out.find("1 failure"), std::string::npos) << failed.out;
    // After the failure, no file is left under the copy's final name.
    EXPECT_FALSE(fs::exists(copy));

    // The same run without strace copies the file.
    const auto clean = Cli({"run", "mirror"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(ReadFile(copy), "alpha");
}

} // namespace
} // namespace orv
