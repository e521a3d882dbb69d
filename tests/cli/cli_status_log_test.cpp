// What orvanta-cli says about itself: a settings file that cannot be read, the report log that
// run and the daemon write, and status with the last and next runs (its JSON parsed).

#include "CliProcess.h"
#include "cli/Cli.h"
#include "platform/fake/FakePlatform.h"
#include "records/ReportLog.h"
#include "records/RunRecords.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

const Path kHome = "/home/ann";
const Path kStore = "/home/ann/.config/Pelmoro/Orvanta.reg";
// Where the log and the run records are kept when no state home is given.
const Path kState = "/home/ann/.local/state/Orvanta";
constexpr std::int64_t kNowS = 1'765'860'900; // 2025-12-16 04:55:00 UTC

// Stops when `stop` says so, or after a bound number of waits.
class ScriptedControl : public ProcessControl {
public:
    // Counts every call and stops after 200000 of them whatever stop says, so a daemon whose
    // condition never comes true still ends.
    bool StopRequested() override { return ++calls > 200'000 || (stop && stop()); }
    // Reports a pending reload once, then clears it.
    bool TakeReload() override { return std::exchange(reload, false); }
    void Wait(std::chrono::milliseconds) override {}
    std::function<bool()> stop;
    bool reload = false;
    int calls = 0;
};

class CliFaceTest : public ::testing::Test {
protected:
    CliFaceTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, kHome);
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, kHome / ".config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, kHome / ".local/share");
        fake.SetSpecialFolder(SpecialFolder::RuntimeDir, "/run/user/1000");
        fake.SetLogonName("ann");
        fake.AddFolder(kHome);
        fake.AddFolder("/run/user/1000");
        // kNowS in nanoseconds; the names given to set-aside and damaged files are stamped from
        // this clock.
        fake.SetNow(kNowS * 1'000'000'000);
    }

    int Cli(std::vector<std::string> args) {
        out.str("");
        err.str("");
        CliContext context{fake, out, err, control};
        context.runTick = std::chrono::milliseconds(0);
        return RunCli(args, context);
    }
    void Set(const std::string& key, const std::string& value) {
        ASSERT_EQ(Cli({"settings", "set", key, value}), 0) << key << ": " << err.str();
    }
    // A Mirror folder with one source of one file, on.
    void SetUpMirror() {
        fake.AddFolder(kHome / "mirror");
        fake.AddFile(kHome / "src/a.txt", "alpha");
        Set("mirror.folder", (kHome / "mirror").string());
        ASSERT_EQ(Cli({"mirror", "add", (kHome / "src").string()}), 0) << err.str();
        Set("mirror.enabled", "on");
    }
    // Cuts the first 20 characters of each line, the "YYYY-MM-DD HH:MM:SS" stamp of 19 plus the
    // space after it.
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::istringstream in(fake.ReadContent(kState / "orvanta.log").value_or(""));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(20)); // without the time stamp
        return lines;
    }
    // The files the store has renamed aside as unreadable.
    std::vector<Path> SetAside() { return SettingsStore(fake).SetAsideFiles(); }

    FakePlatform fake;
    ScriptedControl control;
    std::ostringstream out;
    std::ostringstream err;
};

struct UnreadableCase {
    const char* name;
    std::string text;
    std::size_t line;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kMirrorOn = "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n"
                              "\"Registry\"=dword:00000064\n"
                              "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Mirror]\n"
                              "\"使用\"=dword:00000001\n";

const UnreadableCase kUnreadable[] = {
    {"garbage bytes", std::string("\x7f\x45LF\x02\x01\x01\0\0\0\n", 11) + kMirrorOn, 1},
    {"another encoding", kMirrorOn + "\"\x83\x74\x83\x48\x83\x8b\x83\x5f\"=\"x\"\n", 5},
    {"truncated mid-record", kMirrorOn + "\"フォルダ\"=\"/home/ann/mir", 5},
};

class CliUnreadableTest : public CliFaceTest, public ::testing::WithParamInterface<UnreadableCase> {
protected:
    // Writes the case's text as the settings file before each test.
    void SetUp() override { fake.AddFile(kStore, GetParam().text); }
    std::string Where() const {
        return kStore.string() + ", line " + std::to_string(GetParam().line) + ": ";
    }
    // A refusal or a mere read has to leave the file byte for byte as it was and set nothing
    // aside.
    void ExpectKept() {
        EXPECT_EQ(fake.ReadContent(kStore), GetParam().text);
        EXPECT_TRUE(SetAside().empty());
    }
};

TEST_P(CliUnreadableTest, RunAndDaemonRefuseSayingWhere) {
    // run and daemon both exit with the usage status and name the file and line; the daemon stops
    // before ever printing "running;".
    EXPECT_EQ(Cli({"run", "mirror"}), kExitUsage);
    EXPECT_NE(err.str().find("the settings file cannot be read: " + Where()), std::string::npos)
        << err.str();
    EXPECT_EQ(Cli({"daemon"}), kExitUsage);
    EXPECT_NE(err.str().find("orvanta-cli daemon: the settings file cannot be read: " + Where()),
              std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("running;"), std::string::npos) << err.str();
    ExpectKept();
}

TEST_P(CliUnreadableTest, StatusSaysSoAndRenamesNothing) {
    // status still succeeds, says the file cannot be read instead of whether settings are saved,
    // and shows each feature as not known; the JSON carries readable false and the failing line.
    EXPECT_EQ(Cli({"status"}), kExitOk);
    EXPECT_NE(
        out.str().find("Settings: CANNOT BE READ: the settings file cannot be read: " + Where()),
        std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("Settings saved"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Mirror folder: not known"), std::string::npos) << out.str();
    EXPECT_EQ(Cli({"status", "--json"}), kExitOk);
    const auto json = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << out.str();
    EXPECT_EQ(json["settingsReadable"], false);
    EXPECT_EQ(json["settingsError"]["line"], GetParam().line) << out.str();
    // Shown as defaults, with a warning, and still nothing renamed.
    EXPECT_EQ(Cli({"settings", "get", "mirror.enabled"}), kExitOk);
    EXPECT_NE(err.str().find("What is shown here are the defaults."), std::string::npos);
    EXPECT_EQ(Cli({"mirror", "list"}), kExitOk);
    ExpectKept();
}

TEST_P(CliUnreadableTest, ASaveKeepsTheFileAsideAndSaysWhere) {
    // Any save replaces the unreadable file: the old one is renamed with ".unreadable-" and the
    // clock's UTC time in seconds, keeps its bytes, and afterwards the store checks clean.
    ASSERT_EQ(Cli({"settings", "set", "forgets.check-interval", "10min"}), kExitOk) << err.str();
    const std::vector<Path> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0], kStore.string() + ".unreadable-20251216T045500");
    EXPECT_EQ(fake.ReadContent(aside[0]), GetParam().text);
    EXPECT_NE(err.str().find("was kept as " + aside[0].string()), std::string::npos) << err.str();
    EXPECT_FALSE(SettingsStore(fake).Check().has_value());
    // What is in effect now is what the new file says: nothing set up.
    EXPECT_EQ(Cli({"run", "mirror"}), kExitDeclined);
    EXPECT_EQ(Cli({"status"}), kExitOk);
    EXPECT_NE(out.str().find("Set aside as unreadable: " + aside[0].string()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Unreadable, CliUnreadableTest, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return test::CaseName(info.param.name); });

// A value present and outside its row, in a file that reads well: every command that runs
// refuses naming the file, the line and what the value may hold; nothing is touched; the first
// save keeps the file as it was; "settings unset" mends the value.
struct WrongValueCase {
    const char* name;
    std::string line; // the wrong value, the last line of the file
    const char* key;  // what mends it
};

void PrintTo(const WrongValueCase& c, std::ostream* os) {
    *os << c.name;
}

// Four lines of kMirrorOn and three more make seven; the case's wrong value comes after them.
const std::string kMirrorSetUp = kMirrorOn + "\"フォルダ\"=\"/home/ann/mirror\"\n"
                                             "\"リスト数\"=dword:00000001\n"
                                             "\"フォルダ0\"=\"Docs;/home/ann/src\"\n";

const WrongValueCase kWrongValues[] = {
    {"shadows stored as text", "\"影身設定\"=\"on\"\n", "mirror.shadows"},
    {"no shadow generation", "\"保持回数\"=dword:00000000\n", "mirror.shadow-count"},
    {"deletion question of 200",
     "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n\"削除確認\"=dword:000000c8\n",
     "general.deletion-question"},
    {"history folder not UTF-8",
     "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Sync]\n\"フォルダ\"=\"/srv/h\xff\"\n",
     "twins.history-folder"},
};

class CliWrongValueTest : public CliFaceTest, public ::testing::WithParamInterface<WrongValueCase> {
protected:
    // The mirror folder and a source file are made, so once the value is mended the run has a.txt
    // to copy.
    void SetUp() override {
        text = kMirrorSetUp + GetParam().line;
        fake.AddFolder(kHome / "mirror");
        fake.AddFile(kHome / "src/a.txt", "alpha");
        fake.AddFile(kStore, text);
    }
    std::string Where() const {
        // The wrong value sits on the last line, so the count of newlines is its line number: 8
        // for a value added alone, 9 where the case first opens a section header.
        const auto line = std::count(text.begin(), text.end(), '\n');
        return kStore.string() + ", line " + std::to_string(line) + ": " + GetParam().key;
    }
    std::string text;
};

TEST_P(CliWrongValueTest, RunsRefuseAndTheFirstSaveKeepsTheFile) {
    EXPECT_EQ(Cli({"run", "mirror"}), kExitUsage);
    EXPECT_NE(err.str().find(Where()), std::string::npos) << err.str();
    EXPECT_EQ(Cli({"daemon"}), kExitUsage);
    EXPECT_NE(err.str().find(Where()), std::string::npos) << err.str();
    // The mirror folder is still empty: the refused run wrote nothing.
    EXPECT_EQ(fake.Tree(kHome / "mirror"), std::vector<std::string>{}) << "nothing touched";
    EXPECT_EQ(Cli({"status", "--json"}), kExitOk);
    const auto json = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << out.str();
    EXPECT_EQ(json["settingsReadable"], false);
    EXPECT_EQ(json["settingsError"]["values"].size(), 1u) << out.str();
    EXPECT_EQ(fake.ReadContent(kStore), text);

    // The unset is itself a save, so the file is set aside exactly as it was, then written again
    // without the value.
    ASSERT_EQ(Cli({"settings", "unset", GetParam().key}), kExitOk) << err.str();
    const std::vector<Path> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fake.ReadContent(aside[0]), text) << "kept byte for byte";
    EXPECT_NE(err.str().find("as it was is kept as " + aside[0].string()), std::string::npos)
        << err.str();
    EXPECT_FALSE(SettingsStore(fake).Check().has_value());
    // With the value gone the run succeeds and copies a.txt into 移身/src.
    EXPECT_EQ(Cli({"run", "mirror"}), kExitOk) << err.str();
    EXPECT_TRUE(fake.Exists(kHome / "mirror/移身/src/a.txt"));
}

INSTANTIATE_TEST_SUITE_P(WrongValues, CliWrongValueTest, ::testing::ValuesIn(kWrongValues),
                         [](const auto& info) { return test::CaseName(info.param.name); });

TEST_F(CliFaceTest, DaemonLogsItsRunsStartAndResultAndKeepsTheRecords) {
    SetUpMirror();
    // Reads the log at every check, so the daemon runs until the Mirror run has logged its
    // completion, then stops and logs "stopped" last.
    control.stop = [this] {
        const auto text = fake.ReadContent(kState / "orvanta.log");
        return text && text->find("Mirror folder: run completed") != std::string::npos;
    };
    ASSERT_EQ(Cli({"daemon"}), kExitOk) << err.str();
    EXPECT_EQ(
        LogLines(),
        (std::vector<std::string>{
            "daemon: started (pid " + std::to_string(getpid()) + ")",
            "daemon: Forgets folder off, Mirror folder on, Twin folders off",
            "Mirror folder: run started (daemon)",
            "Mirror folder: run completed (daemon); 1 copied, 0 replaced, 0 removed, 0 moved, "
            "0 held, 0 holds, 0 skipped, 0 failed",
            "daemon: stopped"}));
    EXPECT_EQ(fake.ReadContent(kHome / "mirror/移身/src/a.txt"), "alpha");
    // The record names the daemon as runner, a completed result, and the fake clock's second as
    // the end time.
    const RunRecords records = LoadRunRecords(fake, RunRecordFile(kState)).value();
    const LastRun* last = records.LastOf(ReportFeature::Mirror);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->by, "daemon");
    EXPECT_EQ(last->result, RunResult::Completed);
    EXPECT_EQ(last->endedS, kNowS);
    EXPECT_TRUE(records.next.empty()); // the daemon ended: nothing is due from it
}

TEST_F(CliFaceTest, DaemonKeepsItsSettingsWhenTheFileBreaksBeforeAReload) {
    SetUpMirror();
    // A file that is broken from the start makes the daemon refuse with the usage status at once.
    fake.AddFile(kStore, "broken\n");
    control.reload = true;
    control.stop = [this] { return control.calls > 10; };
    ASSERT_EQ(Cli({"daemon"}), kExitUsage); // refused at start
    // Readable at start, broken before the reload: the earlier settings stay.
    fake.RemoveFile(kStore);
    SetUpMirror();
    control.calls = 0;
    control.reload = false;
    int waits = 0;
    // This time the file is readable at start and breaks on the fifth wait with a reload pending;
    // the daemon warns on err, keeps the earlier settings, and leaves the broken file as it is.
    control.stop = [&] {
        if (++waits == 5) {
            fake.AddFile(kStore, "broken\n");
            control.reload = true;
        }
        return waits > 10;
    };
    ASSERT_EQ(Cli({"daemon"}), kExitOk) << err.str();
    EXPECT_NE(err.str().find("settings not reloaded, the earlier ones stay in effect: the "
                             "settings file cannot be read: " +
                             kStore.string() + ", line 1: "),
              std::string::npos)
        << err.str();
    EXPECT_EQ(fake.ReadContent(kStore), "broken\n");
}

TEST_F(CliFaceTest, RunWritesItsReportsStartAndResultToTheLog) {
    SetUpMirror();
    // A second Mirror source that does not exist, and a pair whose two sides are the same folder:
    // both runs end with the skipped status.
    ASSERT_EQ(Cli({"mirror", "add", (kHome / "gone").string()}), 0) << err.str();
    // A pair of one folder, as a hand-edited file may hold it: skipped with a report.
    fake.AddFile(kHome / "p/x.txt", "x");
    for (const char* name : {"データ100", "データ200"})
        ASSERT_EQ(Cli({"settings", "set", "Sync", name, "same;/home/ann/p;"}), 0) << err.str();
    Set("twins.enabled", "on");
    EXPECT_EQ(Cli({"run", "mirror", "--quiet"}), kExitSkipped) << err.str();
    EXPECT_EQ(Cli({"run", "twins"}), kExitSkipped) << err.str();
    const std::vector<std::string> lines = LogLines();
    // At least the Mirror start, its skip report and its end, then the Twins start and its report.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Mirror folder: run started (orvanta-cli run)");
    // The reports themselves, in English, whatever --quiet kept off the terminal.
    EXPECT_EQ(lines[1], "Mirror source gone: the source folder " + (kHome / "gone").string() +
                            " does not exist; skipped, its mirror copy is kept as it is");
    EXPECT_EQ(lines[2], "Mirror folder: run ended with skipped work (orvanta-cli run, status 6); "
                        "1 copied, 0 replaced, 0 removed, 0 moved, 0 held, 0 holds, 1 skipped, "
                        "0 failed");
    EXPECT_EQ(lines[3], "Twin folders: run started (orvanta-cli run)");
    EXPECT_NE(lines[4].find("same"), std::string::npos) << lines[4];
    EXPECT_EQ(lines.back().find("Twin folders: run ended with skipped work"), 0u) << lines.back();
    const RunRecords records = LoadRunRecords(fake, RunRecordFile(kState)).value();
    ASSERT_NE(records.LastOf(ReportFeature::Twin), nullptr);
    EXPECT_EQ(records.LastOf(ReportFeature::Twin)->result, RunResult::Skipped);
    EXPECT_EQ(records.LastOf(ReportFeature::Mirror)->by, "run");

    // A declined run is no run: the record stays.
    Set("mirror.enabled", "off");
    EXPECT_EQ(Cli({"run", "mirror"}), kExitDeclined);
    // Records compare whole, so the declined run added nothing to them.
    EXPECT_EQ(LoadRunRecords(fake, RunRecordFile(kState)).value(), records);
}

// Records that cannot be read are said to be so, never shown as nothing recorded.
TEST_F(CliFaceTest, StatusTellsOfRecordsItCannotReadAndOfThoseKeptAside) {
    // A holds file already set aside as damaged, and a run record file that status has to report
    // as damaged.
    const Path aside = kHome / ".local/share/Orvanta/ann/holds.txt.damaged-20251216T045500";
    fake.AddFile(aside, "hold\tbroken\n");
    fake.AddFile(kState / "runs.txt", "orvanta-record\truns\t1\nlast\tmirror\tyesterday\n");
    ASSERT_EQ(Cli({"status"}), kExitOk);
    EXPECT_NE(out.str().find("Record set aside as damaged: " + aside.string() + "\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("last run: not known, the run records cannot be read (damaged)"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("last run: none recorded"), std::string::npos) << out.str();
}

TEST_F(CliFaceTest, LogPrintsEverythingOrItsLastLinesAcrossRotation) {
    // Eight appends roll the log over at least once, which the assert on RotatedFile(1) makes sure
    // of.
    ReportLog log(fake, kState, 60, 3);
    for (int i = 1; i <= 8; ++i)
        ASSERT_EQ(log.Append("line " + std::to_string(i)), 0);
    ASSERT_TRUE(fake.ReadContent(log.RotatedFile(1)).has_value());
    ASSERT_EQ(Cli({"log"}), kExitOk);
    const std::string all = out.str();
    EXPECT_LT(all.find("line 5"), all.find("line 8"));
    ASSERT_EQ(Cli({"log", "--lines", "3"}), kExitOk);
    std::istringstream three(out.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(three, line);)
        lines.push_back(line.substr(20));
    EXPECT_EQ(lines, (std::vector<std::string>{"line 6", "line 7", "line 8"}));
    // Zero lines prints nothing; a count that is not a number, and --lines given to status, are
    // usage errors.
    EXPECT_EQ(Cli({"log", "--lines=0"}), kExitOk);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(Cli({"log", "--lines", "x"}), kExitUsage);
    EXPECT_EQ(Cli({"status", "--lines", "3"}), kExitUsage);
}

// The real program over a fixture home: a run, then a daemon; status --json read by Python's
// own JSON parser.
TEST(CliStatusJson, ParsesWithTheLastAndTheNextRun) {
    const std::string python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    test::TempDir home;
    test::Environment env = test::FixtureEnvironment(home.path());
    // Every command here must exit 0; the result is returned for its output.
    const auto cli = [&](std::vector<std::string> args) {
        const auto r = test::RunCli(args, env);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        return r;
    };
    test::WriteFile(home / "src/a.txt", "alpha");
    fs::create_directories(home / "mirror");
    cli({"settings", "set", "mirror.folder", (home / "mirror").string()});
    cli({"mirror", "add", (home / "src").string(), "--name", "Docs"});
    cli({"settings", "set", "mirror.enabled", "on"});
    cli({"run", "mirror"});

    // status is read while the daemon runs, so the JSON holds a next run by the daemon; SIGTERM
    // then stops it with status 0.
    test::BackgroundProcess daemon({test::kCliPath, "daemon"}, env);
    ASSERT_TRUE(daemon.WaitFor("running;")) << daemon.err();
    const auto status = cli({"status", "--json"});
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0);
    test::WriteFile(home / "status.json", status.out);
    // A report naming a file whose name is not UTF-8, beside one that holds the text of the
    // escape that stands for such a byte: the two must come back apart.
    {
        std::ofstream log(home / ".local/state/Orvanta/orvanta.log", std::ios::app);
        // Appends one report with a raw byte and, beside it, the escape's text written out in
        // plain characters; the script's os.fsencode turns a lone surrogate escape back into its
        // byte, so only an exact round trip compares equal.
        log << "copy failed: /srv/caf\xe9 \\udce9.txt\n";
    }
    const auto bytes = cli({"status", "--json"});
    test::WriteFile(home / "bytes.json", bytes.out);

    // Prints one line per check: settings state and the Mirror schedule, last run and its count
    // names, next run and its distance from the last end of at least 250 s, holds and the runs of
    // the other features, a completed run among the reports, then the byte round trip.
    const char* script = R"(import json, os, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
m = d["mirror"]
print(d["settingsReadable"], d["settingsError"], m["enabled"], m["schedule"])
print(m["lastRun"]["result"], m["lastRun"]["by"], sorted(m["lastRun"]["counts"]))
print(m["nextRun"]["by"], m["nextRun"]["dueUnix"] - m["lastRun"]["endedUnix"] >= 250)
print(m["holds"], d["forgets"]["nextRun"], d["twins"]["lastRun"])
print(any("run completed" in line for line in d["recentReports"]))
b = json.load(open(sys.argv[2], encoding="utf-8"))
print(os.fsencode(b["recentReports"][-1]) == b"copy failed: /srv/caf\xe9 \\udce9.txt")
)";
    const auto parsed = test::RunProcess(
        {python, "-c", script, (home / "status.json").string(), (home / "bytes.json").string()},
        env);
    ASSERT_EQ(parsed.status, 0) << parsed.err << "\n" << status.out << bytes.out;
    // Forgets and Twins never ran, so their runs are None; the eight count names come back sorted.
    EXPECT_EQ(parsed.out, "True None True every 6 hours\n"
                          "completed run ['copied', 'failed', 'held', 'holds', 'moved', 'removed', "
                          "'replaced', 'skipped']\n"
                          "daemon True\n"
                          "[] None None\n"
                          "True\n"
                          "True\n")
        << status.out << bytes.out;
}

} // namespace
} // namespace orv::cli
