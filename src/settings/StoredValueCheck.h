#pragma once

// The stored values held against their schema rows when the settings are loaded: the type, the
// range their dialog enforces, UTF-8 text, the form of paths and records, and the rules between
// values. A value that is missing takes its default; one that is present and wrong is never
// read as its default or used as it stands: a history switch stored as text would read as off,
// a deletion question of 200 per cent would never ask, and files would go for good.

#include "settings/SettingsDocument.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace orv {

struct StoredValueProblem {
    std::size_t line = 0; // of the value in the file; 0 when the file was not read from text
    std::string what;     // names the value, its key and what it may hold
};

// Every stored value of our four sections that its row does not allow, in file order. Unknown
// keys and value names are left alone. `home` is the user's home folder.
std::vector<StoredValueProblem> CheckStoredValues(const CheckedSettings& checked,
                                                  const std::filesystem::path& home);

} // namespace orv
