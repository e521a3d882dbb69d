#pragma once

// The Forgets folder's settings command: load before the dialog, checks before OK closes it,
// apply and save on OK only, the shortcuts and the folder's hidden mark kept in step. The tray
// sets the command's modal bit and stops the scheduler around it.

#include "forgets/ForgetsSettings.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/SettingsCommandSupport.h"
#include "ui/common/TrayCore.h"

#include <QString>

namespace orv::ui {

// Why a folder cannot be the Forgets folder, or empty when it can. Its top-level entries are
// deleted oldest first, so neither the root, the home folder nor a folder holding the home
// folder will do.
QString ForgetsFolderRefusal(Platform& platform, const ForgetsSettings& values);

void RunForgetsSettingsCommand(TrayCore& core, MessagePresenter& messages,
                               const SettingsCommandHooks& hooks);

} // namespace orv::ui
