#pragma once

// The rename dialog of a Mirror source: its display name in, the edited name out, cleaned of
// the characters the stored source records and the hint text rule out.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CName1Dlg;
}

namespace orv::ui {

class CName1Dlg : public QDialog {
    Q_OBJECT
public:
    CName1Dlg(const QString& name, const QString& location, QWidget* parent = nullptr);
    ~CName1Dlg() override;

    // The text of the name field without \ / : , ; * ? " < > | (the rest as typed).
    QString Name() const;

private:
    std::unique_ptr<Ui::CName1Dlg> ui_;
};

} // namespace orv::ui
