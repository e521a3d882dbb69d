/*
 * Edits the Twin feature's settings: the on/off and history switches, the interval, the keep
 * count, the history folder and the list of pairs shown as name, elder and younger rows. Rows are
 * added through the registration dialog (AddPairRow) and changed by double-click (OnEdit), and
 * both ask the optional pair check before a row goes in. Values rebuilds a TwinSettings from the
 * widgets, looking up each folder's volume name again. accept passes that result through the
 * optional accept check before keeping it as the checked result.
 */
#include "ui/twins/SyncFolderDlg.h"

#include "filesvc/DriveInfo.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/EnterEscapeFilter.h"
#include "ui/common/FolderListSetup.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/QtText.h"
#include "ui/twins/Name2Dlg.h"
#include "ui_SyncFolderDlg.h"

namespace orv::ui {

namespace {

// The volume name of a folder's drive; empty when it cannot be read.
std::string VolumeOf(Platform& platform, const std::string& folder) {
    // A relative or empty folder is not looked up and yields an empty volume name.
    std::string volume;
    const Path path(folder);
    if (path.is_absolute())
        GetDriveTypeAndVolumeName(platform, path, volume);
    return volume;
}

} // namespace

TwinPairRecord MakePairRecord(const std::string& name, const std::string& elder,
                              const std::string& younger) {
    TwinPairRecord record;
    record.name = name;
    record.elder.folderText = elder;
    // The younger side's name is the pair's name too.
    record.youngerName = name;
    record.younger.folderText = younger;
    return record;
}

CSyncFolderDlg::CSyncFolderDlg(Platform& platform, const TwinSettings& values, DialogSeams seams,
                               QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CSyncFolderDlg>()), platform_(platform),
      values_(values), seams_(std::move(seams)), historyFolder_(FromUtf8(values.folder)) {
    ui_->setupUi(this);
    std::vector<QStringList> rows;
    for (const TwinPairRecord& pair : values.pairs)
        rows.push_back({FromUtf8(pair.name), FromUtf8(pair.elder.folderText),
                        FromUtf8(pair.younger.folderText)});
    // Column widths 70, 120 and 120 go with the name, elder and younger headers; rows follow the
    // order of values.pairs.
    SetUpFolderListDialog(
        *this,
        {ui_->okButton, ui_->cancelButton, ui_->intervalUpDown, ui_->keepCountUpDown,
         ui_->pairList},
        {values.intervalHours,
         values.keepCount,
         {TableText(kTextName), TableText(kTextElderFolder), TableText(kTextYoungerFolder)},
         {70, 120, 120},
         rows});

    connect(ui_->useTwinsCheck, &QCheckBox::clicked, this, &CSyncFolderDlg::OnEnableClicked);
    connect(ui_->useHistoryCheck, &QCheckBox::clicked, this, &CSyncFolderDlg::OnHistoryClicked);
    connect(ui_->registerButton, &QPushButton::clicked, this, &CSyncFolderDlg::OnRegister);
    connect(ui_->removePairsButton, &QPushButton::clicked, this,
            [this] { RemoveSelectedRows(ui_->pairList); });
    connect(ui_->browseButton, &QPushButton::clicked, this, &CSyncFolderDlg::OnBrowseHistory);
    connect(ui_->pairList, &QTreeWidget::itemDoubleClicked, this, &CSyncFolderDlg::OnEdit);

    ui_->useTwinsCheck->setChecked(values.enabled);
    ui_->useHistoryCheck->setChecked(values.historyOn);
    // Called by hand because setChecked emits no clicked signal; this sets the widgets' enabled
    // states for the loaded values.
    OnEnableClicked();
    ui_->historyFolderEdit->setText(FromUtf8(values.folder));

    SwallowEnterAndEscape(this);
    SetMinimumDialogUnits(this, 300, 220);
}

CSyncFolderDlg::~CSyncFolderDlg() = default;

QTreeWidget* CSyncFolderDlg::list() const {
    return ui_->pairList;
}

TwinSettings CSyncFolderDlg::Values() const {
    // Starts from the loaded settings, so every member not set below carries over unchanged.
    TwinSettings out = values_;
    out.enabled = ui_->useTwinsCheck->isChecked();
    out.historyOn = ui_->useHistoryCheck->isChecked();
    out.intervalHours = static_cast<std::uint32_t>(ui_->intervalUpDown->value());
    out.keepCount = static_cast<std::uint32_t>(ui_->keepCountUpDown->value());
    out.folder = ui_->historyFolderEdit->text().toStdString();
    // Volume names are looked up again on each call, for the history folder and for both folders
    // of every pair.
    out.volumeName = VolumeOf(platform_, out.folder);
    out.pairs.clear();
    // Pairs are rebuilt from the list's rows, where row[0], row[1] and row[2] are the name, elder
    // and younger.
    for (const QStringList& row : StoredRows(ui_->pairList)) {
        TwinPairRecord pair =
            MakePairRecord(row[0].toStdString(), row[1].toStdString(), row[2].toStdString());
        pair.elder.volumeName = VolumeOf(platform_, pair.elder.folderText);
        pair.younger.volumeName = VolumeOf(platform_, pair.younger.folderText);
        out.pairs.push_back(std::move(pair));
    }
    return out;
}

void CSyncFolderDlg::accept() {
    TwinSettings values = Values();
    // A failed accept check keeps the dialog open and leaves checked_ as it was.
    if (acceptCheck_ && !acceptCheck_(values))
        return;
    checked_ = std::move(values);
    QDialog::accept();
}

void CSyncFolderDlg::OnEnableClicked() {
    const bool on = ui_->useTwinsCheck->isChecked();
    QWidget* feature[] = {ui_->registerButton,  ui_->removePairsButton, ui_->browseButton,
                          ui_->useHistoryCheck, ui_->pairList,          ui_->intervalUpDown,
                          ui_->intervalLabel,   ui_->hoursLabel};
    for (QWidget* w : feature)
        w->setEnabled(on);
    // The history widgets depend on both boxes, so their state is worked out again.
    OnHistoryClicked();
}

void CSyncFolderDlg::OnHistoryClicked() {
    // For example, with Twins off and history on, the history widgets stay disabled.
    const bool on = ui_->useTwinsCheck->isChecked() && ui_->useHistoryCheck->isChecked();
    QWidget* history[] = {ui_->historyFolderEdit, ui_->keepCountUpDown, ui_->keepCountLabel,
                          ui_->timesLabel};
    for (QWidget* w : history)
        w->setEnabled(on);
}

QString CSyncFolderDlg::Refusal(const TwinPairRecord& candidate,
                                std::optional<std::size_t> replaced) const {
    // Without a pair check nothing is refused. The check sees the candidate against the current
    // widget values, and replaced names the row being edited (nullopt for a new row).
    return pairCheck_ ? pairCheck_(candidate, Values(), replaced) : QString();
}

bool CSyncFolderDlg::AddPairRow(const QString& name, const QString& elder, const QString& younger,
                                QString* refusal) {
    QTreeWidget* list = ui_->pairList;
    // These refusals carry no text, so OnRegister then shows its general duplicate-or-unset
    // message.
    if (elder.isEmpty() || younger.isEmpty() || list->topLevelItemCount() >= kMaxPairs)
        return false;
    // The same elder and younger folders already listed count as a duplicate, whatever the names.
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(1) == elder && item->text(2) == younger)
            return false;
    }
    // Two pairs of one name would share one list file: "(2)" goes on until no row carries the
    // name, also a row listed before the one that made the last "(2)" necessary.
    QString candidate = name;
    // For example, name A over rows A and A(2), in that order: one pass makes A(2) and then
    // A(2)(2), and the next pass finds no clash.
    for (bool clash = true; clash;) {
        clash = false;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == candidate) {
                candidate += QStringLiteral("(2)");
                clash = true;
            }
        }
    }
    // The check sees the name after renaming, so it judges what would be stored.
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
    // The default name comes from the row count, as two digits with zero padding: with 3 rows it
    // is New Name04.
    CName2Dlg dialog(QStringLiteral("New Name%1")
                         .arg(ui_->pairList->topLevelItemCount() + 1, 2, 10, QLatin1Char('0')),
                     QString(), QString(), seams_, this);
    // Cancelling the registration adds nothing and shows nothing.
    if (seams_.Run(dialog) != QDialog::Accepted)
        return;
    QString refusal;
    if (!AddPairRow(dialog.Name(), dialog.Elder(), dialog.Younger(), &refusal))
        seams_.Show(this, refusal.isEmpty() ? TableText(kTextFolderDuplicateOrUnset) : refusal,
                    TableText(kTextError), MessageIcon::Error);
}

void CSyncFolderDlg::OnBrowseHistory() {
    // The picker starts from the last folder given or chosen, not from text typed into the field.
    const QString chosen = seams_.Choose(this, historyFolder_, TableText(kTextChooseFolder));
    if (chosen.isEmpty())
        return;
    historyFolder_ = chosen;
    ui_->historyFolderEdit->setText(chosen);
}

void CSyncFolderDlg::OnEdit() {
    // Acts on the first selected row; with none selected, nothing happens.
    QTreeWidgetItem* item = FirstSelectedRow(ui_->pairList);
    if (!item)
        return;
    CName2Dlg dialog(item->text(0), item->text(1), item->text(2), seams_, this);
    if (seams_.Run(dialog) != QDialog::Accepted)
        return;
    // The row's texts go in as they are, but not a pair the records or the engine cannot
    // take: that is said now rather than in a report of the next run.
    const QString refusal =
        Refusal(MakePairRecord(dialog.Name().toStdString(), dialog.Elder().toStdString(),
                               dialog.Younger().toStdString()),
                StoredIndex(ui_->pairList, item));
    if (!refusal.isEmpty()) {
        seams_.Show(this, refusal, TableText(kTextError), MessageIcon::Error);
        return;
    }
    // The row changes only now, so a refused edit leaves it as it was.
    item->setText(0, dialog.Name());
    item->setText(1, dialog.Elder());
    item->setText(2, dialog.Younger());
}

} // namespace orv::ui
