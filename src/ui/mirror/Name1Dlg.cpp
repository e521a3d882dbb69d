#include "ui/mirror/Name1Dlg.h"

#include "filesvc/PathUtil.h"
#include "ui/common/DialogUnits.h"
#include "ui_Name1Dlg.h"

namespace orv::ui {

QString CleanedName(const QString& typed) {
    return QString::fromStdString(RemoveNameChars(typed.toStdString()));
}

CName1Dlg::CName1Dlg(const QString& name, const QString& location, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CName1Dlg>()) {
    ui_->setupUi(this);
    // A caption without the window menu and its close box: OK and Cancel end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(ui_->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->c2, &QPushButton::clicked, this, &QDialog::reject);
    ui_->c1025->setText(name);
    ui_->c1011->setText(location);
    SetMinimumDialogUnits(this, 216, 111);
}

CName1Dlg::~CName1Dlg() = default;

QString CName1Dlg::Name() const {
    return CleanedName(ui_->c1025->text());
}

} // namespace orv::ui
