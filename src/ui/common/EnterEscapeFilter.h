#pragma once

// Dialogs that end only through their buttons or their close box: Enter and Esc neither
// confirm nor cancel them, wherever the focus is.

class QDialog;

namespace orv::ui {

void SwallowEnterAndEscape(QDialog* dialog);

} // namespace orv::ui
