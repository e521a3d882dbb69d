#pragma once

// Everything Orvanta stored for the user, removed at exit when the user chose so: the autostart
// entry, the Forgets folder's desktop link, bookmark and hidden mark, the settings file (its
// company folder only when nothing but our own lock files is left there), the twin list files
// and the report log with the run records beside it. The user's folders and everything in them
// stay as they are, and so do other users' files.

#include "platform/Platform.h"

namespace orv {

struct StoredDataPlaces {
    Path forgetsFolder; // shown again (its hidden mark removed) when set
    Path logFolder;     // $XDG_STATE_HOME/Orvanta
};

void RemoveStoredData(Platform& platform, const StoredDataPlaces& places);

} // namespace orv
