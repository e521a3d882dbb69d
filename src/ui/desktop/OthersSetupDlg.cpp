#include "ui/desktop/OthersSetupDlg.h"

#include "ui/common/DialogUnits.h"
#include "ui_OthersSetupDlg.h"

#include <QIcon>

namespace orv::ui {

COthersSetupDlg::COthersSetupDlg(const GeneralSettings& general, std::uint32_t featureMask,
                                 bool deleteSettingsAtExit, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::COthersSetupDlg>()), values_(general) {
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    connect(ui_->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->c2, &QPushButton::clicked, this, &QDialog::reject);

    ui_->c1001->setChecked(deleteSettingsAtExit);
    ui_->c1002->setChecked(general.startupLink);
    ui_->c1003->setChecked(general.animation);
    ui_->c1004->setChecked(general.volumeCheck);
    ui_->c1019->setEnabled((featureMask & kMaskForgets) != 0);
    ui_->c1020->setEnabled((featureMask & kMaskMirror) != 0);
    ui_->c1021->setEnabled((featureMask & kMaskTwin) != 0);
    if (general.doubleClick == 1)
        ui_->c1019->setChecked(true);
    else if (general.doubleClick == 2)
        ui_->c1020->setChecked(true);
    else if (general.doubleClick == 4)
        ui_->c1021->setChecked(true);

    // The share is 0 (no question) or 10 to 100: a step into 1..9 jumps across the gap.
    const std::uint32_t guard = general.deletionGuardPercent;
    lastGuard_ = guard == 0 || (guard >= 10 && guard <= 100) ? static_cast<int>(guard) : 50;
    ui_->c1060->setValue(lastGuard_);
    connect(ui_->c1060, &QSpinBox::valueChanged, this, &COthersSetupDlg::OnGuardChanged);

    SetMinimumDialogUnits(this, 243, 174);
}

COthersSetupDlg::~COthersSetupDlg() = default;

void COthersSetupDlg::OnGuardChanged(int value) {
    if (value > 0 && value < 10) {
        value = lastGuard_ == 0 ? 10 : 0;
        lastGuard_ = value;
        ui_->c1060->setValue(value);
        return;
    }
    lastGuard_ = value;
}

GeneralSettings COthersSetupDlg::Values() const {
    GeneralSettings out = values_;
    out.startupLink = ui_->c1002->isChecked();
    out.animation = ui_->c1003->isChecked();
    out.volumeCheck = ui_->c1004->isChecked();
    out.doubleClick = ui_->c1019->isChecked()   ? 1
                      : ui_->c1020->isChecked() ? 2
                      : ui_->c1021->isChecked() ? 4
                                                : 0;
    out.deletionGuardPercent = static_cast<std::uint32_t>(ui_->c1060->value());
    return out;
}

bool COthersSetupDlg::DeleteSettingsAtExit() const {
    return ui_->c1001->isChecked();
}

} // namespace orv::ui
