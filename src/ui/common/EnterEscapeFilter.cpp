#include "ui/common/EnterEscapeFilter.h"

#include <QDialog>
#include <QKeyEvent>

namespace orv::ui {

namespace {

bool IsEnterOrEscape(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Filters the keys for the dialog and every widget in it, also those made later (a spin box's
// field, a list's editor).
class EnterEscapeFilter final : public QObject {
public:
    explicit EnterEscapeFilter(QDialog* dialog) : QObject(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                Watch(child);
            return false;
        }
        // A key press swallowed here is one the dialog never sees; a shortcut override
        // claimed keeps a button's mnemonic or a default button from taking it first.
        if (IsEnterOrEscape(event)) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            return event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }

    void Watch(QObject* object) {
        object->installEventFilter(this);
        for (QObject* child : object->children())
            if (child->isWidgetType())
                Watch(child);
    }
};

} // namespace

void SwallowEnterAndEscape(QDialog* dialog) {
    auto* filter = new EnterEscapeFilter(dialog);
    filter->Watch(dialog);
}

} // namespace orv::ui
