/*
 * Shows the Forgets folder's settings, wires the checks and buttons, and reports on the chosen
 * folder. ShowDriveInfo reads the drive type, volume name and disk space. It then starts the size
 * scan on the shared scan job, or cancels the scan and zeroes its counters when the path is not an
 * existing folder. A 100 ms timer copies the scan's byte count into the dialog until the job is no
 * longer busy. accept runs the optional check and keeps the values it leaves for CheckedValues.
 */
#include "ui/forgets/ForgetsFolderDlg.h"

#include "filesvc/DriveInfo.h"
#include "forgets/ForgetsScan.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtText.h"
#include "ui/common/UpDownField.h"
#include "ui_ForgetsFolderDlg.h"

#include <QTimer>

namespace orv::ui {

namespace {

QString SizeText(std::uint64_t bytes) {
    return FromUtf8(FormatSize(bytes));
}

} // namespace

CForgetsFolderDlg::CForgetsFolderDlg(Platform& platform, WorkerJob& scanJob,
                                     const ForgetsSettings& values, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CForgetsFolderDlg>()), platform_(platform),
      scanJob_(scanJob), values_(values), chooser_(&ChooseFolder) {
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    MakeUpDownField(ui_->retentionCountUpDown, QStringLiteral("retentionCountField"), 1026);
    // Parented to the dialog and not started here; ShowDriveInfo(false) starts it each time the
    // folder is read again.
    sizeTimer_ = new QTimer(this);
    sizeTimer_->setInterval(100);

    connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->useForgetsCheck, &QCheckBox::clicked, this, &CForgetsFolderDlg::OnEnableClicked);
    connect(ui_->retentionCheck, &QCheckBox::clicked, this, &CForgetsFolderDlg::OnRetentionClicked);
    connect(ui_->daysRadio, &QRadioButton::clicked, this, &CForgetsFolderDlg::OnUnitClicked);
    connect(ui_->monthsRadio, &QRadioButton::clicked, this, &CForgetsFolderDlg::OnUnitClicked);
    connect(ui_->browseButton, &QPushButton::clicked, this, &CForgetsFolderDlg::OnBrowse);
    // Finishing an edit of the path reruns the full refresh, scan included. Moving the slider only
    // recomputes the allowed size.
    connect(ui_->forgetsFolderEdit, &QLineEdit::editingFinished, this,
            [this] { ShowDriveInfo(false); });
    connect(ui_->shareSlider, &QSlider::valueChanged, this, [this] { ShowDriveInfo(true); });
    connect(sizeTimer_, &QTimer::timeout, this, &CForgetsFolderDlg::OnSizeTimer);

    ui_->useForgetsCheck->setChecked(values.enabled);
    ui_->favouritesLinkCheck->setChecked(values.favouritesLink);
    ui_->retentionCheck->setChecked(values.retentionOn);
    ui_->folderShownCheck->setChecked(values.keepVisible);
    ui_->desktopLinkCheck->setChecked(values.desktopLink);
    ui_->deleteDirectCheck->setChecked(values.deleteDirect);
    (values.periodInDays ? ui_->daysRadio : ui_->monthsRadio)->setChecked(true);
    QRadioButton* intervals[] = {ui_->tenSecondsRadio, ui_->oneMinuteRadio, ui_->tenMinutesRadio,
                                 ui_->oneHourRadio};
    // An intervalChoice above 3 shows as the one-hour button, so Values then returns 3.
    intervals[values.intervalChoice < 3 ? values.intervalChoice : 3]->setChecked(true);
    // Signals are blocked so that setting the slider does not run ShowDriveInfo before the folder
    // text is in place.
    ui_->shareSlider->blockSignals(true);
    ui_->shareSlider->setValue(static_cast<int>(values.capacityPercent));
    ui_->shareSlider->blockSignals(false);
    // A stored count of 0 gets the unit's default, and a count outside the unit's range is clamped
    // (see SetRetentionRange).
    SetRetentionRange(values.periodInDays, values.retentionPeriod);
    ui_->forgetsFolderEdit->setText(FromUtf8(values.folder));
    // Sets every dependent control's enabled state from the use check. Through OnRetentionClicked,
    // it also sets the state of the retention controls.
    OnEnableClicked();

    SetMinimumDialogUnits(this, 316, 226);
    // The full refresh runs last, after the folder text is set, and starts the scan and the timer.
    ShowDriveInfo(false);
}

CForgetsFolderDlg::~CForgetsFolderDlg() = default;

// volumeName_ comes from the last full ShowDriveInfo, not from the values handed in. It is empty
// when the path was not absolute.
ForgetsSettings CForgetsFolderDlg::Values() const {
    ForgetsSettings out = values_;
    out.enabled = ui_->useForgetsCheck->isChecked();
    out.favouritesLink = ui_->favouritesLinkCheck->isChecked();
    out.retentionOn = ui_->retentionCheck->isChecked();
    out.keepVisible = ui_->folderShownCheck->isChecked();
    out.desktopLink = ui_->desktopLinkCheck->isChecked();
    out.deleteDirect = ui_->deleteDirectCheck->isChecked();
    out.periodInDays = ui_->daysRadio->isChecked();
    out.intervalChoice = ui_->tenSecondsRadio->isChecked()   ? 0
                         : ui_->oneMinuteRadio->isChecked()  ? 1
                         : ui_->tenMinutesRadio->isChecked() ? 2
                                                             : 3;
    out.capacityPercent = static_cast<std::uint32_t>(ui_->shareSlider->value());
    out.retentionPeriod = static_cast<std::uint32_t>(ui_->retentionCountUpDown->value());
    out.folder = ui_->forgetsFolderEdit->text().toStdString();
    out.volumeName = volumeName_;
    return out;
}

// A false check keeps the dialog open and leaves checked_ as it was. The check may edit the
// values, and checked_ keeps the edited copy.
void CForgetsFolderDlg::accept() {
    ForgetsSettings values = Values();
    if (acceptCheck_ && !acceptCheck_(values))
        return;
    checked_ = std::move(values);
    QDialog::accept();
}

// The range is set before the value, so the spin box clamps it. For example, 40 in days shows 35,
// and 30 in months shows 12. A count of 0 gives 30 days or 1 month.
void CForgetsFolderDlg::SetRetentionRange(bool days, std::uint32_t count) {
    if (days)
        ui_->retentionCountUpDown->setRange(3, 35);
    else
        ui_->retentionCountUpDown->setRange(1, 12);
    ui_->retentionCountUpDown->setValue(count != 0 ? static_cast<int>(count) : (days ? 30 : 1));
}

void CForgetsFolderDlg::OnEnableClicked() {
    const bool on = ui_->useForgetsCheck->isChecked();
    QWidget* feature[] = {ui_->favouritesLinkCheck, ui_->retentionCheck,    ui_->folderShownCheck,
                          ui_->desktopLinkCheck,    ui_->deleteDirectCheck, ui_->browseButton,
                          ui_->capacityText,        ui_->freeSpaceText,     ui_->allowedSizeText,
                          ui_->currentSizeText,     ui_->volumeNameText,    ui_->driveTypeText,
                          ui_->shareSlider,         ui_->tenSecondsRadio,   ui_->oneMinuteRadio,
                          ui_->tenMinutesRadio,     ui_->oneHourRadio,      ui_->forgetsFolderEdit,
                          ui_->capacityLabel,       ui_->freeSpaceLabel,    ui_->allowedSizeLabel,
                          ui_->currentSizeLabel,    ui_->shareScale20Label, ui_->shareScale50Label,
                          ui_->shareScale80Label,   ui_->shareTitle,        ui_->otherSettingsTitle,
                          ui_->intervalTitle,       ui_->volumeNameLabel,   ui_->driveTypeLabel};
    for (QWidget* w : feature)
        w->setEnabled(on);
    OnRetentionClicked();
}

void CForgetsFolderDlg::OnRetentionClicked() {
    // The retention controls are on only while both the feature and its retention check are on.
    const bool on = ui_->useForgetsCheck->isChecked() && ui_->retentionCheck->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->retentionCountUpDown), static_cast<QWidget*>(ui_->daysRadio),
          static_cast<QWidget*>(ui_->monthsRadio)})
        w->setEnabled(on);
}

void CForgetsFolderDlg::OnUnitClicked() {
    // Switching the unit resets the count to that unit's default: 30 days or 1 month.
    SetRetentionRange(ui_->daysRadio->isChecked(), 0);
}

void CForgetsFolderDlg::OnBrowse() {
    const QString chosen =
        chooser_(this, ui_->forgetsFolderEdit->text(), TableText(kTextChooseFolder));
    // An empty answer from the chooser leaves the field and the drive information as they were.
    if (chosen.isEmpty())
        return;
    ui_->forgetsFolderEdit->setText(chosen);
    ShowDriveInfo(false);
}

void CForgetsFolderDlg::ShowDriveInfo(bool sliderOnly) {
    if (!sliderOnly) {
        const Path folder(ui_->forgetsFolderEdit->text().toStdString());
        // Cleared first, so a relative or empty path ends with no volume name and drive type 0.
        volumeName_.clear();
        int type = 0;
        bool isFolder = false;
        if (folder.is_absolute()) {
            type = GetDriveTypeAndVolumeName(platform_, folder, volumeName_);
            const auto status = platform_.Status(folder);
            isFolder = status && status->kind == EntryKind::Folder;
        }
        if (isFolder) {
            // An existing folder starts the size scan on scanJob_.
            StartForgetsScan(platform_, scanJob_, folder);
        } else {
            // Any running scan is cancelled and awaited before its counters are zeroed under the
            // job's lock, so the timer then reads 0 bytes.
            CancelAndAwait(scanJob_);
            std::lock_guard guard(scanJob_.lock);
            scanJob_.bytes = 0;
            scanJob_.flags = 0;
        }
        // For a path that is not absolute, total_ and the free counts keep the values read for the
        // last absolute path.
        if (folder.is_absolute())
            GetDiskSpace(platform_, folder, &total_, &totalFree_, &freeForCaller_);
        ui_->capacityText->setText(SizeText(total_));
        ui_->freeSpaceText->setText(SizeText(freeForCaller_));
        ui_->currentSizeText->setText(SizeText(0));
        ui_->volumeNameText->setText(FromUtf8(volumeName_));
        ui_->driveTypeText->setText(TranslateTableText(DriveTypeText(type)));
        // Started even when no scan runs; the first tick stops it once the job reports not busy.
        sizeTimer_->start();
    }
    const std::uint64_t share = static_cast<std::uint64_t>(ui_->shareSlider->value());
    // Splitting the product avoids overflowing total_ * share. For example, 1,000,000,050 bytes at
    // 30 gives 10,000,000 * 30 + 50 * 30 / 100 = 300,000,015.
    ui_->allowedSizeText->setText(SizeText(total_ / 100 * share + total_ % 100 * share / 100));
}

void CForgetsFolderDlg::OnSizeTimer() {
    std::uint64_t bytes = 0;
    const std::uint32_t flags = GetJobState(scanJob_, &bytes);
    ui_->currentSizeText->setText(SizeText(bytes));
    // The last count read before the job stops being busy stays shown.
    if (!IsJobBusy(flags))
        sizeTimer_->stop();
}

} // namespace orv::ui
