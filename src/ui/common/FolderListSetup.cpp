/*
 * Builds the shared part of the Mirror and Twin settings dialogs and maps between the list's
 * display order and its stored order. SetUpFolderListDialog inserts each stored row at the top, so
 * the list runs newest first; StoredRows and StoredIndex walk it from the bottom to undo that.
 */
#include "ui/common/FolderListSetup.h"

#include "ui/common/DialogUnits.h"
#include "ui/common/UpDownField.h"

#include <QDialog>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>

namespace orv::ui {

void SetUpFolderListDialog(QDialog& dialog, const FolderListControls& controls,
                           const FolderListContents& contents) {
    dialog.setWindowIcon(QIcon::fromTheme(QStringLiteral("orvanta")));
    QObject::connect(controls.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(controls.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    MakeUpDownField(controls.interval, QStringLiteral("intervalField"), 1026);
    MakeUpDownField(controls.keepCount, QStringLiteral("keepCountField"), 1027);
    // Clamping as unsigned before the cast keeps a huge stored number from turning negative; 48
    // hours shows as 24.
    controls.interval->setValue(
        static_cast<int>(std::min<std::uint32_t>(contents.intervalHours, 24)));
    controls.keepCount->setValue(static_cast<int>(std::min<std::uint32_t>(contents.keepCount, 30)));

    QTreeWidget* list = controls.list;
    list->setHeaderLabels(contents.headers);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    int column = 0;
    // Widths go to the columns in the order given; columns past the end of the vector keep their
    // default width.
    for (int width : contents.columnWidths)
        list->setColumnWidth(column++, ListColumnWidth(dialog.font(), width));
    // Each row is a copy, so putting "No Name" into it leaves the stored contents untouched.
    for (QStringList row : contents.storedRows) {
        if (!row.isEmpty() && row.front().isEmpty())
            row.front() = QStringLiteral("No Name");
        // Inserting at index 0 reverses the order: stored a, b, c shows as c, b, a.
        list->insertTopLevelItem(0, new QTreeWidgetItem(row));
    }
}

std::vector<QStringList> StoredRows(const QTreeWidget* list) {
    std::vector<QStringList> rows;
    for (int row = list->topLevelItemCount() - 1; row >= 0; --row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        QStringList texts;
        for (int column = 0; column < list->columnCount(); ++column)
            texts << item->text(column);
        rows.push_back(texts);
    }
    return rows;
}

std::size_t StoredIndex(const QTreeWidget* list, QTreeWidgetItem* row) {
    const int index = list->indexOfTopLevelItem(row);
    // With three rows, the top row (list index 0) is stored index 2.
    return static_cast<std::size_t>(list->topLevelItemCount() - 1 - index);
}

QTreeWidgetItem* FirstSelectedRow(const QTreeWidget* list) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected())
            return list->topLevelItem(row);
    return nullptr;
}

void RemoveSelectedRows(QTreeWidget* list) {
    // selectedItems returns a list taken before the loop, and deleting an item takes it out of the
    // tree.
    for (QTreeWidgetItem* item : list->selectedItems())
        delete item;
}

} // namespace orv::ui
