#include "ui/forgets/ForgetsFolderDlg.h"

#include "filesvc/DriveInfo.h"
#include "forgets/ForgetsScan.h"
#include "res/Strings.h"
#include "ui/common/DialogUnits.h"
#include "ui_ForgetsFolderDlg.h"

#include <QLineEdit>
#include <QTimer>

namespace orv::ui {

namespace {

QString Text(int id) {
    const std::string_view text = LoadString(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString SizeText(std::uint64_t bytes) {
    return QString::fromStdString(FormatSize(bytes));
}

} // namespace

CForgetsFolderDlg::CForgetsFolderDlg(Platform& platform, WorkerJob& scanJob,
                                     const ForgetsSettings& values, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CForgetsFolderDlg>()), platform_(platform),
      scanJob_(scanJob), values_(values), chooser_(&ChooseFolder) {
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    // The up-down's number field is the buddy edit of the control table: digits only, set by
    // the arrows and keys alone.
    if (auto* edit = ui_->c1028->findChild<QLineEdit*>()) {
        edit->setObjectName(QStringLiteral("c1026"));
        edit->setReadOnly(true);
    }
    sizeTimer_ = new QTimer(this);
    sizeTimer_->setInterval(100);

    connect(ui_->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->c2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->c1001, &QCheckBox::clicked, this, &CForgetsFolderDlg::OnEnableClicked);
    connect(ui_->c1003, &QCheckBox::clicked, this, &CForgetsFolderDlg::OnRetentionClicked);
    connect(ui_->c1019, &QRadioButton::clicked, this, &CForgetsFolderDlg::OnUnitClicked);
    connect(ui_->c1020, &QRadioButton::clicked, this, &CForgetsFolderDlg::OnUnitClicked);
    connect(ui_->c1008, &QPushButton::clicked, this, &CForgetsFolderDlg::OnBrowse);
    connect(ui_->c1025, &QLineEdit::editingFinished, this, [this] { ShowDriveInfo(false); });
    connect(ui_->c1017, &QSlider::valueChanged, this, [this] { ShowDriveInfo(true); });
    connect(sizeTimer_, &QTimer::timeout, this, &CForgetsFolderDlg::OnSizeTimer);

    ui_->c1001->setChecked(values.enabled);
    ui_->c1002->setChecked(values.favouritesLink);
    ui_->c1003->setChecked(values.retentionOn);
    ui_->c1004->setChecked(values.keepVisible);
    ui_->c1005->setChecked(values.desktopLink);
    ui_->c1007->setChecked(values.deleteDirect);
    (values.periodInDays ? ui_->c1019 : ui_->c1020)->setChecked(true);
    QRadioButton* intervals[] = {ui_->c1021, ui_->c1022, ui_->c1023, ui_->c1024};
    intervals[values.intervalChoice < 3 ? values.intervalChoice : 3]->setChecked(true);
    ui_->c1017->blockSignals(true);
    ui_->c1017->setValue(static_cast<int>(values.capacityPercent));
    ui_->c1017->blockSignals(false);
    SetRetentionRange(values.periodInDays, values.retentionPeriod);
    ui_->c1025->setText(QString::fromStdString(values.folder));
    OnEnableClicked();

    SetMinimumDialogUnits(this, 316, 226);
    ShowDriveInfo(false);
}

CForgetsFolderDlg::~CForgetsFolderDlg() = default;

ForgetsSettings CForgetsFolderDlg::Values() const {
    ForgetsSettings out = values_;
    out.enabled = ui_->c1001->isChecked();
    out.favouritesLink = ui_->c1002->isChecked();
    out.retentionOn = ui_->c1003->isChecked();
    out.keepVisible = ui_->c1004->isChecked();
    out.desktopLink = ui_->c1005->isChecked();
    out.deleteDirect = ui_->c1007->isChecked();
    out.periodInDays = ui_->c1019->isChecked();
    out.intervalChoice = ui_->c1021->isChecked()   ? 0
                         : ui_->c1022->isChecked() ? 1
                         : ui_->c1023->isChecked() ? 2
                                                   : 3;
    out.capacityPercent = static_cast<std::uint32_t>(ui_->c1017->value());
    out.retentionPeriod = static_cast<std::uint32_t>(ui_->c1028->value());
    out.folder = ui_->c1025->text().toStdString();
    out.volumeName = volumeName_;
    return out;
}

void CForgetsFolderDlg::accept() {
    ForgetsSettings values = Values();
    if (acceptCheck_ && !acceptCheck_(values))
        return;
    checked_ = std::move(values);
    QDialog::accept();
}

void CForgetsFolderDlg::SetRetentionRange(bool days, std::uint32_t count) {
    if (days)
        ui_->c1028->setRange(3, 35);
    else
        ui_->c1028->setRange(1, 12);
    ui_->c1028->setValue(count != 0 ? static_cast<int>(count) : (days ? 30 : 1));
}

void CForgetsFolderDlg::OnEnableClicked() {
    const bool on = ui_->c1001->isChecked();
    QWidget* feature[] = {ui_->c1002, ui_->c1003, ui_->c1004, ui_->c1005, ui_->c1007, ui_->c1008,
                          ui_->c1011, ui_->c1012, ui_->c1013, ui_->c1014, ui_->c1015, ui_->c1016,
                          ui_->c1017, ui_->c1021, ui_->c1022, ui_->c1023, ui_->c1024, ui_->c1025,
                          ui_->c1031, ui_->c1033, ui_->c1036, ui_->c1038, ui_->c1040, ui_->c1041,
                          ui_->c1042, ui_->c1046, ui_->c1047, ui_->c1048, ui_->c1049, ui_->c1051};
    for (QWidget* w : feature)
        w->setEnabled(on);
    OnRetentionClicked();
}

void CForgetsFolderDlg::OnRetentionClicked() {
    const bool on = ui_->c1001->isChecked() && ui_->c1003->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui_->c1028), static_cast<QWidget*>(ui_->c1019),
                       static_cast<QWidget*>(ui_->c1020)})
        w->setEnabled(on);
}

void CForgetsFolderDlg::OnUnitClicked() {
    SetRetentionRange(ui_->c1019->isChecked(), 0);
}

void CForgetsFolderDlg::OnBrowse() {
    const QString chosen = chooser_(this, ui_->c1025->text(), Text(103));
    if (chosen.isEmpty())
        return;
    ui_->c1025->setText(chosen);
    ShowDriveInfo(false);
}

void CForgetsFolderDlg::ShowDriveInfo(bool sliderOnly) {
    if (!sliderOnly) {
        const Path folder(ui_->c1025->text().toStdString());
        volumeName_.clear();
        int type = 0;
        bool isFolder = false;
        if (folder.is_absolute()) {
            type = GetDriveTypeAndVolumeName(platform_, folder, volumeName_);
            const auto status = platform_.Status(folder);
            isFolder = status && status->kind == EntryKind::Folder;
        }
        if (isFolder) {
            StartForgetsScan(platform_, scanJob_, folder);
        } else {
            CancelAndAwait(scanJob_);
            std::lock_guard guard(scanJob_.lock);
            scanJob_.bytes = 0;
            scanJob_.flags = 0;
        }
        if (folder.is_absolute())
            GetDiskSpace(platform_, folder, &total_, &totalFree_, &freeForCaller_);
        ui_->c1011->setText(SizeText(total_));
        ui_->c1012->setText(SizeText(freeForCaller_));
        ui_->c1014->setText(SizeText(0));
        ui_->c1015->setText(QString::fromStdString(volumeName_));
        const std::string_view typeText = DriveTypeText(type);
        ui_->c1016->setText(
            QString::fromUtf8(typeText.data(), static_cast<qsizetype>(typeText.size())));
        sizeTimer_->start();
    }
    const std::uint64_t share = static_cast<std::uint64_t>(ui_->c1017->value());
    ui_->c1013->setText(SizeText(total_ / 100 * share + total_ % 100 * share / 100));
}

void CForgetsFolderDlg::OnSizeTimer() {
    std::uint64_t bytes = 0;
    const std::uint32_t flags = GetJobState(scanJob_, &bytes);
    ui_->c1014->setText(SizeText(bytes));
    if (!IsJobBusy(flags))
        sizeTimer_->stop();
}

} // namespace orv::ui
