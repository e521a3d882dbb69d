// The settings and status commands in-process, on the fake platform.

#include "cli/Cli.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"

#include "support/ListTexts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orv::cli {
namespace {

// Never asks to stop or reload, and Wait returns at once.
class NoSignals : public ProcessControl {
public:
    bool StopRequested() override { return false; }
    bool TakeReload() override { return false; }
    void Wait(std::chrono::milliseconds) override {}
};

class CliSettingsTest : public ::testing::Test {
protected:
    // Home and the runtime folder exist here; no data folder is set for these tests.
    CliSettingsTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::RuntimeDir, "/run/user/1000");
        fake.AddFolder("/home/ann");
        fake.AddFolder("/run/user/1000");
    }

    // The bare fake is used, with no ticking clock; stateHome is passed on each call, so a test
    // can change where the log is looked for between commands.
    int Cli(std::vector<std::string> args) {
        out.str("");
        err.str("");
        CliContext context{fake, out, err, signals};
        context.stateHome = stateHome;
        return RunCli(args, context);
    }

    std::string Stored(std::string_view section, std::string_view name) {
        const auto read = SettingsStore(fake).Read(); // Find points into it
        const SettingValue* v = read.Find(SettingsSectionKey(section), name);
        if (!v)
            return "<none>";
        return v->kind == SettingKind::Number ? std::to_string(v->number) : v->text;
    }

    FakePlatform fake;
    std::string stateHome; // $XDG_STATE_HOME as orvanta-cli is given it
    NoSignals signals;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliSettingsTest, GetGivesTheStoredValueOrTheDefault) {
    // get falls back to the default when nothing is stored: a numbered value with no record prints
    // an empty line, and after unset the default 20 comes back.
    EXPECT_EQ(Cli({"settings", "get", "Forgets", "フォルダ"}), 0);
    EXPECT_EQ(out.str(), "/home/ann/$$忘却フォルダ\n");
    EXPECT_EQ(Cli({"settings", "get", "Mirror", "フォルダ7"}), 0);
    EXPECT_EQ(out.str(), "\n");
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "保持容量(%)", "80"}), 0);
    EXPECT_EQ(Cli({"settings", "get", "Forgets", "保持容量(%)"}), 0);
    EXPECT_EQ(out.str(), "80\n");
    ASSERT_EQ(Cli({"settings", "unset", "Forgets", "保持容量(%)"}), 0);
    EXPECT_EQ(Cli({"settings", "get", "Forgets", "保持容量(%)"}), 0);
    EXPECT_EQ(out.str(), "20\n");
}

TEST_F(CliSettingsTest, PathsAreStoredNormalised) {
    // Doubled slashes, "." and ".." and a trailing slash are removed, "/srv//mirror/./x/../"
    // becoming "/srv/mirror"; in a "name;path;volume" value only the path part is normalised.
    ASSERT_EQ(Cli({"settings", "set", "Mirror", "フォルダ", "/srv//mirror/./x/../"}), 0);
    EXPECT_EQ(Stored("Mirror", "フォルダ"), "/srv/mirror");
    ASSERT_EQ(Cli({"settings", "set", "Sync", "データ100", "p;/a/b/;VOL 1"}), 0);
    EXPECT_EQ(Stored("Sync", "データ100"), "p;/a/b;VOL 1");
}

TEST_F(CliSettingsTest, APairNameAnotherPairCarriesIsRefused) {
    // A name may be carried by one elder record and the younger record of the same number, データ100
    // and データ200 here; any other number using it is refused with status 2 and nothing is stored.
    ASSERT_EQ(Cli({"settings", "set", "Sync", "データ100", "Docs;/a;"}), 0);
    ASSERT_EQ(Cli({"settings", "set", "Sync", "データ200", "Docs;/b;"}), 0); // its own younger side
    ASSERT_EQ(Cli({"settings", "set", "Sync", "データ205", "Music;/m;"}), 0);

    EXPECT_EQ(Cli({"settings", "set", "Sync", "データ101", "Docs;/c;"}), 2);
    EXPECT_NE(err.str().find("\"Docs\" is already used by \"データ100\""), std::string::npos)
        << err.str();
    EXPECT_EQ(Cli({"settings", "set", "Sync", "データ201", "Docs;/c;"}), 2);
    EXPECT_EQ(Cli({"settings", "set", "Sync", "データ103", "Music;/c;"}), 2);
    EXPECT_EQ(Stored("Sync", "データ101"), "<none>");
    EXPECT_EQ(Stored("Sync", "データ201"), "<none>");
    EXPECT_EQ(Stored("Sync", "データ103"), "<none>");

    // A pair's own records keep their name when set again.
    EXPECT_EQ(Cli({"settings", "set", "Sync", "データ100", "Docs;/a2;"}), 0);
    // データ105 pairs with データ205, which already carries Music, so here the name is the pair's own.
    EXPECT_EQ(Cli({"settings", "set", "Sync", "データ105", "Music;/n;"}), 0);
}

TEST_F(CliSettingsTest, AForgetsFolderHoldingHomeIsRefused) {
    // Refused: the root, home with and without a trailing slash, home's parent, and that parent
    // written with "./"; accepted below: a folder inside home, and one whose name merely starts
    // with home's text, so the test is on whole path parts.
    for (const char* folder : {"/", "/home/ann", "/home/ann/", "/home", "/home/./"}) {
        EXPECT_EQ(Cli({"settings", "set", "Forgets", "フォルダ", folder}), 2) << folder;
        EXPECT_EQ(Stored("Forgets", "フォルダ"), "<none>") << folder;
    }
    EXPECT_EQ(Cli({"settings", "set", "Forgets", "フォルダ", "/home/ann/forget"}), 0);
    EXPECT_EQ(Cli({"settings", "set", "Forgets", "フォルダ", "/home/annex"}), 0);
}

TEST_F(CliSettingsTest, NumberedValuesPastTheCountRaiseIt) {
    // Setting フォルダ2 raises リスト数 to 3, index 2 plus one.
    ASSERT_EQ(Cli({"settings", "set", "Mirror", "フォルダ2", "c;/c"}), 0);
    EXPECT_EQ(Stored("Mirror", "リスト数"), "3");
    ASSERT_EQ(Cli({"settings", "set", "Mirror", "フォルダ0", "a;/a"}), 0);
    EXPECT_EQ(Stored("Mirror", "リスト数"), "3"); // below the count: unchanged
    MirrorSettings m;
    SettingsStore(fake).LoadMirrorSettings(m);
    EXPECT_EQ(test::SourcesText(m), "a;/a|c;/c|"); // the gap closes up on loading

    // データ205 raises the Sync count to 6: records numbered from 200 count by their index, 5 here,
    // plus one.
    ASSERT_EQ(Cli({"settings", "set", "Sync", "データ205", "p;/y;"}), 0);
    EXPECT_EQ(Stored("Sync", "リスト数"), "6");
}

TEST_F(CliSettingsTest, ChangingTheUnitResetsAPeriodThatNoLongerFits) {
    // Unit 0 allows up to 12 (13 is refused with 2); unit 1 keeps 12 because it fits there too,
    // but 35 set under unit 1 does not fit unit 0, so switching back resets the period to 1 and
    // warns on err.
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "保持期間", "10"}), 0);
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "日月設定", "0"}), 0); // 10 months fits
    EXPECT_EQ(Stored("Forgets", "保持期間"), "10");
    EXPECT_EQ(Cli({"settings", "set", "Forgets", "保持期間", "12"}), 0);
    EXPECT_EQ(Cli({"settings", "set", "Forgets", "保持期間", "13"}), 2);
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "日月設定", "1"}), 0); // 12 days fits too
    EXPECT_EQ(Stored("Forgets", "保持期間"), "12");
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "保持期間", "35"}), 0);
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "日月設定", "0"}), 0);
    EXPECT_EQ(Stored("Forgets", "保持期間"), "1");
    EXPECT_NE(err.str().find("forgets.expire-after (保持期間) is now 1 months"), std::string::npos)
        << err.str();
}

TEST_F(CliSettingsTest, AGeneralValueMarksTheSettingsSaved) {
    // A value in another section leaves Registry absent; any value in section Setting stores it as
    // 100, and Registry itself can then be set to 0 or unset.
    ASSERT_EQ(Cli({"settings", "set", "Mirror", "使用", "0"}), 0);
    EXPECT_EQ(Stored("Setting", "Registry"), "<none>");
    ASSERT_EQ(Cli({"settings", "set", "Setting", "ボリューム", "1"}), 0);
    EXPECT_EQ(Stored("Setting", "Registry"), "100");
    ASSERT_EQ(Cli({"settings", "set", "Setting", "Registry", "0"}), 0);
    EXPECT_EQ(Stored("Setting", "Registry"), "0");
    ASSERT_EQ(Cli({"settings", "unset", "Setting", "Registry"}), 0);
    EXPECT_EQ(Stored("Setting", "Registry"), "<none>");
}

TEST_F(CliSettingsTest, ListShowsDefaultsNumberedAndForeignValues) {
    // A hand-written store with records out of order, a count stored as text instead of a number,
    // and a name the schema does not know.
    fake.AddFile("/home/ann/.config/Pelmoro/Orvanta.reg",
                 "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Sync]\n"
                 "\"データ201\"=\"q;/y1;\"\n"
                 "\"データ101\"=\"q;/e1;\"\n"
                 "\"データ100\"=\"p;/e0;\"\n"
                 "\"保持回数\"=\"3\"\n"
                 "\"hand-made\"=dword:00000001\n");
    ASSERT_EQ(Cli({"settings", "list", "Sync"}), 0);
    // Schema keys come in schema order with their defaults, the text-typed count as its default
    // with the reason, pair-count at its default despite the records, then the numbered records by
    // number and the unknown name last.
    EXPECT_EQ(out.str(),
              "[twins]  (stored as section Sync)\n"
              "twins.enabled = off  (使用, default)\n"
              "    the Twin folders are looked after\n"
              "twins.interval = 6 hours  (処理間隔, default)\n"
              "    time between runs (0 to 24; 0: by hand only)\n"
              "twins.history = off  (弟設定, default)\n"
              "    what a run replaces or carries over is kept in the history folder (off: "
              "deleted for good)\n"
              "twins.history-count = 10 generations  (保持回数, default: the stored value has "
              "the wrong type)\n"
              "    history generations kept, one per run (1 to 30)\n"
              "twins.history-folder =   (フォルダ, default)\n"
              "    the history folder\n"
              "twins.history-volume-name =   (ボリューム名, default)\n"
              "    volume name of the history folder's drive\n"
              "twins.history-prefix = 弟  (名前, default)\n"
              "    prefix of each history generation\n"
              "twins.pair-count = 0 pairs  (リスト数, default)\n"
              "    number of pairs (use \"orvanta-cli twins\")\n"
              "twins.elder.0 = p;/e0;  (データ100)\n"
              "twins.elder.1 = q;/e1;  (データ101)\n"
              "twins.younger.1 = q;/y1;  (データ201)\n"
              "hand-made = 1  (not used by Orvanta)\n");
    // Without a section, every section is listed.
    ASSERT_EQ(Cli({"settings", "list"}), 0);
    for (const char* section : {"[forgets]", "[mirror]", "[twins]", "[general]"})
        EXPECT_NE(out.str().find(section), std::string::npos) << section;
}

TEST_F(CliSettingsTest, StatusTellsWhatIsOnWithFoldersSourcesPairsAndVolumes) {
    fake.AddFolder("/srv/mirror");
    // A Mirror source with an empty name shows as "No Name"; elder and younger records with
    // different names are flagged as disagreeing; Forgets is off, with its default folder missing.
    for (const auto& [section, name, value] :
         std::vector<std::tuple<const char*, const char*, const char*>>{
             {"Mirror", "使用", "1"},
             {"Mirror", "フォルダ", "/srv/mirror"},
             {"Mirror", "ボリューム名", "BACKUP"},
             {"Mirror", "フォルダ0", ";/home/ann/Music"},
             {"Sync", "データ100", "pair;/e;ELDER"},
             {"Sync", "データ200", "other;/y;"},
             {"Setting", "Registry", "100"}})
        ASSERT_EQ(Cli({"settings", "set", section, name, value}), 0) << name;
    ASSERT_EQ(Cli({"status"}), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("Settings saved: yes"), std::string::npos) << text;
    EXPECT_NE(text.find("Running instance: none"), std::string::npos);
    EXPECT_NE(text.find("Mirror folder: on\n  folder: /srv/mirror (exists)\n  volume name: BACKUP"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("No Name: /home/ann/Music"), std::string::npos);
    EXPECT_NE(text.find("Forgets folder: off\n  folder: /home/ann/$$忘却フォルダ (missing)"),
              std::string::npos);
    EXPECT_NE(text.find("pair: /e (volume ELDER) <-> /y (volume (none))  [the pair lists "
                        "disagree here]"),
              std::string::npos)
        << text;
}

struct CapacityCase {
    const char* name;
    bool folderThere;
    bool driveReadable;
    const char* line;
};

void PrintTo(const CapacityCase& c, std::ostream* os) {
    *os << c.name;
}

class CliCapacityTest : public CliSettingsTest,
                        public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(CliCapacityTest, StatusGivesTheForgetsCapacityRuleOnTheDriveNow) {
    const CapacityCase& c = GetParam();
    // A 2000-byte drive at the root; with 保持容量(%) set to 25 the threshold is 2000 × 25 / 100 = 500
    // bytes, as the first case expects.
    fake.SetDiskSpace("/", DiskSpace{2000, 1500, 1500});
    if (c.folderThere)
        fake.AddFolder("/data/forgets");
    if (!c.driveReadable)
        fake.FailOn(FakeOp::QueryDiskSpace, "", EIO);
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "フォルダ", "/data/forgets"}), 0) << err.str();
    ASSERT_EQ(Cli({"settings", "set", "Forgets", "保持容量(%)", "25"}), 0) << err.str();
    ASSERT_EQ(Cli({"status"}), 0);
    const std::string text = out.str();
    const auto forgets = text.find("Forgets folder:");
    const auto mirror = text.find("Mirror folder:");
    ASSERT_NE(forgets, std::string::npos) << text;
    // The expected line has to come after the Forgets heading and before the Mirror heading, that
    // is inside the Forgets block.
    const auto at = text.find(std::string("\n  ") + c.line + "\n", forgets);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_LT(at, mirror) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Forgets, CliCapacityTest,
    ::testing::Values(CapacityCase{"FolderOnItsDrive", true, true,
                                   "drive size 2000 bytes, threshold 500 bytes (25 %)"},
                      CapacityCase{"FolderMissing", false, true,
                                   "capacity rule rests: the folder is missing"},
                      CapacityCase{"DriveSizeUnreadable", true, false,
                                   "capacity rule rests: the drive size cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliSettingsTest, StatusShowsTheLastReportsAndLogPrintsTheWholeLog) {
    // No log yet: neither command has anything to say about it.
    ASSERT_EQ(Cli({"status"}), 0);
    EXPECT_EQ(out.str().find("Recent reports"), std::string::npos) << out.str();
    ASSERT_EQ(Cli({"log"}), 0);
    EXPECT_EQ(out.str(), "");

    // Without $XDG_STATE_HOME the log is under ~/.local/state.
    for (const std::string& state : {std::string(), std::string("/var/state/ann")}) {
        stateHome = state;
        const Path folder =
            state.empty() ? Path("/home/ann/.local/state/Orvanta") : Path(state) / "Orvanta";
        fake.AddFolder(folder);
        std::string current;
        for (int n = 1; n <= 7; ++n)
            current +=
                "2026-01-01 00:00:0" + std::to_string(n) + " report " + std::to_string(n) + "\n";
        const std::string older = "2025-12-31 23:59:59 report 0\n";
        fake.AddFile(folder / "orvanta.log", current);
        fake.AddFile(folder / "orvanta.log.1", older);

        // status shows only the last five lines of the current log, 3 to 7 of 7, each indented by
        // two spaces, and leaves the rotated file out.
        ASSERT_EQ(Cli({"status"}), 0);
        std::string recent = "\nRecent reports (" + (folder / "orvanta.log").string() + "):\n";
        for (int n = 3; n <= 7; ++n)
            recent +=
                "  2026-01-01 00:00:0" + std::to_string(n) + " report " + std::to_string(n) + "\n";
        EXPECT_TRUE(out.str().ends_with(recent)) << state << "\n" << out.str();

        // log prints the whole of both files, the rotated one first, then the current one.
        ASSERT_EQ(Cli({"log"}), 0);
        EXPECT_EQ(out.str(), older + current) << state;
    }
}

} // namespace
} // namespace orv::cli
