/*
 * Fills the general dialog's controls from the handed-in settings and reads them back in Values.
 * The radio buttons of features that are off are disabled. The deletion-guard spin box is kept out
 * of 1..9 by OnGuardChanged, which remembers the last value it let stand in lastGuard_.
 */
#include "ui/desktop/OthersSetupDlg.h"

#include "ui/common/DialogUnits.h"
#include "ui_OthersSetupDlg.h"

#include <QIcon>

namespace orv::ui {

// values_ is kept whole, so Values returns the fields the dialog does not show unchanged.
COthersSetupDlg::COthersSetupDlg(const GeneralSettings& general, std::uint32_t featureMask,
                                 bool deleteSettingsAtExit, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::COthersSetupDlg>()), values_(general) {
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    ui_->deleteSettingsCheck->setChecked(deleteSettingsAtExit);
    ui_->startupLinkCheck->setChecked(general.startupLink);
    ui_->animationCheck->setChecked(general.animation);
    ui_->volumeNameCheck->setChecked(general.volumeCheck);
    ui_->openForgetsRadio->setEnabled((featureMask & kMaskForgets) != 0);
    ui_->runMirrorRadio->setEnabled((featureMask & kMaskMirror) != 0);
    ui_->runTwinsRadio->setEnabled((featureMask & kMaskTwin) != 0);
    // Any other value, 0 included, leaves every radio button unchecked. A radio button can be
    // checked while disabled if the caller hands in the action of a feature that is off.
    if (general.doubleClick == 1)
        ui_->openForgetsRadio->setChecked(true);
    else if (general.doubleClick == 2)
        ui_->runMirrorRadio->setChecked(true);
    else if (general.doubleClick == 4)
        ui_->runTwinsRadio->setChecked(true);

    // 0 follows the desktop, 1 Japanese, 2 English: the same order as the list.
    ui_->languageCombo->setCurrentIndex(general.language <= 2 ? static_cast<int>(general.language)
                                                              : 0);

    // The share is 0 (no question) or 10 to 100: a step into 1..9 jumps across the gap.
    const std::uint32_t guard = general.deletionGuardPercent;
    // Stored values outside 0 and 10..100, such as 5 or 150, show as 50.
    lastGuard_ = guard == 0 || (guard >= 10 && guard <= 100) ? static_cast<int>(guard) : 50;
    // Set before the connection below, so OnGuardChanged does not run for the starting value;
    // lastGuard_ already matches it.
    ui_->deletionGuardUpDown->setValue(lastGuard_);
    connect(ui_->deletionGuardUpDown, &QSpinBox::valueChanged, this,
            &COthersSetupDlg::OnGuardChanged);

    SetMinimumDialogUnits(this, 243, 174);
}

COthersSetupDlg::~COthersSetupDlg() = default;

// A step up from 0 lands on 1 and becomes 10; a step down from 10 lands on 9 and becomes 0. The
// setValue call re-enters this slot with 10 or 0, which is then simply stored.
void COthersSetupDlg::OnGuardChanged(int value) {
    if (value > 0 && value < 10) {
        value = lastGuard_ == 0 ? 10 : 0;
        lastGuard_ = value;
        ui_->deletionGuardUpDown->setValue(value);
        return;
    }
    lastGuard_ = value;
}

GeneralSettings COthersSetupDlg::Values() const {
    GeneralSettings out = values_;
    out.startupLink = ui_->startupLinkCheck->isChecked();
    out.animation = ui_->animationCheck->isChecked();
    out.volumeCheck = ui_->volumeNameCheck->isChecked();
    // The radio buttons are read whether or not they are enabled; none checked gives 0.
    out.doubleClick = ui_->openForgetsRadio->isChecked() ? 1
                      : ui_->runMirrorRadio->isChecked() ? 2
                      : ui_->runTwinsRadio->isChecked()  ? 4
                                                         : 0;
    out.deletionGuardPercent = static_cast<std::uint32_t>(ui_->deletionGuardUpDown->value());
    // The combo index is stored as it is: 0 follows the desktop, 1 is Japanese, 2 is English.
    out.language = static_cast<std::uint32_t>(ui_->languageCombo->currentIndex());
    return out;
}

bool COthersSetupDlg::DeleteSettingsAtExit() const {
    return ui_->deleteSettingsCheck->isChecked();
}

} // namespace orv::ui
