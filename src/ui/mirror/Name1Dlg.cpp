#include "ui/mirror/Name1Dlg.h"

#include "ui/common/DialogUnits.h"
#include "ui/common/EntryName.h"
#include "ui_Name1Dlg.h"

namespace orv::ui {

CName1Dlg::CName1Dlg(const QString& name, const QString& location, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CName1Dlg>()) {
    ui_->setupUi(this);
    // A caption without the window menu and its close box: OK and Cancel end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ui_->nameEdit->setText(name);
    ui_->locationText->setText(location);
    SetMinimumDialogUnits(this, 216, 111);
}

CName1Dlg::~CName1Dlg() = default;

QString CName1Dlg::Name() const {
    return CleanedName(ui_->nameEdit->text());
}

} // namespace orv::ui
