#pragma once

// Removal of everything the program stored for the user, and the question whether another
// user of the computer has recorded the same program.

#include "platform/Platform.h"

namespace orv {

// Deletes a settings store file with all its sections, under its save lock. False when the
// file cannot be opened (missing or unreadable); it is then left as it is.
bool DeleteKeyTree(Platform& platform, const Path& storeFile);

// Deletes the given store file (the current user's when empty), then the company folder
// around it when nothing of another program is left there. Nothing is reported.
void PurgeSettings(Platform& platform, const Path& storeFile = {});

// True when another user's settings record `programPath` as their "Execute File". Other users'
// stores are found below their home folders; stores that cannot be read are skipped.
bool IsUsedByOtherUser(Platform& platform, const Path& programPath);

} // namespace orv
