#pragma once

// The Twin folders' settings command: load before the dialog, checks before OK closes it, the
// section saved on OK only. The tray sets the command's modal bit and stops the scheduler
// around it.

#include "settings/RegistrationRules.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/SettingsCommandSupport.h"
#include "ui/common/TrayCore.h"

#include <QString>

#include <optional>

namespace orv::ui {

// Why a Twin pair cannot be registered as `candidate` beside the entries and feature folders
// of `current` (`replaced`: the stored-order index of the pair it replaces), as a message
// naming the conflict; empty when it can. The rules are the ones orvanta-cli applies; the list
// limit is the dialog's own.
QString TwinPairRefusal(Platform& platform, const RegisteredSettings& current,
                        const TwinPairRecord& candidate, std::optional<std::size_t> replaced);

void RunTwinSettingsCommand(TrayCore& core, MessagePresenter& messages,
                            const SettingsCommandHooks& hooks);

} // namespace orv::ui
