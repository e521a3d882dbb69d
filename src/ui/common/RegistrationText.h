#pragma once

// The Japanese message of a Mirror source or a Twin pair that cannot be registered, naming the
// conflict; the dialogs and their commands show it.

#include "settings/RegistrationRules.h"

#include <QString>

namespace orv::ui {

QString RegistrationText(const RegistrationIssue& issue);

} // namespace orv::ui
