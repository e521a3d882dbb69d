#pragma once

// Puts the features' settings commands and the run commands into the tray's dialog commands:
// the one place where the tray meets the dialogs of every feature.

#include "ui/common/MessagePresenter.h"
#include "ui/common/SettingsCommandSupport.h"
#include "ui/run/RunCommands.h"

namespace orv::ui {

class COrvantaDlg;
struct DialogCommands;

// The four settings commands; the removal of everything stored ends the program through the
// tray's Exit unless `hooks` says otherwise.
void InstallSettingsCommands(COrvantaDlg& tray, MessagePresenter& messages,
                             DialogCommands& commands, SettingsCommandHooks hooks = {});

// The progress dialog, with the holds the tray's reports bring while it shows, and the held
// deletions.
void InstallRunCommands(COrvantaDlg& tray, MessagePresenter& messages, DialogCommands& commands,
                        RunCommandHooks hooks = {});

} // namespace orv::ui
