#include "records/sqlite/JournalSchema.h"

#include <array>

namespace orv {

namespace {

// Paths are blobs: a file name need not be UTF-8, and its bytes must come back as they were.
// Entries carry no index on their path: a prefix filter reads one run's rows, or all rows once,
// and an index would cost each of the many writes for the rare look-up.
constexpr std::array<JournalSchemaStep, 1> kSteps = {{
    {1, R"sql(
CREATE TABLE runs (
    id INTEGER PRIMARY KEY,
    feature TEXT NOT NULL CHECK (feature IN ('forgets', 'mirror', 'twins')),
    started_by TEXT NOT NULL,
    started_s INTEGER NOT NULL,
    ended_s INTEGER,
    result TEXT,
    undo_of INTEGER
);
CREATE TABLE entries (
    run INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    at_s INTEGER NOT NULL,
    subject TEXT NOT NULL,
    action TEXT NOT NULL,
    reason TEXT NOT NULL,
    path BLOB NOT NULL,
    source BLOB,
    kept BLOB,
    note TEXT,
    left_size INTEGER,
    left_mtime_ns INTEGER,
    displaced_size INTEGER,
    displaced_mtime_ns INTEGER,
    PRIMARY KEY (run, seq)
) WITHOUT ROWID;
CREATE INDEX runs_started ON runs(started_s);
)sql"},
}};

} // namespace

std::span<const JournalSchemaStep> JournalSchemaSteps() {
    return kSteps;
}

int CurrentJournalSchemaVersion() {
    return kSteps.back().version;
}

} // namespace orv
