#pragma once

// The journal of actions in an SQLite file. Each call is one transaction, so a process killed
// at any point keeps every row it was told of before, and the file stays whole. The journal
// mode follows the filesystem: a write-ahead log where the filesystem shares memory maps
// between processes, a rollback journal on network filesystems, which cannot.
//
// A file that turns out damaged or unreadable (not a database, a failed integrity check, a
// schema from a newer version) never stops a run: it is set aside under a
// ".damaged-YYYYMMDDTHHMMSS" name, a new file is started, and `TakeProblem` says so once.

#include "records/ActionJournal.h"

#include <memory>
#include <string>

namespace orv {

class SqliteActionJournal : public ActionJournal {
public:
    virtual const Path& file() const = 0;
    // "wal" or "delete".
    virtual std::string_view JournalMode() const = 0;
};

struct JournalOpenOptions {
    // Forces the rollback journal whatever the filesystem (tests of the network case).
    bool noWriteAheadLog = false;
    // For those who only read (status, journal): nothing is made, migrated or set aside; a
    // missing or unusable file gives null, with the reason.
    bool readOnly = false;
};

// Opens (or starts) the journal file, making its folder when missing. Null only when no file
// can be made there at all (the reason in `problem`).
std::unique_ptr<SqliteActionJournal> OpenSqliteActionJournal(Platform& platform, const Path& file,
                                                             std::string* problem,
                                                             JournalOpenOptions options = {});

// Whether a filesystem of this type can carry SQLite's write-ahead log (shared memory between
// the processes that open the file).
bool FilesystemCarriesWriteAheadLog(const VolumeInfo& volume);

} // namespace orv
