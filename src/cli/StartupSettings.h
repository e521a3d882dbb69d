#pragma once

#include "app/AppState.h"
#include "app/SettingsStore.h"

namespace orv::cli {

// Loads what the tray program loads at start: the general settings and, once the settings
// have been saved ("Registry" not 0), the three feature sections. Without saved settings every
// feature is left off. True when the settings have been saved.
bool LoadStartupSettings(SettingsStore& store, AppState& state);

} // namespace orv::cli
