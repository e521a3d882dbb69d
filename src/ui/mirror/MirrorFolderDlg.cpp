#include "ui/mirror/MirrorFolderDlg.h"

#include "desktop/StandardFolders.h"
#include "filesvc/DriveInfo.h"
#include "filesvc/PathUtil.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/MessagePresenter.h"
#include "ui/mirror/Name1Dlg.h"
#include "ui_MirrorFolderDlg.h"

#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>

namespace orv::ui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// List-view column widths are given in pixels of the original's 8-point dialog font, whose
// average character is 6 pixels wide: they grow with the desktop's font as the dialog does.
int ColumnWidth(const QFont& font, int pixelsAtSixPerCharacter) {
    return DialogUnitsToPixels(font, pixelsAtSixPerCharacter * 4 / 6, 0).width();
}

} // namespace

CMirrorFolderDlg::CMirrorFolderDlg(Platform& platform, const MirrorSettings& values,
                                   DialogSeams seams, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CMirrorFolderDlg>()), platform_(platform),
      values_(values), seams_(std::move(seams)) {
    ui_->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    // The up-downs' number fields are the buddy edits of the control table: digits only, set
    // by the arrows and keys alone.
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
    connect(ui_->c1001, &QCheckBox::clicked, this, &CMirrorFolderDlg::OnEnableClicked);
    connect(ui_->c1002, &QCheckBox::clicked, this, &CMirrorFolderDlg::OnShadowClicked);
    connect(ui_->c1008, &QPushButton::clicked, this, &CMirrorFolderDlg::OnBrowseFolder);
    connect(ui_->c1009, &QPushButton::clicked, this, &CMirrorFolderDlg::OnAddSource);
    connect(ui_->c1010, &QPushButton::clicked, this, &CMirrorFolderDlg::OnRemoveSources);
    connect(ui_->c1048, &QPushButton::clicked, this, &CMirrorFolderDlg::OnStandard);
    connect(ui_->c1025, &QLineEdit::editingFinished, this, &CMirrorFolderDlg::ShowDriveInfo);
    connect(ui_->c1018, &QTreeWidget::itemDoubleClicked, this, &CMirrorFolderDlg::OnRename);

    ui_->c1001->setChecked(values.enabled);
    ui_->c1002->setChecked(values.shadowOn);
    OnEnableClicked();
    ui_->c1025->setText(Q(values.folder));
    ui_->c1028->setValue(static_cast<int>(std::min<std::uint32_t>(values.intervalHours, 24)));
    ui_->c1029->setValue(static_cast<int>(std::min<std::uint32_t>(values.keepCount, 30)));

    QTreeWidget* list = ui_->c1018;
    list->setHeaderLabels({TableText(124), TableText(104)});
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->setColumnWidth(0, ColumnWidth(font(), 100));
    list->setColumnWidth(1, ColumnWidth(font(), 210));
    // Each stored entry goes in at the top: the list shows the stored order reversed, and the
    // reversal back on the way out restores it.
    for (const MirrorSource& source : values.sources) {
        auto* item = new QTreeWidgetItem(QStringList{
            source.name.empty() ? QStringLiteral("No Name") : Q(source.name), Q(source.path)});
        list->insertTopLevelItem(0, item);
    }

    SetMinimumDialogUnits(this, 300, 250);
    ShowDriveInfo();
}

CMirrorFolderDlg::~CMirrorFolderDlg() = default;

QTreeWidget* CMirrorFolderDlg::list() const {
    return ui_->c1018;
}

MirrorSettings CMirrorFolderDlg::Values() const {
    MirrorSettings out = values_;
    out.enabled = ui_->c1001->isChecked();
    out.shadowOn = ui_->c1002->isChecked();
    out.intervalHours = static_cast<std::uint32_t>(ui_->c1028->value());
    out.keepCount = static_cast<std::uint32_t>(ui_->c1029->value());
    out.folder = ui_->c1025->text().toStdString();
    out.volumeName = volumeName_;
    out.sources.clear();
    for (int row = ui_->c1018->topLevelItemCount() - 1; row >= 0; --row) {
        const QTreeWidgetItem* item = ui_->c1018->topLevelItem(row);
        out.sources.push_back({item->text(0).toStdString(), item->text(1).toStdString()});
    }
    return out;
}

void CMirrorFolderDlg::accept() {
    MirrorSettings values = Values();
    if (acceptCheck_ && !acceptCheck_(values))
        return;
    checked_ = std::move(values);
    QDialog::accept();
}

void CMirrorFolderDlg::OnEnableClicked() {
    const bool on = ui_->c1001->isChecked();
    QWidget* feature[] = {ui_->c1008, ui_->c1009, ui_->c1010, ui_->c1002, ui_->c1025,
                          ui_->c1011, ui_->c1012, ui_->c1015, ui_->c1016, ui_->c1018,
                          ui_->c1028, ui_->c1031, ui_->c1032, ui_->c1033, ui_->c1034,
                          ui_->c1038, ui_->c1039, ui_->c1040, ui_->c1041};
    for (QWidget* w : feature)
        w->setEnabled(on);
    OnShadowClicked();
}

void CMirrorFolderDlg::OnShadowClicked() {
    const bool on = ui_->c1001->isChecked() && ui_->c1002->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui_->c1029), static_cast<QWidget*>(ui_->c1036),
                       static_cast<QWidget*>(ui_->c1037)})
        w->setEnabled(on);
}

void CMirrorFolderDlg::OnBrowseFolder() {
    const QString chosen = seams_.Choose(this, ui_->c1025->text(), TableText(103));
    if (chosen.isEmpty())
        return;
    ui_->c1025->setText(chosen);
    ShowDriveInfo();
}

void CMirrorFolderDlg::ShowDriveInfo() {
    const Path folder(ui_->c1025->text().toStdString());
    volumeName_.clear();
    int type = 0;
    std::uint64_t total = 0;
    std::uint64_t freeForCaller = 0;
    bool spaceKnown = false;
    if (folder.is_absolute()) {
        type = GetDriveTypeAndVolumeName(platform_, folder, volumeName_);
        spaceKnown = GetDiskSpace(platform_, folder, &total, nullptr, &freeForCaller);
    }
    // No figures where none could be read, rather than a size of nothing.
    ui_->c1011->setText(spaceKnown ? Q(FormatSize(total)) : QString());
    ui_->c1012->setText(spaceKnown ? Q(FormatSize(freeForCaller)) : QString());
    ui_->c1015->setText(Q(volumeName_));
    const std::string_view typeText = DriveTypeText(type);
    ui_->c1016->setText(
        QString::fromUtf8(typeText.data(), static_cast<qsizetype>(typeText.size())));
}

QString CMirrorFolderDlg::Refusal(const MirrorSource& candidate,
                                  std::optional<std::size_t> replaced,
                                  const std::vector<int>& leavingRows) const {
    if (!sourceCheck_)
        return {};
    MirrorSettings current = Values();
    // Rows that leave the list if the candidate goes in (children it replaces), from the
    // last; stored order is list order reversed.
    for (auto it = leavingRows.rbegin(); it != leavingRows.rend(); ++it) {
        const auto stored = current.sources.size() - 1 - static_cast<std::size_t>(*it);
        current.sources.erase(current.sources.begin() + static_cast<std::ptrdiff_t>(stored));
    }
    return sourceCheck_(candidate, current, replaced);
}

bool CMirrorFolderDlg::AddSourceEntry(const QString& name, const QString& path) {
    QTreeWidget* list = ui_->c1018;
    if (path.isEmpty() || list->topLevelItemCount() >= kMaxSources)
        return false;
    const std::string candidate = path.toStdString();
    std::vector<int> children;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const std::string listed = list->topLevelItem(row)->text(1).toStdString();
        if (GetRootLength(candidate, listed) != 0) {
            seams_.Show(this, TableText(131), TableText(135), MessageIcon::Error);
            return false;
        }
        if (GetRootLength(listed, candidate) != 0)
            children.push_back(row);
    }
    if (!children.empty() && !seams_.Ask(this, TableText(132), TableText(136)))
        return false;
    // The other checks see the list as it will be: without the children replaced.
    const QString refusal = Refusal({name.toStdString(), candidate}, std::nullopt, children);
    if (!refusal.isEmpty()) {
        seams_.Show(this, refusal, TableText(135), MessageIcon::Error);
        return false;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        delete list->takeTopLevelItem(*it);
    auto* item = new QTreeWidgetItem(QStringList{name, path});
    list->addTopLevelItem(item);
    list->scrollToItem(item);
    return true;
}

void CMirrorFolderDlg::OnAddSource() {
    if (ui_->c1018->topLevelItemCount() >= kMaxSources) {
        seams_.Show(this, TableText(127), TableText(135), MessageIcon::Error);
        return;
    }
    const QString chosen = seams_.Choose(this, QString(), TableText(103));
    if (!chosen.isEmpty())
        AddSourceEntry(QString::fromStdString(GetPathLeaf(chosen.toStdString())), chosen);
}

void CMirrorFolderDlg::OnRemoveSources() {
    for (QTreeWidgetItem* item : ui_->c1018->selectedItems())
        delete item;
}

void CMirrorFolderDlg::OnStandard() {
    for (const MirrorSource& folder : StandardMirrorSources(platform_))
        AddSourceEntry(Q(folder.name), Q(folder.path));
}

void CMirrorFolderDlg::OnRename() {
    QTreeWidget* list = ui_->c1018;
    // The first selected item in list order, as the double-click's own item may not be.
    QTreeWidgetItem* item = nullptr;
    for (int row = 0; row < list->topLevelItemCount() && !item; ++row)
        if (list->topLevelItem(row)->isSelected())
            item = list->topLevelItem(row);
    if (!item)
        return;
    CName1Dlg dialog(item->text(0), item->text(1), this);
    if (seams_.Run(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.Name();
    const int row = list->indexOfTopLevelItem(item);
    const std::size_t stored = static_cast<std::size_t>(list->topLevelItemCount() - 1 - row);
    const QString refusal = Refusal({name.toStdString(), item->text(1).toStdString()}, stored);
    if (!refusal.isEmpty()) {
        seams_.Show(this, refusal, TableText(135), MessageIcon::Error);
        return;
    }
    item->setText(0, name);
}

} // namespace orv::ui
