// The journal of actions, the same tests over both backends (memory and the SQLite file),
// then what only the file has: its journal mode, a damaged or newer file set aside, and the
// rows a reopened file still holds.

#include "platform/linux/LinuxPlatform.h"
#include "records/ActionJournal.h"
#include "records/sqlite/JournalSchema.h"
#include "records/sqlite/SqliteActionJournal.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Times in seconds. kNowS is a fixed instant, so results never depend on the clock.
constexpr std::int64_t kDayS = 86400;
constexpr std::int64_t kNowS = 1'800'000'000;

JournalEntry Entry(std::int64_t run, JournalAction action, const std::string& path,
                   const std::string& kept = {}, const std::string& subject = "Docs") {
    JournalEntry entry;
    entry.run = run;
    entry.atS = kNowS;
    entry.subject = subject;
    entry.action = action;
    entry.reason = JournalReason::Newer;
    entry.path = path;
    entry.kept = kept;
    return entry;
}

std::vector<std::string> PathsOf(const std::vector<JournalEntry>& entries) {
    std::vector<std::string> paths;
    for (const JournalEntry& entry : entries)
        paths.push_back(entry.path.native());
    return paths;
}

std::vector<std::int64_t> IdsOf(const std::vector<JournalRun>& runs) {
    std::vector<std::int64_t> ids;
    for (const JournalRun& run : runs)
        ids.push_back(run.id);
    return ids;
}

struct Backend {
    // name labels the parameter in output and test names. make builds a journal that may use the
    // test's folder; the memory backend ignores it.
    std::string name;
    std::function<std::unique_ptr<ActionJournal>(const Path& folder, Platform& platform)> make;
};

// gtest prints the parameter through this, showing the name instead of raw bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

class JournalBackends : public ::testing::TestWithParam<Backend> {
protected:
    std::unique_ptr<ActionJournal> Make() { return GetParam().make(tmp.path(), linux); }

    // Records a nonfatal failure and returns 0 when BeginRun fails, so the test goes on and fails
    // later on its own checks.
    std::int64_t Begin(ActionJournal& journal, const std::string& feature, std::int64_t startedS) {
        auto id = journal.BeginRun(JournalRunStart{feature, "run", startedS, 0});
        EXPECT_TRUE(id);
        return id ? *id : 0;
    }

    TempDir tmp;
    LinuxPlatform linux;
};

TEST_P(JournalBackends, KeepsRunsAndEntriesWithEveryField) {
    // Every field is set, including a path that is not UTF-8 and an empty note. Read back, the
    // first entry must equal what was recorded once seq is 1; seq numbers 1 and 2 follow recording
    // order within the run.
    auto journal = Make();
    const std::int64_t run = Begin(*journal, "twins", kNowS);
    JournalEntry entry = Entry(run, JournalAction::Replaced, "/w/a\xff.txt", "/h/0101-1200/a.txt");
    entry.source = "/v/a.txt";
    entry.note = "";
    entry.left = JournalVersion{10, 5'000'000'123};
    entry.displaced = JournalVersion{7, 4'000'000'000};
    ASSERT_EQ(journal->Record(entry), 0);
    ASSERT_EQ(journal->Record(Entry(run, JournalAction::Held, "/w/b")), 0);
    ASSERT_EQ(journal->EndRun(run, kNowS + 5, "held"), 0);

    auto read = journal->Entries(run, {});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    entry.seq = 1;
    EXPECT_EQ((*read)[0], entry); // a name that is not UTF-8 comes back as its bytes
    EXPECT_EQ((*read)[1].seq, 2);

    auto found = journal->RunOf(run);
    ASSERT_TRUE(found && *found);
    const JournalRun& summary = **found;
    EXPECT_EQ(summary.start.feature, "twins");
    EXPECT_EQ(summary.endedS, kNowS + 5);
    EXPECT_EQ(summary.result, "held");
    EXPECT_EQ(summary.subjects, "Docs");
    // counts is indexed by the action's enum value and holds one tally per action in the run.
    EXPECT_EQ(summary.counts[static_cast<std::size_t>(JournalAction::Replaced)], 1u);
    EXPECT_EQ(summary.counts[static_cast<std::size_t>(JournalAction::Held)], 1u);
    // An unknown run is not an error: the outer result succeeds and holds nothing.
    auto none = journal->RunOf(run + 100);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST_P(JournalBackends, FiltersRunsAndEntries) {
    auto journal = Make();
    const std::int64_t mirror = Begin(*journal, "mirror", kNowS - 2 * kDayS);
    journal->Record(Entry(mirror, JournalAction::Copied, "/m/docs/a"));
    journal->Record(Entry(mirror, JournalAction::MovedAway, "/m/docs-old/b", "/m/s/b"));
    const std::int64_t twins = Begin(*journal, "twins", kNowS);
    journal->Record(Entry(twins, JournalAction::Removed, "/m/docs"));
    journal->Record(Entry(twins, JournalAction::Copied, "/t/x"));

    struct Case {
        std::string what;
        JournalFilter filter;
        std::vector<std::int64_t> runs;
    };
    // Runs come newest first. "/m/docs/" picks mirror through "/m/docs/a" and twins through
    // "/m/docs" itself, but not "/m/docs-old". sinceS kNowS - kDayS drops mirror, which started
    // two days back, and limit 1 keeps only the newest.
    const std::vector<Case> cases = {
        {"all, newest first", {}, {twins, mirror}},
        {"one feature", {.feature = "mirror"}, {mirror}},
        {"one action", {.action = JournalAction::Removed}, {twins}},
        {"a path and below, not a longer name", {.pathPrefix = "/m/docs/"}, {twins, mirror}},
        {"a path below", {.pathPrefix = "/m/docs-old"}, {mirror}},
        {"since", {.sinceS = kNowS - kDayS}, {twins}},
        {"limit", {.limit = 1}, {twins}},
    };
    for (const Case& c : cases) {
        auto runs = journal->Runs(c.filter);
        ASSERT_TRUE(runs) << c.what;
        EXPECT_EQ(IdsOf(*runs), c.runs) << c.what;
    }
    // Within one run, the prefix "/m/docs" without a slash still gives only "/m/docs/a", so the
    // match is by whole path component.
    auto below = journal->Entries(mirror, JournalFilter{.pathPrefix = "/m/docs"});
    ASSERT_TRUE(below);
    EXPECT_THAT(PathsOf(*below), ElementsAre("/m/docs/a"));
    auto moved = journal->Entries(mirror, JournalFilter{.action = JournalAction::MovedAway});
    ASSERT_TRUE(moved);
    EXPECT_THAT(PathsOf(*moved), ElementsAre("/m/docs-old/b"));
}

TEST_P(JournalBackends, PrunesOldRunsFirstAndKeepsAWorkingOne) {
    auto journal = Make();
    const std::int64_t old = Begin(*journal, "mirror", kNowS - 200 * kDayS);
    journal->Record(Entry(old, JournalAction::Copied, "/m/a"));
    journal->EndRun(old, kNowS - 200 * kDayS, "completed");
    const std::int64_t recent = Begin(*journal, "mirror", kNowS - kDayS);
    journal->EndRun(recent, kNowS - kDayS, "completed");
    const std::int64_t working = Begin(*journal, "twins", kNowS);
    journal->Record(Entry(working, JournalAction::Copied, "/t/a"));

    // With the default retention, the run ended 200 days ago goes, while the run from a day ago
    // and the unended one stay.
    ASSERT_EQ(journal->Prune(JournalRetention{}, kNowS), 0);
    auto runs = journal->Runs({});
    ASSERT_TRUE(runs);
    EXPECT_EQ(IdsOf(*runs), (std::vector<std::int64_t>{working, recent}));

    // Over the size cap the oldest ended runs go; a run still working stays.
    ASSERT_EQ(journal->Prune(JournalRetention{.maxBytes = 1}, kNowS), 0);
    runs = journal->Runs({});
    ASSERT_TRUE(runs);
    EXPECT_EQ(IdsOf(*runs), (std::vector<std::int64_t>{working}));
    // After pruning, Span covers only the working run: one run, its one entry, and its start time.
    auto span = journal->Span();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->runs, 1u);
    EXPECT_EQ(span->entries, 1u);
    EXPECT_EQ(span->firstS, kNowS);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, JournalBackends,
    ::testing::Values(Backend{"memory",
                              [](const Path&, Platform&) { return MakeMemoryActionJournal(); }},
                      Backend{"sqlite",
                              [](const Path& folder, Platform& platform) {
                                  // A fresh file must open without any problem being reported.
                                  std::string problem;
                                  std::unique_ptr<ActionJournal> journal = OpenSqliteActionJournal(
                                      platform, folder / "state/journal.sqlite", &problem);
                                  EXPECT_EQ(problem, "");
                                  return journal;
                              }}),
    [](const auto& info) { return CaseName(info.param.name); });

// --- the SQLite file ------------------------------------------------------------------------

std::string Pragma(const Path& file, const std::string& pragma) {
    // Uses its own read-only connection, so it sees what is on disk. The result is the first
    // column of the first row, or "" on any failure. SQLite accepts a null handle in finalize and
    // close, and close is needed even when open failed.
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

TEST(JournalFilesystems, WriteAheadLogOnlyWhereOneKernelSharesTheFile) {
    struct Case {
        std::string fsType;
        int driveType;
        bool wal;
    };
    // The filesystem type decides, not the drive type: nfs4 marked fixed gets no log, vfat on a
    // removable drive gets one, and an unknown type gets none.
    for (const Case& c : std::vector<Case>{{"ext4", kDriveFixed, true},
                                           {"btrfs", kDriveFixed, true},
                                           {"tmpfs", kDriveRam, true},
                                           {"vfat", kDriveRemovable, true},
                                           {"nfs", kDriveNetwork, false},
                                           {"nfs4", kDriveFixed, false},
                                           {"cifs", kDriveNetwork, false},
                                           {"fuse.sshfs", kDriveUnknown, false},
                                           {"unknownfs", kDriveNetwork, false}}) {
        VolumeInfo volume;
        volume.fsType = c.fsType;
        volume.driveType = c.driveType;
        EXPECT_EQ(FilesystemCarriesWriteAheadLog(volume), c.wal) << c.fsType;
    }
}

class JournalFile : public ::testing::Test {
protected:
    std::unique_ptr<SqliteActionJournal> Open(std::string* problem,
                                              JournalOpenOptions options = {}) {
        return OpenSqliteActionJournal(linux, file, problem, options);
    }
    // Lists the files moved aside as ".damaged-" in the journal's folder, sorted.
    std::vector<std::string> SetAside() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().native().find(".damaged-") != std::string::npos)
                names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir tmp;
    LinuxPlatform linux;
    const Path file = tmp / "state/journal.sqlite";
};

TEST_F(JournalFile, RollbackJournalWhereTheLogCannotGo) {
    std::string problem;
    // With noWriteAheadLog, the file uses the rollback journal and leaves no -wal file after
    // closing. Opening again without the option switches to WAL, and the schema version stays
    // current.
    auto journal = Open(&problem, JournalOpenOptions{.noWriteAheadLog = true});
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->JournalMode(), "delete");
    auto run = journal->BeginRun({"mirror", "run", kNowS, 0});
    ASSERT_TRUE(run);
    journal.reset();
    EXPECT_EQ(Pragma(file, "journal_mode"), "delete");
    EXPECT_FALSE(fs::exists(file.native() + "-wal"));

    auto local = Open(&problem);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->JournalMode(), "wal");
    EXPECT_EQ(Pragma(file, "user_version"), std::to_string(CurrentJournalSchemaVersion()));
}

TEST_F(JournalFile, UnusableFileIsSetAsideOnceAndANewOneStarted) {
    struct Case {
        std::string what;
        std::function<void(const Path&)> spoil;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"garbage", [](const Path& f) { WriteFile(f, std::string(5000, 'x')); },
         "could not be used"},
        {"cut short",
         [](const Path& f) {
             fs::resize_file(f, 1000); // a page and a bit: the header says more pages
         },
         "could not be used"},
        {"from a newer version",
         [](const Path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // A user_version above CurrentJournalSchemaVersion marks a file from a newer version.
             sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "newer version"},
    };
    for (const Case& c : cases) {
        // Clears the folder, including the previous case's set-aside file, so that exactly one is
        // expected per case.
        fs::remove_all(file.parent_path());
        std::string problem;
        {
            auto journal = Open(&problem);
            ASSERT_TRUE(journal);
            auto run = journal->BeginRun({"mirror", "run", kNowS, 0});
            ASSERT_TRUE(run);
            // 200 rows make the file span several pages, so cutting it to 1000 bytes leaves the
            // header describing missing pages.
            for (int i = 0; i < 200; ++i)
                journal->Record(Entry(*run, JournalAction::Copied, "/m/" + std::to_string(i)));
        }
        c.spoil(file);
        problem.clear();
        // The spoiled file is moved aside once, the problem names both the cause and "set aside",
        // and a new, sound journal starts with run id 1. Nothing remains to be taken through
        // TakeProblem afterwards.
        auto journal = Open(&problem);
        ASSERT_TRUE(journal) << c.what;
        EXPECT_THAT(problem, HasSubstr(c.says)) << c.what;
        EXPECT_THAT(problem, HasSubstr("set aside")) << c.what;
        EXPECT_EQ(SetAside().size(), 1u) << c.what;
        auto run = journal->BeginRun({"mirror", "run", kNowS, 0});
        ASSERT_TRUE(run) << c.what;
        EXPECT_EQ(*run, 1) << c.what << ": a new journal";
        EXPECT_EQ(journal->TakeProblem(), "") << c.what;
        EXPECT_EQ(Pragma(file, "integrity_check"), "ok") << c.what;
    }
}

TEST_F(JournalFile, ReopenedFileHoldsWhatWasRecorded) {
    std::string problem;
    std::int64_t run = 0;
    {
        auto journal = Open(&problem);
        ASSERT_TRUE(journal);
        run = *journal->BeginRun({"forgets", "daemon", kNowS, 0});
        journal->Record(Entry(run, JournalAction::Trashed, "/f/old", "/t/files/old", ""));
        // Not ended: the process died here.
    }
    // After reopening, the unended run is still there with no end time. It accepts no more rows
    // (ENOENT), and a new run gets a larger id.
    auto journal = Open(&problem);
    ASSERT_TRUE(journal);
    auto found = journal->RunOf(run);
    ASSERT_TRUE(found && *found);
    EXPECT_FALSE((*found)->endedS);
    auto entries = journal->Entries(run, {});
    ASSERT_TRUE(entries);
    EXPECT_THAT(PathsOf(*entries), ElementsAre("/f/old"));
    EXPECT_EQ(journal->Record(Entry(run, JournalAction::Copied, "/x")), ENOENT)
        << "a run of an earlier process takes no more rows";
    auto next = journal->BeginRun({"forgets", "daemon", kNowS, 0});
    ASSERT_TRUE(next);
    EXPECT_GT(*next, run);
}

TEST_F(JournalFile, StoredWordOutsideItsRowIsAnError) {
    std::string problem;
    std::int64_t run = 0;
    {
        auto journal = Open(&problem);
        run = *journal->BeginRun({"mirror", "run", kNowS, 0});
        journal->Record(Entry(run, JournalAction::Copied, "/m/a"));
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Writes an action word the journal does not know into every entry row.
    sqlite3_exec(db, "UPDATE entries SET action = 'teleported'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto journal = Open(&problem);
    ASSERT_TRUE(journal);
    // Reading such a row fails with EBADMSG instead of skipping it or guessing an action.
    auto entries = journal->Entries(run, {});
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error(), EBADMSG);
}

} // namespace
} // namespace orv::test
