#pragma once

// The hidden mark of a folder: its name as a line of its parent's ".hidden" file, which file
// managers read (one name per line, LF). Other lines of the file are kept as they are.

#include "platform/Platform.h"

namespace orv {

bool IsHiddenMarked(Platform& platform, const Path& folder);

// Adds or removes the folder's line. A ".hidden" left empty by the removal is deleted.
// 0 on success, also when nothing had to change.
ErrorCode SetHiddenMark(Platform& platform, const Path& folder, bool hidden);

} // namespace orv
