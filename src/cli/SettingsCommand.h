#pragma once

// "orvanta-cli settings": list, describe, get, set and unset the stored values, by their
// English keys or by their stored section and value names.

#include "cli/Cli.h"

#include <optional>
#include <string>

namespace orv::cli {

int ListSettings(CliContext& context, const std::optional<std::string>& section);
// Every key with its meaning, or one value in full: unit, range, default, codes, value now.
int DescribeSettings(CliContext& context, const std::string& key);
// `section` empty: `name` is an English key.
int GetSetting(CliContext& context, const std::optional<std::string>& section,
               const std::string& name);
int SetSetting(CliContext& context, const std::optional<std::string>& section,
               const std::string& name, const std::string& value);
int UnsetSetting(CliContext& context, const std::optional<std::string>& section,
                 const std::string& name);

} // namespace orv::cli
