#pragma once

// The display name of a Mirror source or a Twin pair as the rename and registration dialogs
// hand it back: without \ / : , ; * ? " < > |, which the stored records and the hint text rule
// out; the rest as typed.

#include <QString>

namespace orv::ui {

QString CleanedName(const QString& typed);

} // namespace orv::ui
