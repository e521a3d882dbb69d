/*
 * Names the line edit inside a spin box, gives it a control id property and makes it read-only, so
 * the value changes only by steps. Nothing happens when the spin box has no line edit child.
 */
#include "ui/common/UpDownField.h"

#include "ui/common/ControlId.h"

#include <QLineEdit>
#include <QSpinBox>

namespace orv::ui {

void MakeUpDownField(QSpinBox* upDown, const QString& name, int controlId) {
    auto* field = upDown->findChild<QLineEdit*>();
    if (!field)
        return;
    field->setObjectName(name);
    field->setProperty(kControlIdProperty, controlId);
    field->setReadOnly(true);
}

} // namespace orv::ui
