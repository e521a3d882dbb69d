#pragma once

// The files a pair's list keeps beside it, named after it. Apart from the list's reader and
// writer, so that what only looks at those files needs nothing of the list itself.

#include "platform/Platform.h"

namespace orv {

// The new list during a copy run: "<list file>.new", renamed over the list when whole. A run
// stopped or killed before that leaves the last whole list as it was, never a part of one:
// the records a part lacks would bring back whatever the user deletes before the next run.
Path ListDraftOf(const Path& listFile);

// Each recorded file's and link's status-change time on both sides: "<list file>.ctime".
Path ChangeTimesFileOf(const Path& listFile);

// The entries whose paths the list's format cannot hold (";", CR, LF, bytes that are not
// UTF-8), in our records' line codec: their deletions are carried over as any other entry's.
// Saved with the list, read after its records: "<list file>.names".
Path ListNamesFileOf(const Path& listFile);

} // namespace orv
