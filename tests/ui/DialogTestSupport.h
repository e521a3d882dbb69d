#pragma once

// What the offscreen dialog tests share: a recorder in place of the message boxes, finding
// controls by their names or their control ids, the no-clipping check and the tab order.

#include "ui/common/ControlId.h"
#include "ui/common/MessagePresenter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

struct Shown {
    QString text;
    QString caption;
    MessageIcon icon;
};

class Recorder final : public MessagePresenter {
public:
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        shown.push_back({text, caption, icon});
    }
    std::vector<Shown> shown;
};

template <typename T> T* Find(QWidget& dialog, const char* name) {
    T* w = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

[[maybe_unused]] void Click(QWidget& dialog, const char* name) {
    if (auto* b = Find<QAbstractButton>(dialog, name))
        b->click();
}

// The control id a widget carries, or -1 for one without.
[[maybe_unused]] int ControlIdOf(const QWidget* w) {
    const QVariant id = w->property(kControlIdProperty);
    return id.isValid() ? id.toInt() : -1;
}

template <typename T = QWidget> T* FindId(QWidget& dialog, int id) {
    for (T* w : dialog.findChildren<T*>())
        if (ControlIdOf(w) == id)
            return w;
    ADD_FAILURE() << "no control " << id;
    return nullptr;
}

// At the dialog's minimum size every label and button shows its whole text.
[[maybe_unused]] void ExpectNoTextClipped(QDialog& dialog) {
    dialog.resize(dialog.minimumSize());
    dialog.show();
    QApplication::processEvents();
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else
            continue;
        if (text.isEmpty() || !w->isVisibleTo(&dialog))
            continue;
        EXPECT_LE(w->sizeHint().width(), w->width())
            << dialog.objectName().toStdString() << " " << w->objectName().toStdString() << " "
            << text.toStdString();
    }
    dialog.hide();
}

// The control ids of the controls in the order Tab visits them, from the one of `first`.
[[maybe_unused]] std::vector<int> TabOrder(QDialog& dialog, int first, std::size_t count) {
    std::vector<int> ids;
    QWidget* w = FindId(dialog, first);
    while (w && ids.size() < count) {
        ids.push_back(ControlIdOf(w));
        w = w->nextInFocusChain();
        // A spin box's own number field is part of it, not a stop of its own.
        while (w && ((w->focusPolicy() & Qt::TabFocus) == 0 ||
                     qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
            w = w->nextInFocusChain();
    }
    return ids;
}

} // namespace
} // namespace orv::ui
