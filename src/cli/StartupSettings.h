#pragma once

#include "app/AppState.h"
#include "cli/Cli.h"
#include "settings/SettingsStore.h"

#include <string>
#include <string_view>

namespace orv::cli {

// Loads what the tray program loads at start: the general settings and, once the settings
// have been saved ("Registry" not 0), the three feature sections. Without saved settings, and
// with a settings file that cannot be read (`store.readProblem()` then says why), every
// feature is left off. True when the settings have been saved and could be read.
bool LoadStartupSettings(SettingsStore& store, AppState& state);

// What a command says of a settings file that cannot be read: where, what, and what becomes
// of the file.
std::string UnreadableSettingsText(const SettingsReadProblem& problem);

// For the commands that work from the settings (run, daemon): when the file cannot be read,
// says so on stderr after `who` and gives true; nothing runs on defaults taken for settings.
bool RefuseUnreadableSettings(CliContext& context, SettingsStore& store, std::string_view who);

} // namespace orv::cli
