#pragma once

// Checks a value typed for a stored setting, as strictly as the settings dialogs would: the
// type, the range the dialog enforces, and the form of folder paths and of source and pair
// records. Used by "orvanta-cli settings set".

#include "settings/SettingsDocument.h"
#include "settings/SettingsSchema.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct SettingInputCheck {
    std::optional<SettingValue> value; // what to store (paths normalised), when accepted
    std::string error;                 // why the input was refused
};

// `current` gives what a check depends on (the unit of "保持期間", the names other pairs
// already carry); `home` is the user's home folder, which the Forgets folder may not be.
SettingInputCheck CheckSettingInput(const SettingRef& ref, std::string_view input,
                                    const SettingsDocument& current,
                                    const std::filesystem::path& home);

// A folder path fit for the settings and their record texts: absolute, valid UTF-8, without
// ";", "|", CR or LF. Gives the normalised path, or the reason for refusing it in `error`.
std::optional<std::string> CheckRecordFolderPath(std::string_view text, std::string& error);

// The range of "保持期間" for a unit ("日月設定" 1 days, 0 months).
std::pair<std::uint32_t, std::uint32_t> RetentionPeriodRange(std::uint32_t periodInDays);

// A stored value as text: numbers in decimal, texts as they are.
std::string FormatSettingValue(const SettingValue& value);

} // namespace orv
