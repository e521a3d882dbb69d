/*
 * Gives a settings dialog its desktop services through DialogSeams: each call uses the member a
 * test set and falls back to the desktop's own when that member is empty. ChooseFolder is the
 * folder picker used when no chooser is set.
 */
#include "ui/common/DialogSeams.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace orv::ui {

QString ChooseFolder(QWidget* owner, const QString& initial, const QString& title) {
    // Only file URLs are offered, and the initial folder is turned into one so that it is
    // preselected.
    const QUrl chosen =
        QFileDialog::getExistingDirectoryUrl(owner, title, QUrl::fromLocalFile(initial),
                                             QFileDialog::ShowDirsOnly, {QStringLiteral("file")});
    // A cancel leaves the URL empty, which is no local file, so it becomes the empty text just
    // like a non-local choice.
    return chosen.isLocalFile() ? chosen.toLocalFile() : QString();
}

QString DialogSeams::Choose(QWidget* owner, const QString& initial, const QString& title) const {
    return chooseFolder ? chooseFolder(owner, initial, title) : ChooseFolder(owner, initial, title);
}

void DialogSeams::Show(QWidget* owner, const QString& text, const QString& caption,
                       MessageIcon icon) const {
    // A presenter, when set, takes the message instead of a box owned by the dialog.
    if (messages) {
        messages->ShowMessage(text, caption, icon);
        return;
    }
    QMessageBox::Icon kind = icon == MessageIcon::Error     ? QMessageBox::Critical
                             : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                            : QMessageBox::Information;
    QMessageBox box(kind, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool DialogSeams::Ask(QWidget* owner, const QString& text, const QString& caption) const {
    if (ask)
        return ask(text, caption);
    // Any answer but Yes, closing the box included, counts as No.
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

int DialogSeams::Run(QDialog& dialog) const {
    // The return is the dialog's result code, for example QDialog::Accepted.
    return runDialog ? runDialog(dialog) : dialog.exec();
}

} // namespace orv::ui
