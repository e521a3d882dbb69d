#pragma once

// Where the tray's message boxes go. The program shows them as modal QMessageBoxes brought to
// the front; tests put a recorder in their place.

#include <QString>

class QWidget;

namespace orv::ui {

enum class MessageIcon { Error, Warning, Information };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;
};

class MessageBoxPresenter final : public MessagePresenter {
public:
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
};

} // namespace orv::ui
