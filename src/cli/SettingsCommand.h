#pragma once

// "orvanta-cli settings": list, get, set and unset the stored values by the schema's names.

#include "cli/Cli.h"

#include <optional>
#include <string>

namespace orv::cli {

int ListSettings(CliContext& context, const std::optional<std::string>& section);
int GetSetting(CliContext& context, const std::string& section, const std::string& name);
int SetSetting(CliContext& context, const std::string& section, const std::string& name,
               const std::string& value);
int UnsetSetting(CliContext& context, const std::string& section, const std::string& name);

} // namespace orv::cli
