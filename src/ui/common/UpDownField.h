#pragma once

// An up-down is a QSpinBox here; its own number field stands for the up-down's buddy edit of
// the control tables: digits only, set by the arrows and keys alone, with a name and a control
// id of its own.

#include <QString>

class QSpinBox;

namespace orv::ui {

void MakeUpDownField(QSpinBox* upDown, const QString& name, int controlId);

} // namespace orv::ui
