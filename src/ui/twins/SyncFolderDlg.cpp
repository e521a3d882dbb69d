#include "ui/twins/SyncFolderDlg.h"

#include "filesvc/DriveInfo.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/MessagePresenter.h"
#include "ui/twins/Name2Dlg.h"
#include "ui_SyncFolderDlg.h"

#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>

namespace orv::ui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The volume name of a folder's drive; empty when it cannot be read.
std::string VolumeOf(Platform& platform, const std::string& folder) {
    std::string volume;
    const Path path(folder);
    if (path.is_absolute())
        GetDriveTypeAndVolumeName(platform, path, volume);
    return volume;
}

int ColumnWidth(const QFont& font, int pixelsAtSixPerCharacter) {
    return DialogUnitsToPixels(font, pixelsAtSixPerCharacter * 4 / 6, 0).width();
}

} // namespace

TwinPairRecord MakePairRecord(const std::string& name, const std::string& elder,
                              const std::string& younger) {
    TwinPairRecord record;
    record.name = name;
    record.elder.folderText = elder;
    record.youngerName = name;
    record.younger.folderText = younger;
    return record;
}

CSyncFolderDlg::CSyncFolderDlg(Platform& platform, const TwinSettings& values, DialogSeams seams,
                               QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CSyncFolderDlg>()), platform_(platform),
      values_(values), seams_(std::move(seams)), historyFolder_(Q(values.folder)) {
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    if (auto* edit = ui_->c1028->findChild<QLineEdit*>()) {
        edit->setObjectName(QStringLiteral("c1026"));
        edit->setReadOnly(true);
    }
    if (auto* edit = ui_->c1029->findChild<QLineEdit*>()) {
        edit->setObjectName(QStringLiteral("c1027"));
        edit->setReadOnly(true);
    }

    connect(ui_->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->c2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->c1001, &QCheckBox::clicked, this, &CSyncFolderDlg::OnEnableClicked);
    connect(ui_->c1002, &QCheckBox::clicked, this, &CSyncFolderDlg::OnHistoryClicked);
    connect(ui_->c1008, &QPushButton::clicked, this, &CSyncFolderDlg::OnRegister);
    connect(ui_->c1009, &QPushButton::clicked, this, &CSyncFolderDlg::OnRemove);
    connect(ui_->c1010, &QPushButton::clicked, this, &CSyncFolderDlg::OnBrowseHistory);
    connect(ui_->c1018, &QTreeWidget::itemDoubleClicked, this, &CSyncFolderDlg::OnEdit);

    ui_->c1001->setChecked(values.enabled);
    ui_->c1002->setChecked(values.historyOn);
    OnEnableClicked();
    ui_->c1025->setText(Q(values.folder));
    ui_->c1028->setValue(static_cast<int>(std::min<std::uint32_t>(values.intervalHours, 24)));
    ui_->c1029->setValue(static_cast<int>(std::min<std::uint32_t>(values.keepCount, 30)));

    QTreeWidget* list = ui_->c1018;
    list->setHeaderLabels({TableText(124), TableText(128), TableText(129)});
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->setColumnWidth(0, ColumnWidth(font(), 70));
    list->setColumnWidth(1, ColumnWidth(font(), 120));
    list->setColumnWidth(2, ColumnWidth(font(), 120));
    // Each stored pair goes in at the top: the list shows the stored order reversed.
    for (const TwinPairRecord& pair : values.pairs) {
        auto* item = new QTreeWidgetItem(
            QStringList{pair.name.empty() ? QStringLiteral("No Name") : Q(pair.name),
                        Q(pair.elder.folderText), Q(pair.younger.folderText)});
        list->insertTopLevelItem(0, item);
    }

    SwallowEnterAndEscape(this);
    SetMinimumDialogUnits(this, 300, 220);
}

CSyncFolderDlg::~CSyncFolderDlg() = default;

QTreeWidget* CSyncFolderDlg::list() const {
    return ui_->c1018;
}

TwinSettings CSyncFolderDlg::Values() const {
    TwinSettings out = values_;
    out.enabled = ui_->c1001->isChecked();
    out.historyOn = ui_->c1002->isChecked();
    out.intervalHours = static_cast<std::uint32_t>(ui_->c1028->value());
    out.keepCount = static_cast<std::uint32_t>(ui_->c1029->value());
    out.folder = ui_->c1025->text().toStdString();
    out.volumeName = VolumeOf(platform_, out.folder);
    out.pairs.clear();
    for (int row = ui_->c1018->topLevelItemCount() - 1; row >= 0; --row) {
        const QTreeWidgetItem* item = ui_->c1018->topLevelItem(row);
        TwinPairRecord pair = MakePairRecord(
            item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString());
        pair.elder.volumeName = VolumeOf(platform_, pair.elder.folderText);
        pair.younger.volumeName = VolumeOf(platform_, pair.younger.folderText);
        out.pairs.push_back(std::move(pair));
    }
    return out;
}

void CSyncFolderDlg::accept() {
    TwinSettings values = Values();
    if (acceptCheck_ && !acceptCheck_(values))
        return;
    checked_ = std::move(values);
    QDialog::accept();
}

void CSyncFolderDlg::OnEnableClicked() {
    const bool on = ui_->c1001->isChecked();
    QWidget* feature[] = {ui_->c1008, ui_->c1009, ui_->c1010, ui_->c1002,
                          ui_->c1018, ui_->c1028, ui_->c1030, ui_->c1031};
    for (QWidget* w : feature)
        w->setEnabled(on);
    OnHistoryClicked();
}

void CSyncFolderDlg::OnHistoryClicked() {
    const bool on = ui_->c1001->isChecked() && ui_->c1002->isChecked();
    QWidget* history[] = {ui_->c1025, ui_->c1029, ui_->c1032, ui_->c1033};
    for (QWidget* w : history)
        w->setEnabled(on);
}

QString CSyncFolderDlg::Refusal(const TwinPairRecord& candidate,
                                std::optional<std::size_t> replaced) const {
    return pairCheck_ ? pairCheck_(candidate, Values(), replaced) : QString();
}

bool CSyncFolderDlg::AddPairRow(const QString& name, const QString& elder, const QString& younger,
                                QString* refusal) {
    QTreeWidget* list = ui_->c1018;
    if (elder.isEmpty() || younger.isEmpty() || list->topLevelItemCount() >= kMaxPairs)
        return false;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(1) == elder && item->text(2) == younger)
            return false;
    }
    // Two pairs of one name would share one list file: "(2)" goes on until no row carries the
    // name, also a row listed before the one that made the last "(2)" necessary.
    QString candidate = name;
    for (bool clash = true; clash;) {
        clash = false;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == candidate) {
                candidate += QStringLiteral("(2)");
                clash = true;
            }
        }
    }
    const QString why =
        Refusal(MakePairRecord(candidate.toStdString(), elder.toStdString(), younger.toStdString()),
                std::nullopt);
    if (!why.isEmpty()) {
        if (refusal)
            *refusal = why;
        return false;
    }
    auto* item = new QTreeWidgetItem(QStringList{candidate, elder, younger});
    list->addTopLevelItem(item);
    list->scrollToItem(item);
    return true;
}

void CSyncFolderDlg::OnRegister() {
    CName2Dlg dialog(QStringLiteral("New Name%1")
                         .arg(ui_->c1018->topLevelItemCount() + 1, 2, 10, QLatin1Char('0')),
                     QString(), QString(), seams_, this);
    if (seams_.Run(dialog) != QDialog::Accepted)
        return;
    QString refusal;
    if (!AddPairRow(dialog.Name(), dialog.Elder(), dialog.Younger(), &refusal))
        seams_.Show(this, refusal.isEmpty() ? TableText(130) : refusal, TableText(135),
                    MessageIcon::Error);
}

void CSyncFolderDlg::OnRemove() {
    for (QTreeWidgetItem* item : ui_->c1018->selectedItems())
        delete item;
}

void CSyncFolderDlg::OnBrowseHistory() {
    const QString chosen = seams_.Choose(this, historyFolder_, TableText(103));
    if (chosen.isEmpty())
        return;
    historyFolder_ = chosen;
    ui_->c1025->setText(chosen);
}

void CSyncFolderDlg::OnEdit() {
    QTreeWidget* list = ui_->c1018;
    QTreeWidgetItem* item = nullptr;
    for (int row = 0; row < list->topLevelItemCount() && !item; ++row)
        if (list->topLevelItem(row)->isSelected())
            item = list->topLevelItem(row);
    if (!item)
        return;
    CName2Dlg dialog(item->text(0), item->text(1), item->text(2), seams_, this);
    if (seams_.Run(dialog) != QDialog::Accepted)
        return;
    const int row = list->indexOfTopLevelItem(item);
    const std::size_t stored = static_cast<std::size_t>(list->topLevelItemCount() - 1 - row);
    // The row's texts go in as they are, but not a pair the records or the engine cannot
    // take: that is said now rather than in a report of the next run.
    const QString refusal =
        Refusal(MakePairRecord(dialog.Name().toStdString(), dialog.Elder().toStdString(),
                               dialog.Younger().toStdString()),
                stored);
    if (!refusal.isEmpty()) {
        seams_.Show(this, refusal, TableText(135), MessageIcon::Error);
        return;
    }
    item->setText(0, dialog.Name());
    item->setText(1, dialog.Elder());
    item->setText(2, dialog.Younger());
}

} // namespace orv::ui
