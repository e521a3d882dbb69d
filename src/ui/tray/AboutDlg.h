#pragma once

// The About box: the application icon, the program's and the three features' versions, the
// ownership line and OK.

#include <QDialog>
#include <QStringList>

namespace orv::ui {

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The texts shown, top to bottom.
    static QStringList Texts();
};

} // namespace orv::ui
