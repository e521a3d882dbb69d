#include "ui/common/MessagePresenter.h"

#include <QMessageBox>

namespace orv::ui {

void MessageBoxPresenter::ShowMessage(const QString& text, const QString& caption,
                                      MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Error     ? QMessageBox::Critical
                    : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                   : QMessageBox::Information,
                    caption, text, QMessageBox::Ok);
    // The program has no window of its own: the box itself is what comes to the front.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

} // namespace orv::ui
