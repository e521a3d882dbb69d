#pragma once

// The general settings' command: load before the dialog, save and the start-up entry on OK
// only, or, when the removal of everything stored was chosen, the program's end. The tray
// sets the command's modal bit and stops the scheduler around it.

#include "ui/common/SettingsCommandSupport.h"
#include "ui/common/TrayCore.h"

#include <cstdint>

namespace orv::ui {

// The action the general dialog shows: the stored one, or 0 when the feature it names is off.
std::uint32_t ActionShownInDialog(std::uint32_t stored, FeatureFlags on);

// `deleteSettingsAtExit` in: the choice shown; out: set when the removal was chosen.
void RunOtherSettingsCommand(TrayCore& core, const SettingsCommandHooks& hooks,
                             bool& deleteSettingsAtExit);

} // namespace orv::ui
