/*
 * Keeps a journal of runs, and of the file actions within each run, in an SQLite database.
 * OpenSqliteActionJournal builds a SqliteJournal and opens it: a read-only open only checks the
 * schema version, while a writable one creates the folder, picks the write-ahead log or a rollback
 * journal by filesystem, brings the schema forward and probes the tables. A run goes BeginRun,
 * Record for each entry (numbered from a per-run counter held in memory), then EndRun; Runs,
 * RunOf, Entries and Span read, and Prune deletes, every public method under one mutex. When
 * SQLite reports damage, the file and its side files are renamed aside, a new file is opened, runs
 * still open are inserted again under new ids, and the message waits for TakeProblem.
 */
#include "records/sqlite/SqliteActionJournal.h"

#include "filesvc/PathUtil.h"
#include "records/sqlite/JournalSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace orv {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kDayS = 86400;

struct DbCloser {
    // sqlite3_close_v2 accepts a handle whose statements are still unfinalized and closes it once
    // the last one is finalized.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// One prepared statement, reset when it goes.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        sqlite3_stmt* raw = nullptr;
        code_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
        statement_.reset(raw);
        // SQLite can return SQLITE_OK with no statement for text holding only whitespace or
        // comments, so prepared_ needs both the code and the handle.
        prepared_ = code_ == SQLITE_OK && statement_;
    }
    // Prepared: usable however its last step ended.
    bool ok() const { return prepared_; }
    int code() const { return code_; }

    void Bind(int i, std::int64_t value) { sqlite3_bind_int64(statement_.get(), i, value); }
    void Bind(int i, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the viewed text may go before
        // Step runs.
        sqlite3_bind_text(statement_.get(), i, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void BindPath(int i, const Path& path) {
        // The native path bytes go in as a blob, matching the BLOB columns, so a name that is not
        // UTF-8 is stored byte for byte.
        const std::string& bytes = path.native();
        sqlite3_bind_blob(statement_.get(), i, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }
    void BindNull(int i) { sqlite3_bind_null(statement_.get(), i); }

    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return code_ = sqlite3_step(statement_.get()); }
    // Ready for the next use: bindings cleared.
    void Reset() {
        sqlite3_reset(statement_.get());
        // Reset alone keeps the old bindings; InsertEntry binds source, kept, note and the
        // versions only when present, so without clearing a row would inherit the previous row's
        // values.
        sqlite3_clear_bindings(statement_.get());
    }

    bool IsNull(int i) const { return sqlite3_column_type(statement_.get(), i) == SQLITE_NULL; }
    std::int64_t Int(int i) const { return sqlite3_column_int64(statement_.get(), i); }
    std::string Text(int i) const {
        // Read as a blob, a text or blob column comes back byte for byte; NULL gives an empty
        // string, so an absent source or kept path reads as empty.
        const void* data = sqlite3_column_blob(statement_.get(), i);
        const int size = sqlite3_column_bytes(statement_.get(), i);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }

private:
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement_;
    int code_ = SQLITE_OK;
    bool prepared_ = false;
};

bool IsDamage(int code) {
    // Extended result codes carry their primary code in the low byte, so every extended form of
    // corrupt, not-a-database or format counts as damage.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

ErrorCode ErrorOf(int code) {
    // Only the primary code is mapped: the three success codes give 0, damage gives EBADMSG, and
    // anything not listed gives EIO.
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return 0;
    case SQLITE_FULL:
        return ENOSPC;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return EACCES;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EBUSY;
    case SQLITE_NOMEM:
        return ENOMEM;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return EBADMSG;
    default:
        return EIO;
    }
}

bool Exec(sqlite3* db, std::string_view sql, int* code = nullptr) {
    // sqlite3_exec needs a terminated string, hence the copy; it runs each statement of the text
    // in turn and stops at the first error, which Migrate and TryOpen rely on.
    const std::string text(sql);
    const int result = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    if (code)
        *code = result;
    return result == SQLITE_OK;
}

std::optional<std::int64_t> PragmaInt(sqlite3* db, std::string_view pragma, int* code) {
    Statement statement(db, std::string("PRAGMA ") + std::string(pragma));
    if (!statement.ok()) {
        *code = statement.code();
        return std::nullopt;
    }
    if (statement.Step() != SQLITE_ROW) {
        *code = statement.code();
        return std::nullopt;
    }
    *code = SQLITE_OK;
    return statement.Int(0);
}

// The feature words that the runs table's CHECK allows; InsertRun turns any other word away with
// EINVAL before touching the file.
constexpr std::string_view kFeatures[] = {"forgets", "mirror", "twins"};

class SqliteJournal final : public SqliteActionJournal {
public:
    SqliteJournal(Platform& platform, Path file, JournalOpenOptions options)
        : platform_(platform), file_(std::move(file)), options_(options) {}

    // Opens the file, or sets it aside and starts a new one. False when neither works.
    bool Open(std::string* problem) {
        std::string why;
        const int code = TryOpen(&why);
        if (code == SQLITE_OK)
            return true;
        // A read-only opener never sets a file aside: it reports the problem and leaves the file
        // as found.
        if (options_.readOnly) {
            db_.reset();
            if (problem)
                *problem = "the journal " + file_.string() + " cannot be read (" +
                           (why.empty() ? std::string(sqlite3_errstr(code)) : why) + ")";
            return false;
        }
        // An error that is not damage and carries no reason of its own (a lock, a permission, a
        // full disk) leaves the file where it is; damage, or a reason filled in by TryOpen such as
        // a newer schema, sends the file aside.
        if (!IsDamage(code) && why.empty()) {
            if (problem)
                *problem = "the journal " + file_.string() + " cannot be opened (" +
                           sqlite3_errstr(code) + "); this run is not journaled";
            return false;
        }
        return SetAsideAndRestart(why.empty() ? sqlite3_errstr(code) : why, problem);
    }

    std::string TakeProblem() override {
        const std::lock_guard lock(mutex_);
        // The message is handed back and left empty, so each problem is told once.
        return std::exchange(problem_, {});
    }
    const Path& file() const override { return file_; }
    // Reports the mode TryOpen chose, not one read back from SQLite.
    std::string_view JournalMode() const override { return wal_ ? "wal" : "delete"; }

    Result<std::int64_t> BeginRun(const JournalRunStart& start) override {
        const std::lock_guard lock(mutex_);
        const Result<std::int64_t> id = InsertRun(start);
        if (!id)
            return id;
        // The start is kept with the id so that SetAsideAndRestart can insert the run again in a
        // new file; seq starts at 0, so the first entry gets 1.
        open_[*id] = OpenRun{start, *id, 0};
        return *id;
    }

    ErrorCode Record(JournalEntry entry) override {
        const std::lock_guard lock(mutex_);
        auto it = open_.find(entry.run);
        if (it == open_.end())
            return ENOENT;
        // The counter rises before the insert, so an insert that fails leaves a gap in the numbers
        // (1, 2, 4 when the third fails).
        entry.seq = ++it->second.seq;
        int code = InsertEntry(it->second.id, entry);
        // On damage the file is set aside and the same entry written once more in the new file;
        // the run is looked up again because Recover gave it a new row id.
        if (IsDamage(code) && Recover()) {
            it = open_.find(entry.run);
            code = InsertEntry(it->second.id, entry);
        }
        return ErrorOf(code);
    }

    ErrorCode EndRun(std::int64_t run, std::int64_t endedS, std::string_view result) override {
        const std::lock_guard lock(mutex_);
        auto it = open_.find(run);
        // A run not held in open_ is taken as a row id of the file; an open run uses its current
        // id, so a run begun as 7 and inserted again as 1 after a restart updates row 1.
        const std::int64_t id = it == open_.end() ? run : it->second.id;
        Statement statement(db_.get(), "UPDATE runs SET ended_s = ?1, result = ?2 WHERE id = ?3");
        if (!statement.ok())
            return Damaged(statement.code());
        statement.Bind(1, endedS);
        statement.Bind(2, result);
        statement.Bind(3, id);
        const int code = statement.Step();
        // The run leaves open_ whatever the update gives, so later Record calls for it return
        // ENOENT.
        if (it != open_.end())
            open_.erase(it);
        // An id that matches no row still steps to SQLITE_DONE, so ending an unknown run returns
        // 0.
        return code == SQLITE_DONE ? 0 : Damaged(code);
    }

    Result<std::vector<JournalRun>> Runs(const JournalFilter& filter) override {
        using R = Result<std::vector<JournalRun>>;
        const std::lock_guard lock(mutex_);
        // "WHERE 1" lets each filter append "AND ..." freely. Parameter numbers are fixed per
        // filter (?1 feature, ?2 since, ?3 action, ?4 and ?5 path, ?6 run in Entries), so
        // BindFilter binds by number whichever clauses are present.
        std::string sql = "SELECT id FROM runs WHERE 1";
        if (!filter.feature.empty())
            sql += " AND feature = ?1";
        if (filter.sinceS)
            sql += " AND started_s >= ?2";
        if (filter.action || !filter.pathPrefix.empty()) {
            sql += " AND EXISTS (SELECT 1 FROM entries e WHERE e.run = runs.id";
            if (filter.action)
                sql += " AND e.action = ?3";
            if (!filter.pathPrefix.empty())
                sql += " AND (e.path = ?4 OR substr(e.path, 1, length(?5)) = ?5)";
            sql += ")";
        }
        sql += " ORDER BY id DESC";
        // A limit of 0 adds no LIMIT clause, so every matching run is returned.
        if (filter.limit)
            sql += " LIMIT " + std::to_string(filter.limit);
        Statement statement(db_.get(), sql);
        if (!statement.ok())
            return R::Error(Damaged(statement.code()));
        BindFilter(statement, filter);
        // The ids are gathered first and each run is then read on its own, so that its counts and
        // subjects come with it, newest first.
        std::vector<std::int64_t> ids;
        int code;
        while ((code = statement.Step()) == SQLITE_ROW)
            ids.push_back(statement.Int(0));
        if (code != SQLITE_DONE)
            return R::Error(Damaged(code));
        std::vector<JournalRun> runs;
        for (std::int64_t id : ids) {
            Result<std::optional<JournalRun>> run = ReadRun(id);
            if (!run)
                return R::Error(run.error());
            // A run whose row is not found is left out rather than failing the list.
            if (*run)
                runs.push_back(std::move(**run));
        }
        return runs;
    }

    Result<std::optional<JournalRun>> RunOf(std::int64_t run) override {
        const std::lock_guard lock(mutex_);
        return ReadRun(run);
    }

    Result<std::vector<JournalEntry>> Entries(std::int64_t run,
                                              const JournalFilter& filter) override {
        using R = Result<std::vector<JournalEntry>>;
        const std::lock_guard lock(mutex_);
        // Feature and since are not applied to entries; the run is ?6 so that the action and path
        // numbers stay those BindFilter uses.
        std::string sql = "SELECT seq, at_s, subject, action, reason, path, source, kept, note, "
                          "left_size, left_mtime_ns, displaced_size, displaced_mtime_ns "
                          "FROM entries WHERE run = ?6";
        if (filter.action)
            sql += " AND action = ?3";
        if (!filter.pathPrefix.empty())
            sql += " AND (path = ?4 OR substr(path, 1, length(?5)) = ?5)";
        sql += " ORDER BY seq";
        Statement statement(db_.get(), sql);
        if (!statement.ok())
            return R::Error(Damaged(statement.code()));
        BindFilter(statement, filter);
        statement.Bind(6, run);
        std::vector<JournalEntry> entries;
        int code;
        while ((code = statement.Step()) == SQLITE_ROW) {
            JournalEntry entry;
            entry.run = run;
            entry.seq = statement.Int(0);
            entry.atS = statement.Int(1);
            entry.subject = statement.Text(2);
            const auto action = JournalActionFromWord(statement.Text(3));
            const auto reason = JournalReasonFromWord(statement.Text(4));
            // A word this version does not know is damage or a newer writer: never guessed.
            if (!action || !reason)
                return R::Error(EBADMSG);
            entry.action = *action;
            entry.reason = *reason;
            entry.path = statement.Text(5);
            entry.source = statement.Text(6);
            entry.kept = statement.Text(7);
            entry.note = statement.Text(8);
            // Size and mtime are written as a pair, so a size column that is not NULL is taken to
            // mean its mtime is present too.
            if (!statement.IsNull(9))
                entry.left =
                    JournalVersion{static_cast<std::uint64_t>(statement.Int(9)), statement.Int(10)};
            if (!statement.IsNull(11))
                entry.displaced = JournalVersion{static_cast<std::uint64_t>(statement.Int(11)),
                                                 statement.Int(12)};
            entries.push_back(std::move(entry));
        }
        if (code != SQLITE_DONE)
            return R::Error(Damaged(code));
        return entries;
    }

    Result<JournalSpan> Span() override {
        using R = Result<JournalSpan>;
        const std::lock_guard lock(mutex_);
        JournalSpan span;
        int code = SQLITE_OK;
        const auto pages = PragmaInt(db_.get(), "page_count", &code);
        const auto freePages = PragmaInt(db_.get(), "freelist_count", &code);
        const auto pageSize = PragmaInt(db_.get(), "page_size", &code);
        if (!pages || !freePages || !pageSize)
            return R::Error(Damaged(code));
        // Live bytes, not the file's size: 1000 pages with 200 free at 4096 bytes a page give 800
        // × 4096 = 3,276,800.
        span.bytes = static_cast<std::uint64_t>((*pages - *freePages) * *pageSize);
        // One row gives the run count, the earliest and latest starts and the entry count; min and
        // max are NULL when there are no runs, so firstS and lastS stay unset.
        Statement statement(db_.get(), "SELECT count(*), min(started_s), max(started_s), "
                                       "(SELECT count(*) FROM entries) FROM runs");
        if (!statement.ok() || statement.Step() != SQLITE_ROW)
            return R::Error(Damaged(statement.code()));
        span.runs = static_cast<std::uint64_t>(statement.Int(0));
        if (!statement.IsNull(1))
            span.firstS = statement.Int(1);
        if (!statement.IsNull(2))
            span.lastS = statement.Int(2);
        span.entries = static_cast<std::uint64_t>(statement.Int(3));
        return span;
    }

    ErrorCode Prune(const JournalRetention& retention, std::int64_t nowS) override {
        const std::lock_guard lock(mutex_);
        int code = SQLITE_OK;
        // Whole runs by age, then the oldest runs one at a time while the live pages exceed
        // the cap. A run still open and younger than a day is never taken.
        {
            Statement old(db_.get(), "DELETE FROM runs WHERE started_s < ?1 AND "
                                     "(ended_s IS NOT NULL OR started_s < ?2)");
            if (!old.ok())
                return Damaged(old.code());
            // With maxAgeS of 3600, a run started two hours ago goes if it has ended but stays
            // while open, being under a day old; the entries go with their runs by ON DELETE
            // CASCADE, which needs the foreign_keys setting TryOpen makes.
            old.Bind(1, nowS - retention.maxAgeS);
            old.Bind(2, nowS - kDayS);
            if (old.Step() != SQLITE_DONE)
                return Damaged(old.code());
        }
        for (;;) {
            const auto pages = PragmaInt(db_.get(), "page_count", &code);
            const auto freePages = PragmaInt(db_.get(), "freelist_count", &code);
            const auto pageSize = PragmaInt(db_.get(), "page_size", &code);
            if (!pages || !freePages || !pageSize)
                return Damaged(code);
            // The cap is compared with the live pages, so deleted rows count as gone at once even
            // though the file has not shrunk yet.
            if (static_cast<std::uint64_t>((*pages - *freePages) * *pageSize) <= retention.maxBytes)
                break;
            Statement oldest(db_.get(), "DELETE FROM runs WHERE id = (SELECT min(id) FROM runs "
                                        "WHERE ended_s IS NOT NULL OR started_s < ?1)");
            if (!oldest.ok())
                return Damaged(oldest.code());
            oldest.Bind(1, nowS - kDayS);
            if (oldest.Step() != SQLITE_DONE)
                return Damaged(oldest.code());
            // When no run is eligible (every run left is open and under a day old), nothing is
            // deleted and the loop ends even above the cap.
            if (sqlite3_changes(db_.get()) == 0)
                break;
        }
        // incremental_vacuum gives freed pages back only in a file created with auto_vacuum
        // INCREMENTAL; its code becomes the result, while the deletions stand either way.
        Exec(db_.get(), "PRAGMA incremental_vacuum", &code);
        return ErrorOf(code);
    }

private:
    struct OpenRun {
        JournalRunStart start;
        // The map key stays the id BeginRun returned, while this id follows the row in whichever
        // file is current.
        std::int64_t id; // its id in the current file (a new one after a restart)
        // The last sequence number handed to the run's entries.
        std::int64_t seq;
    };

    static void BindFilter(Statement& statement, const JournalFilter& filter) {
        if (!filter.feature.empty())
            statement.Bind(1, filter.feature);
        if (filter.sinceS)
            statement.Bind(2, *filter.sinceS);
        if (filter.action)
            statement.Bind(3, JournalActionWord(*filter.action));
        if (!filter.pathPrefix.empty()) {
            // Trailing slashes are cut but "/" is kept: "/a/b//" binds "/a/b" as ?4 and "/a/b/" as
            // ?5, while "/" binds "/" to both and matches every path that starts with a slash.
            std::string prefix = filter.pathPrefix.native();
            while (prefix.size() > 1 && prefix.back() == '/')
                prefix.pop_back();
            statement.BindPath(4, Path(prefix));
            statement.BindPath(5, Path(prefix == "/" ? prefix : prefix + "/"));
        }
    }

    int TryOpen(std::string* why) {
        if (options_.readOnly)
            return TryOpenToRead(why);
        const Path folder = file_.parent_path();
        // SQLite creates the file but not the folders above it.
        if (!CreateDirectoryChain(platform_, folder))
            return SQLITE_CANTOPEN;
        wal_ = !options_.noWriteAheadLog;
        // The write-ahead log is used unless the options turn it off and the filesystem is one
        // FilesystemCarriesWriteAheadLog accepts; when the volume cannot be queried it stays on.
        if (wal_)
            if (auto volume = platform_.QueryVolume(folder))
                wal_ = FilesystemCarriesWriteAheadLog(*volume);
        sqlite3* raw = nullptr;
        // SQLITE_OPEN_FULLMUTEX puts the connection in serialized mode, so SQLite guards it across
        // threads as well as mutex_.
        int code = sqlite3_open_v2(
            file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
            nullptr);
        // The handle is kept even when the open fails, since SQLite can return one with the error
        // and it must still be closed.
        db_.reset(raw);
        if (code != SQLITE_OK)
            return code;
        // A statement waits up to ten seconds for another connection's lock before giving
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db_.get(), 10000);
        // A rollback journal kept as a file of its own is the mode every filesystem carries.
        if (!Exec(db_.get(), wal_ ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE",
                  &code))
            return code;
        // With the write-ahead log, NORMAL loses at most the last commits to a power cut and
        // never damages the file; a killed process loses nothing it committed.
        if (!Exec(db_.get(), "PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON", &code))
            return code;
        const auto version = PragmaInt(db_.get(), "user_version", &code);
        if (!version)
            return code;
        // A newer schema fails with a reason, which Open takes as grounds to set the file aside.
        if (*version > CurrentJournalSchemaVersion()) {
            *why =
                "written by a newer version of Orvanta (schema " + std::to_string(*version) + ")";
            return SQLITE_FORMAT;
        }
        // Only a file without tables takes the settings that must come before the first one.
        if (*version == 0 && !Exec(db_.get(), "PRAGMA auto_vacuum = INCREMENTAL", &code))
            return code;
        // Brings the file from its version to the current one; a new file is at version 0 and runs
        // every step.
        if (const int migrated = Migrate(static_cast<int>(*version)); migrated != SQLITE_OK)
            return migrated;
        // The schema and the tables' first pages read once: a file cut short or overwritten
        // shows here rather than in the middle of a run. Damage deeper in shows when a write
        // reaches it, and is handled there.
        Statement probe(db_.get(), "SELECT (SELECT count(*) FROM runs WHERE id = 0), "
                                   "(SELECT count(*) FROM entries WHERE run = 0)");
        if (!probe.ok())
            return probe.code();
        const int probed = probe.Step();
        // A row means both first pages were read.
        return probed == SQLITE_ROW ? SQLITE_OK : probed;
    }

    int TryOpenToRead(std::string* why) {
        sqlite3* raw = nullptr;
        int code = sqlite3_open_v2(file_.c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
        db_.reset(raw);
        if (code != SQLITE_OK)
            return code;
        sqlite3_busy_timeout(db_.get(), 10000);
        const auto version = PragmaInt(db_.get(), "user_version", &code);
        if (!version)
            return code;
        if (*version != CurrentJournalSchemaVersion()) {
            *why = *version > CurrentJournalSchemaVersion()
                       ? "written by a newer version of Orvanta"
                       : "not yet brought to this version's schema";
            return SQLITE_FORMAT;
        }
        return SQLITE_OK;
    }

    int Migrate(int from) {
        for (const JournalSchemaStep& step : JournalSchemaSteps()) {
            if (step.version <= from)
                continue;
            int code = SQLITE_OK;
            // Each step is its own transaction with its version bump; BEGIN IMMEDIATE takes the
            // write lock at the start, and a failure leaves the file at the last step completed.
            std::string sql = "BEGIN IMMEDIATE;";
            sql += step.sql;
            sql += "PRAGMA user_version = " + std::to_string(step.version) + "; COMMIT;";
            if (!Exec(db_.get(), sql, &code)) {
                // The rollback's own result is ignored, since a failed step may already have ended
                // the transaction.
                Exec(db_.get(), "ROLLBACK");
                return code;
            }
        }
        return SQLITE_OK;
    }

    // Sets the file (and its journal files) aside and starts anew; the runs still open go on
    // in the new file under new ids.
    bool SetAsideAndRestart(const std::string& why, std::string* problem) {
        // The cached insert belongs to the old connection and must be finalized before it closes;
        // InsertEntry prepares it again on the new one.
        insertEntry_.reset();
        db_.reset();
        const std::int64_t nowS = platform_.NowNs() / kNsPerSecond;
        const std::string stamp =
            FormatLocalTime("%Y%m%dT%H%M%S", nowS, platform_.UtcOffsetAt(nowS));
        // The old file keeps its name with ".damaged-" and the local time as YYYYMMDDTHHMMSS
        // appended.
        const Path aside = file_.native() + ".damaged-" + stamp;
        ErrorCode moved = platform_.Rename(file_, aside, false);
        // The side files move under the same stamp so that a leftover -wal or -journal is not read
        // into the new file of the same name; failing to move them is ignored.
        for (std::string_view suffix : {"-wal", "-shm", "-journal"}) {
            const Path side = file_.native() + std::string(suffix);
            if (platform_.Status(side))
                (void)platform_.Rename(side, aside.native() + std::string(suffix), false);
        }
        std::string text = "the journal " + file_.string() + " could not be used (" + why + ")";
        if (moved != 0) {
            text += "; it could not be set aside, so this run is not journaled";
            if (problem)
                *problem = text;
            return false;
        }
        std::string ignored;
        // TryOpen runs again with the same options and makes a new file at version 0, brought to
        // the current schema.
        if (TryOpen(&ignored) != SQLITE_OK) {
            text +=
                "; it was set aside as " + aside.string() + ", but no new journal could be started";
            if (problem)
                *problem = text;
            return false;
        }
        text += "; it was set aside as " + aside.string() + " and a new journal was started";
        if (problem)
            *problem = text;
        // Each open run is inserted with its first start; seq is kept, so its numbering goes on,
        // and a failed insert leaves the run with id 0.
        for (auto& [key, run] : open_) {
            const Result<std::int64_t> id = InsertRun(run.start);
            run.id = id ? *id : 0;
        }
        return true;
    }

    // The message goes to problem_ for TakeProblem; every caller already holds mutex_.
    bool Recover() {
        std::string text;
        const bool ok = SetAsideAndRestart("damaged", &text);
        problem_ = text;
        return ok;
    }

    // Errors from reads and writes pass through here, so damage found anywhere also sets the file
    // aside; the code returned is that of the failure, even when the recovery worked.
    ErrorCode Damaged(int code) {
        if (IsDamage(code))
            Recover();
        return ErrorOf(code);
    }

    // Damage on the first attempt sets the file aside and tries once more in the new file; any
    // other error, or a second failure, is returned.
    Result<std::int64_t> InsertRun(const JournalRunStart& start) {
        using R = Result<std::int64_t>;
        if (std::find(std::begin(kFeatures), std::end(kFeatures), start.feature) ==
            std::end(kFeatures))
            return R::Error(EINVAL);
        for (int attempt = 0; attempt < 2; ++attempt) {
            Statement statement(db_.get(), "INSERT INTO runs (feature, started_by, started_s, "
                                           "undo_of) VALUES (?1, ?2, ?3, ?4)");
            int code = statement.code();
            if (statement.ok()) {
                statement.Bind(1, start.feature);
                statement.Bind(2, start.by);
                statement.Bind(3, start.startedS);
                // An undoOf of 0 means the run undoes nothing and is stored as NULL; ReadRun turns
                // NULL back into 0.
                if (start.undoOf)
                    statement.Bind(4, start.undoOf);
                else
                    statement.BindNull(4);
                code = statement.Step();
                if (code == SQLITE_DONE)
                    return sqlite3_last_insert_rowid(db_.get());
            }
            if (!IsDamage(code) || attempt > 0 || !Recover())
                return R::Error(ErrorOf(code));
        }
        return R::Error(EIO);
    }

    int InsertEntry(std::int64_t run, const JournalEntry& entry) {
        // After a restart that failed db_ is null; SQLITE_MISUSE reaches the caller as EIO through
        // ErrorOf.
        if (!db_)
            return SQLITE_MISUSE;
        // Prepared once: a run writes one row per file it touches.
        if (!insertEntry_)
            insertEntry_ = std::make_unique<Statement>(
                db_.get(), "INSERT INTO entries (run, seq, at_s, subject, action, reason, path, "
                           "source, kept, note, left_size, left_mtime_ns, displaced_size, "
                           "displaced_mtime_ns) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                           "?10, ?11, ?12, ?13, ?14)");
        Statement& statement = *insertEntry_;
        // A failed prepare is dropped, so the next entry tries to prepare it again.
        if (!statement.ok()) {
            const int failed = statement.code();
            insertEntry_.reset();
            return failed;
        }
        statement.Reset();
        statement.Bind(1, run);
        statement.Bind(2, entry.seq);
        statement.Bind(3, entry.atS);
        statement.Bind(4, entry.subject);
        statement.Bind(5, JournalActionWord(entry.action));
        statement.Bind(6, JournalReasonWord(entry.reason));
        statement.BindPath(7, entry.path);
        // Empty fields stay unbound and so are stored as NULL, which the clearing in Reset
        // guarantees.
        if (!entry.source.empty())
            statement.BindPath(8, entry.source);
        if (!entry.kept.empty())
            statement.BindPath(9, entry.kept);
        if (!entry.note.empty())
            statement.Bind(10, entry.note);
        if (entry.left) {
            statement.Bind(11, static_cast<std::int64_t>(entry.left->size));
            statement.Bind(12, entry.left->mtimeNs);
        }
        if (entry.displaced) {
            statement.Bind(13, static_cast<std::int64_t>(entry.displaced->size));
            statement.Bind(14, entry.displaced->mtimeNs);
        }
        const int code = statement.Step();
        // Reset straight after the step leaves the statement idle between entries rather than
        // holding the last one.
        statement.Reset();
        return code == SQLITE_DONE ? SQLITE_OK : code;
    }

    Result<std::optional<JournalRun>> ReadRun(std::int64_t id) {
        using R = Result<std::optional<JournalRun>>;
        Statement statement(db_.get(), "SELECT feature, started_by, started_s, ended_s, result, "
                                       "undo_of FROM runs WHERE id = ?1");
        if (!statement.ok())
            return R::Error(Damaged(statement.code()));
        statement.Bind(1, id);
        const int code = statement.Step();
        // No row means the id is not in the file, which comes back as an empty optional rather
        // than an error.
        if (code == SQLITE_DONE)
            return std::optional<JournalRun>{};
        if (code != SQLITE_ROW)
            return R::Error(Damaged(code));
        JournalRun run;
        run.id = id;
        run.start.feature = statement.Text(0);
        run.start.by = statement.Text(1);
        run.start.startedS = statement.Int(2);
        if (!statement.IsNull(3))
            run.endedS = statement.Int(3);
        run.result = statement.Text(4);
        run.start.undoOf = statement.IsNull(5) ? 0 : statement.Int(5);
        // One count slot per action up to RestoredBeside, indexed by the action's value; an action
        // without entries stays 0.
        run.counts.assign(static_cast<std::size_t>(JournalAction::RestoredBeside) + 1, 0);
        Statement counts(db_.get(), "SELECT action, count(*) FROM entries WHERE run = ?1 "
                                    "GROUP BY action");
        if (!counts.ok())
            return R::Error(Damaged(counts.code()));
        counts.Bind(1, id);
        int step;
        while ((step = counts.Step()) == SQLITE_ROW) {
            const auto action = JournalActionFromWord(counts.Text(0));
            // As in Entries, an action word this code does not know fails the whole read with
            // EBADMSG.
            if (!action)
                return R::Error(EBADMSG);
            run.counts[static_cast<std::size_t>(*action)] =
                static_cast<std::uint64_t>(counts.Int(1));
        }
        if (step != SQLITE_DONE)
            return R::Error(Damaged(step));
        Statement subjects(db_.get(), "SELECT DISTINCT subject FROM entries WHERE run = ?1 AND "
                                      "subject != '' ORDER BY subject");
        if (!subjects.ok())
            return R::Error(Damaged(subjects.code()));
        subjects.Bind(1, id);
        while ((step = subjects.Step()) == SQLITE_ROW)
            run.subjects += (run.subjects.empty() ? "" : ", ") + subjects.Text(0);
        if (step != SQLITE_DONE)
            return R::Error(Damaged(step));
        return std::optional<JournalRun>{std::move(run)};
    }

    Platform& platform_;
    const Path file_;
    const JournalOpenOptions options_;
    std::mutex mutex_;
    Db db_;
    std::unique_ptr<Statement> insertEntry_; // declared after db_: finalized before it closes
    bool wal_ = true;
    // Only runs begun on this object and not yet ended, keyed by the id BeginRun returned.
    std::map<std::int64_t, OpenRun> open_;
    std::string problem_;
};

} // namespace

// False for a network drive or any listed type; fsType must match a listed name exactly, so a type
// not listed gets the write-ahead log.
bool FilesystemCarriesWriteAheadLog(const VolumeInfo& volume) {
    if (volume.driveType == kDriveNetwork)
        return false;
    // Types the drive table may not call network, whose locks or shared memory maps are not
    // those of one kernel.
    static constexpr std::string_view kShared[] = {"nfs",   "nfs4",      "cifs",           "smb3",
                                                   "smbfs", "9p",        "fuse.sshfs",     "sshfs",
                                                   "ceph",  "glusterfs", "fuse.glusterfs", "afs"};
    return std::find(std::begin(kShared), std::end(kShared), volume.fsType) == std::end(kShared);
}

std::unique_ptr<SqliteActionJournal> OpenSqliteActionJournal(Platform& platform, const Path& file,
                                                             std::string* problem,
                                                             JournalOpenOptions options) {
    // Null when Open fails, with problem saying why; on success problem may still tell of a file
    // that was set aside.
    auto journal = std::make_unique<SqliteJournal>(platform, file, options);
    if (!journal->Open(problem))
        return nullptr;
    return journal;
}

} // namespace orv
