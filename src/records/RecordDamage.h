#pragma once

// Damaged records of ours met while a run works: each is kept aside at once, under
// "<name>.damaged-<time>" beside it, and told of once. The reader then goes on as if the record
// were not there, which each kind of record makes the state that does the least (no hold: the
// run decides afresh; no granularity: the type table; no decision: nothing carried out).
//
// Only a run watches: `status`, a dry run and the commands that only look read the same files
// and leave them where they are.

#include "platform/Platform.h"

#include <cstddef>
#include <vector>

namespace orv {

struct DamagedRecord {
    Path file{};
    std::size_t line = 0; // the first line that is not the record's; 0 when not known
    Path aside{};         // where it went; empty when it was not moved
    ErrorCode error = 0;  // why it could not be moved
};

// Watches while it lives; one at a time in a process (a second one watches nothing).
class RecordDamageWatch {
public:
    RecordDamageWatch();
    ~RecordDamageWatch();
    RecordDamageWatch(const RecordDamageWatch&) = delete;
    RecordDamageWatch& operator=(const RecordDamageWatch&) = delete;

    // What was met since the last call.
    std::vector<DamagedRecord> Take();

private:
    bool active_ = false;
};

// Called by the readers of records: while a run watches, `file` is noted, told of once a watch,
// and kept aside unless `setAside` is false (the caller's next change keeps it aside then).
// True when it was moved aside now: the caller starts the record afresh.
bool NoteDamagedRecord(Platform& platform, const Path& file, std::size_t line,
                       bool setAside = true);

} // namespace orv
