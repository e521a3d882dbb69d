#pragma once

// The Mirror folder's settings command: load before the dialog, checks before OK closes it,
// the Mirror folder made and the section saved on OK only. The tray sets the command's modal
// bit and stops the scheduler around it.

#include "settings/RegistrationRules.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/SettingsCommandSupport.h"
#include "ui/common/TrayCore.h"

#include <QString>

#include <optional>

namespace orv::ui {

// Why a Mirror source cannot be registered as `candidate` beside the entries and feature
// folders of `current` (`replaced`: the stored-order index of the entry it replaces), as a
// message naming the conflict; empty when it can. The rules are the ones orvanta-cli applies;
// the dialog passes over what it settles itself (the list limit, the display names) and shows
// no warnings.
QString MirrorSourceRefusal(Platform& platform, const RegisteredSettings& current,
                            const MirrorSource& candidate, std::optional<std::size_t> replaced);
// Why the Mirror folder of `current` cannot go with its sources (a source holding it or lying
// in it), or empty.
QString MirrorFolderRefusal(Platform& platform, const RegisteredSettings& current);

void RunMirrorSettingsCommand(TrayCore& core, MessagePresenter& messages,
                              const SettingsCommandHooks& hooks);

} // namespace orv::ui
