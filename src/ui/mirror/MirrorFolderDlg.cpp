/*
 * Edits one MirrorSettings value in a dialog. The constructor fills the controls from the values
 * handed in, the handlers change the controls, and Values reads everything back, starting from the
 * handed-in copy so members without a control pass through. Source rows go in through
 * AddSourceEntry, which applies the same-folder, parent and child rules itself and then asks the
 * optional source check with the list as it would be; renames ask the same check. OK runs the
 * optional accept check on a copy that it may alter, and keeps the result for CheckedValues, while
 * the drive display sets the volume name that Values returns.
 */
#include "ui/mirror/MirrorFolderDlg.h"

#include "desktop/StandardFolders.h"
#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FolderListSetup.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/QtText.h"
#include "ui/mirror/Name1Dlg.h"
#include "ui_MirrorFolderDlg.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace orv::ui {

CMirrorFolderDlg::CMirrorFolderDlg(Platform& platform, const MirrorSettings& values,
                                   DialogSeams seams, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CMirrorFolderDlg>()), platform_(platform),
      values_(values), seams_(std::move(seams)) {
    ui_->setupUi(this);
    // Rows are built in stored order, name then path, matching the two headers below; Values reads
    // them back in that order through StoredRows.
    std::vector<QStringList> rows;
    for (const MirrorSource& source : values.sources)
        rows.push_back({FromUtf8(source.name), FromUtf8(source.path)});
    SetUpFolderListDialog(*this,
                          {ui_->okButton, ui_->cancelButton, ui_->intervalUpDown,
                           ui_->keepCountUpDown, ui_->sourceList},
                          {values.intervalHours,
                           values.keepCount,
                           {TableText(kTextName), TableText(kTextSourceFolder)},
                           {100, 210},
                           rows});

    connect(ui_->useMirrorCheck, &QCheckBox::clicked, this, &CMirrorFolderDlg::OnEnableClicked);
    connect(ui_->useShadowsCheck, &QCheckBox::clicked, this, &CMirrorFolderDlg::OnShadowClicked);
    connect(ui_->browseButton, &QPushButton::clicked, this, &CMirrorFolderDlg::OnBrowseFolder);
    connect(ui_->addSourceButton, &QPushButton::clicked, this, &CMirrorFolderDlg::OnAddSource);
    connect(ui_->removeSourcesButton, &QPushButton::clicked, this,
            [this] { RemoveSelectedRows(ui_->sourceList); });
    connect(ui_->standardSourcesButton, &QPushButton::clicked, this, &CMirrorFolderDlg::OnStandard);
    connect(ui_->mirrorFolderEdit, &QLineEdit::editingFinished, this,
            &CMirrorFolderDlg::ShowDriveInfo);
    connect(ui_->sourceList, &QTreeWidget::itemDoubleClicked, this, &CMirrorFolderDlg::OnRename);

    // setChecked emits no clicked signal, so OnEnableClicked is called by hand to set the enabled
    // states for the stored checks.
    ui_->useMirrorCheck->setChecked(values.enabled);
    ui_->useShadowsCheck->setChecked(values.shadowOn);
    OnEnableClicked();
    ui_->mirrorFolderEdit->setText(FromUtf8(values.folder));

    SetMinimumDialogUnits(this, 300, 250);
    // Run once here so volumeName_ matches the stored folder even if the folder text is never
    // touched; otherwise Values would return an empty volume name.
    ShowDriveInfo();
}

CMirrorFolderDlg::~CMirrorFolderDlg() = default;

QTreeWidget* CMirrorFolderDlg::list() const {
    return ui_->sourceList;
}

MirrorSettings CMirrorFolderDlg::Values() const {
    // Starting from values_ keeps every member without a control as it was handed in.
    MirrorSettings out = values_;
    out.enabled = ui_->useMirrorCheck->isChecked();
    out.shadowOn = ui_->useShadowsCheck->isChecked();
    out.intervalHours = static_cast<std::uint32_t>(ui_->intervalUpDown->value());
    out.keepCount = static_cast<std::uint32_t>(ui_->keepCountUpDown->value());
    out.folder = ui_->mirrorFolderEdit->text().toStdString();
    // The name read by the last ShowDriveInfo, which runs at construction, on editingFinished and
    // after browsing.
    out.volumeName = volumeName_;
    // The list rows replace the handed-in sources entirely.
    out.sources.clear();
    for (const QStringList& row : StoredRows(ui_->sourceList))
        out.sources.push_back({row[0].toStdString(), row[1].toStdString()});
    return out;
}

void CMirrorFolderDlg::accept() {
    // The check gets this copy and may change it; false leaves the dialog open and checked_ as it
    // was.
    MirrorSettings values = Values();
    if (acceptCheck_ && !acceptCheck_(values))
        return;
    checked_ = std::move(values);
    QDialog::accept();
}

void CMirrorFolderDlg::OnEnableClicked() {
    const bool on = ui_->useMirrorCheck->isChecked();
    // Every feature control follows the enable box; the keep-count controls are left to
    // OnShadowClicked, called last because they depend on both boxes.
    QWidget* feature[] = {ui_->browseButton,    ui_->addSourceButton,  ui_->removeSourcesButton,
                          ui_->useShadowsCheck, ui_->mirrorFolderEdit, ui_->capacityText,
                          ui_->freeSpaceText,   ui_->volumeNameText,   ui_->driveTypeText,
                          ui_->sourceList,      ui_->intervalUpDown,   ui_->mirrorFolderLabel,
                          ui_->sourcesLabel,    ui_->intervalLabel,    ui_->hoursLabel,
                          ui_->volumeNameLabel, ui_->driveTypeLabel,   ui_->capacityLabel,
                          ui_->freeSpaceLabel};
    for (QWidget* w : feature)
        w->setEnabled(on);
    OnShadowClicked();
}

void CMirrorFolderDlg::OnShadowClicked() {
    const bool on = ui_->useMirrorCheck->isChecked() && ui_->useShadowsCheck->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->keepCountUpDown), static_cast<QWidget*>(ui_->keepCountLabel),
          static_cast<QWidget*>(ui_->timesLabel)})
        w->setEnabled(on);
}

void CMirrorFolderDlg::OnBrowseFolder() {
    const QString chosen =
        seams_.Choose(this, ui_->mirrorFolderEdit->text(), TableText(kTextChooseFolder));
    // An empty choice means the chooser was cancelled, so the folder text stays.
    if (chosen.isEmpty())
        return;
    ui_->mirrorFolderEdit->setText(chosen);
    // setText does not emit editingFinished, so the drive display is refreshed here.
    ShowDriveInfo();
}

void CMirrorFolderDlg::ShowDriveInfo() {
    const Path folder(ui_->mirrorFolderEdit->text().toStdString());
    // Cleared first so a name read for the previous folder never outlives a folder that gives
    // none.
    volumeName_.clear();
    int type = 0;
    std::uint64_t total = 0;
    std::uint64_t freeForCaller = 0;
    bool spaceKnown = false;
    // A relative or empty text reads no drive: type stays 0 and both space fields stay blank.
    if (folder.is_absolute()) {
        type = GetDriveTypeAndVolumeName(platform_, folder, volumeName_);
        spaceKnown = GetDiskSpace(platform_, folder, &total, nullptr, &freeForCaller);
    }
    // No figures where none could be read, rather than a size of nothing.
    ui_->capacityText->setText(spaceKnown ? FromUtf8(FormatSize(total)) : QString());
    ui_->freeSpaceText->setText(spaceKnown ? FromUtf8(FormatSize(freeForCaller)) : QString());
    ui_->volumeNameText->setText(FromUtf8(volumeName_));
    ui_->driveTypeText->setText(TranslateTableText(DriveTypeText(type)));
}

QString CMirrorFolderDlg::Refusal(const MirrorSource& candidate,
                                  std::optional<std::size_t> replaced,
                                  const std::vector<int>& leavingRows) const {
    // Without a source check every candidate is accepted.
    if (!sourceCheck_)
        return {};
    MirrorSettings current = Values();
    // Rows that leave the list if the candidate goes in (children it replaces), from the
    // last; stored order is list order reversed.
    for (auto it = leavingRows.rbegin(); it != leavingRows.rend(); ++it) {
        // Sizes shrink as entries go, so the formula tracks them. With 5 sources and list rows
        // {1,3}: row 3 erases stored 5-1-3 = 1, then row 1 erases stored 4-1-1 = 2, which was
        // stored 3 before the first erase, the right entry. This needs the rows in rising order.
        const auto stored = current.sources.size() - 1 - static_cast<std::size_t>(*it);
        current.sources.erase(current.sources.begin() + static_cast<std::ptrdiff_t>(stored));
    }
    return sourceCheck_(candidate, current, replaced);
}

bool CMirrorFolderDlg::AddSourceEntry(const QString& name, const QString& path) {
    QTreeWidget* list = ui_->sourceList;
    // Refused without a message: OnAddSource reports the full list itself, and OnStandard stops
    // adding quietly once it fills.
    if (path.isEmpty() || list->topLevelItemCount() >= kMaxSources)
        return false;
    const std::string candidate = path.toStdString();
    std::vector<int> children;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const std::string listed = list->topLevelItem(row)->text(1).toStdString();
        // Nonzero both ways means the two texts name the same folder; that pair would also pass
        // each one-way test below, so it is tested first.
        if (GetRootLength(candidate, listed) != 0 && GetRootLength(listed, candidate) != 0) {
            // The folder itself: saying that its parent is registered would send the user
            // looking for a folder that is not there.
            seams_.Show(this,
                        QCoreApplication::translate("Registration",
                                                    "「%1」はすでに「%2」として登録されています。")
                            .arg(path, list->topLevelItem(row)->text(0)),
                        TableText(kTextError), MessageIcon::Error);
            return false;
        }
        // A listed folder holds the candidate.
        if (GetRootLength(candidate, listed) != 0) {
            seams_.Show(this, TableText(kTextParentRegistered), TableText(kTextError),
                        MessageIcon::Error);
            return false;
        }
        // The listed row lies inside the candidate and would be replaced by it; rows are gathered
        // in rising order.
        if (GetRootLength(listed, candidate) != 0)
            children.push_back(row);
    }
    // Asked only after the whole list is scanned, so a parent found at any row refuses before
    // replacing children is offered.
    if (!children.empty() &&
        !seams_.Ask(this, TableText(kTextReplaceChildFolders), TableText(kTextQuestion)))
        return false;
    // The other checks see the list as it will be: without the children replaced.
    const QString refusal = Refusal({name.toStdString(), candidate}, std::nullopt, children);
    if (!refusal.isEmpty()) {
        seams_.Show(this, refusal, TableText(kTextError), MessageIcon::Error);
        return false;
    }
    // Taken from the highest row down so the lower row numbers stay valid; takeTopLevelItem hands
    // the item over, hence the delete.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        delete list->takeTopLevelItem(*it);
    auto* item = new QTreeWidgetItem(QStringList{name, path});
    list->addTopLevelItem(item);
    list->scrollToItem(item);
    return true;
}

void CMirrorFolderDlg::OnAddSource() {
    // Checked before the chooser opens, so no folder is picked that could not go in.
    if (ui_->sourceList->topLevelItemCount() >= kMaxSources) {
        seams_.Show(this, TableText(kTextListFull), TableText(kTextError), MessageIcon::Error);
        return;
    }
    const QString chosen = seams_.Choose(this, QString(), TableText(kTextChooseFolder));
    if (!chosen.isEmpty())
        AddSourceEntry(FromUtf8(GetPathLeaf(chosen.toStdString())), chosen);
}

void CMirrorFolderDlg::OnStandard() {
    // Each standard folder goes through the same rules; a refused one shows its message and the
    // rest are still tried.
    for (const MirrorSource& folder : StandardMirrorSources(platform_))
        AddSourceEntry(FromUtf8(folder.name), FromUtf8(folder.path));
}

void CMirrorFolderDlg::OnRename() {
    // Only the first selected row is renamed; its path stays as it is.
    QTreeWidgetItem* item = FirstSelectedRow(ui_->sourceList);
    if (!item)
        return;
    CName1Dlg dialog(item->text(0), item->text(1), this);
    if (seams_.Run(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.Name();
    // The row's stored-order index goes in as the replaced entry, with no rows leaving.
    const QString refusal = Refusal({name.toStdString(), item->text(1).toStdString()},
                                    StoredIndex(ui_->sourceList, item));
    if (!refusal.isEmpty()) {
        seams_.Show(this, refusal, TableText(kTextError), MessageIcon::Error);
        return;
    }
    item->setText(0, name);
}

} // namespace orv::ui
