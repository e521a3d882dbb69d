#pragma once

// What a settings dialog needs of the desktop besides its own controls: the folder picker, the
// message boxes, the yes/no question and the modal run of a dialog it opens itself. Each is
// replaceable by tests; an empty one is the desktop's own.

#include "ui/common/MessagePresenter.h"

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace orv::ui {

// Asks for a folder: (owner, initial folder, title) → the chosen local folder, or empty.
using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

// QFileDialog's folder chooser (the desktop portal's where there is one), the initial folder
// preselected; a cancel or a choice that is no local folder gives the empty text.
QString ChooseFolder(QWidget* owner, const QString& initial, const QString& title);

struct DialogSeams {
    FolderChooser chooseFolder;
    MessagePresenter* messages = nullptr;
    std::function<bool(const QString& text, const QString& caption)> ask;
    std::function<int(QDialog&)> runDialog;

    QString Choose(QWidget* owner, const QString& initial, const QString& title) const;
    void Show(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) const;
    // True for Yes.
    bool Ask(QWidget* owner, const QString& text, const QString& caption) const;
    int Run(QDialog& dialog) const;
};

} // namespace orv::ui
