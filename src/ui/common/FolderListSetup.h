#pragma once

// What the Mirror and Twin settings dialogs have alike: a list of registered folders that
// shows the stored entries last-stored first (each stored entry went in at the top) and gives
// them back in stored order, an interval and a count of generations in up-downs, OK and
// Cancel.

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

class QDialog;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::ui {

struct FolderListControls {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QSpinBox* interval = nullptr;  // hours; its number field is control 1026
    QSpinBox* keepCount = nullptr; // generations; its number field is control 1027
    QTreeWidget* list = nullptr;
};

struct FolderListContents {
    std::uint32_t intervalHours = 0; // shown as at most 24
    std::uint32_t keepCount = 0;     // shown as at most 30
    QStringList headers;
    // Column widths in pixels of a 6-pixel average character (ListColumnWidth).
    std::vector<int> columnWidths;
    // In stored order; an empty name (the first text) shows as "No Name".
    std::vector<QStringList> storedRows;
};

// The dialog's icon, OK and Cancel, the up-downs and their number fields, the list's fixed
// headers and its rows.
void SetUpFolderListDialog(QDialog& dialog, const FolderListControls& controls,
                           const FolderListContents& contents);

// The rows' texts in stored order.
std::vector<QStringList> StoredRows(const QTreeWidget* list);
// The stored-order index of a row of the list.
std::size_t StoredIndex(const QTreeWidget* list, QTreeWidgetItem* row);
// The first selected row in list order (a double-click's own row may be another), or null.
QTreeWidgetItem* FirstSelectedRow(const QTreeWidget* list);
void RemoveSelectedRows(QTreeWidget* list);

} // namespace orv::ui
