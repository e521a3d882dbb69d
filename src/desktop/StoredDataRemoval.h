#pragma once

// Everything Orvanta stored for the user, removed at exit when the user chose so: the autostart
// entry, the Forgets folder's desktop link, bookmark and hidden mark, the settings file (its
// company folder only when nothing but our own lock files is left there), and every record file
// of the records table (records/RecordFiles.h) in the data and state folders, each folder too
// when that leaves it empty. The user's folders and everything in them stay as they are, and so
// do other users' files and any file of a name the table does not know.

#include "platform/Platform.h"

namespace orv {

struct StoredDataPlaces {
    Path forgetsFolder; // shown again (its hidden mark removed) when set
    Path logFolder;     // the state folder, $XDG_STATE_HOME/Orvanta: the log and the run records
};

void RemoveStoredData(Platform& platform, const StoredDataPlaces& places);

} // namespace orv
