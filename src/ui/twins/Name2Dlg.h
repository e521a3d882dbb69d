#pragma once

// The registration dialog of one Twin pair: its name and its two folders in, the edited texts
// out (the name cleaned as the rename dialog cleans it). All checks of the pair are its
// caller's. Enter and Esc neither confirm nor cancel it.

#include "ui/common/DialogSeams.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CName2Dlg;
}

namespace orv::ui {

class CName2Dlg : public QDialog {
    Q_OBJECT
public:
    CName2Dlg(const QString& name, const QString& elder, const QString& younger,
              DialogSeams seams = {}, QWidget* parent = nullptr);
    ~CName2Dlg() override;

    QString Name() const;
    QString Elder() const;
    QString Younger() const;

private:
    void OnBrowse(bool elder);

    std::unique_ptr<Ui::CName2Dlg> ui_;
    DialogSeams seams_;
    // The picker starts from these: the texts given or chosen, not what was typed since.
    QString elder_;
    QString younger_;
};

} // namespace orv::ui
