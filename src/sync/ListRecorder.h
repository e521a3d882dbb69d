#pragma once

// Where a two-way copy walk records what both folders hold once an entry's turn is over. The
// Twin list file implements it; the walk itself knows nothing of the file's format.

#include "platform/Platform.h"

#include <string>

namespace orv {

class ListRecorder {
public:
    virtual ~ListRecorder() = default;
    // Records the entry from the status of its elder-side path (and, for the status-change
    // times kept beside the record, of its younger-side path). An entry that cannot be
    // recorded safely (status unreadable, path not representable) is left out; false then.
    virtual bool Append(const Path& elderPath, const Path& youngerPath) = 0;
    // As Append, from the statuses the caller read itself after the entry's turn; a missing
    // younger status is read here.
    virtual bool AppendKnown(const Path& elderPath, const Path& youngerPath,
                             const EntryInfo& elderStatus, const EntryInfo* youngerStatus) = 0;
    // As AppendKnown, for a walk that holds the two paths as texts (absolute and normal): a
    // recorder that needs no path taken apart saves the walk building them.
    virtual bool AppendKnownTexts(const std::string& elderPath, const std::string& youngerPath,
                                  const EntryInfo& elderStatus, const EntryInfo* youngerStatus) {
        return AppendKnown(Path(elderPath), Path(youngerPath), elderStatus, youngerStatus);
    }
};

} // namespace orv
