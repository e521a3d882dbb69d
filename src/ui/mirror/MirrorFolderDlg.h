#pragma once

// The Mirror folder's settings dialog: the stored values in, the edited values out. The source
// list shows the stored sources in reverse order and gives them back in stored order; its
// parent and child rules, the rename dialog and the standard folders live here. What to do
// with the values (making the folder, saving) is the command's business.

#include "mirror/MirrorSettings.h"
#include "platform/Platform.h"
#include "ui/common/DialogSeams.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;

namespace Ui {
class CMirrorFolderDlg;
}

namespace orv::ui {

class CMirrorFolderDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxSources = 100;

    CMirrorFolderDlg(Platform& platform, const MirrorSettings& values, DialogSeams seams = {},
                     QWidget* parent = nullptr);
    ~CMirrorFolderDlg() override;

    // The stored values as the controls hold them now: the sources in stored order, the volume
    // name the last drive display read. The rest as handed in.
    MirrorSettings Values() const;

    // Why a source cannot go into the list as `candidate`, or empty when it can. `current`
    // holds the dialog's values with the list as it is; `replaced` is the stored-order index
    // of the entry the candidate replaces (a rename), nothing for an addition.
    using SourceCheck =
        std::function<QString(const MirrorSource& candidate, const MirrorSettings& current,
                              std::optional<std::size_t> replaced)>;
    void SetSourceCheck(SourceCheck check) { sourceCheck_ = std::move(check); }

    // Asked by OK before the dialog closes, with the values it would return; may tidy them.
    // False keeps the dialog open.
    void SetAcceptCheck(std::function<bool(MirrorSettings&)> check) {
        acceptCheck_ = std::move(check);
    }
    // The values OK closed the dialog with, as the check left them.
    const MirrorSettings& CheckedValues() const { return checked_; }

    void accept() override;

    // Adds a source at the end of the list, by the parent and child rules: true when added.
    bool AddSourceEntry(const QString& name, const QString& path);
    // Reads the drive of the folder text and shows it.
    void ShowDriveInfo();

    QTreeWidget* list() const;

private:
    void OnEnableClicked();
    void OnShadowClicked();
    void OnBrowseFolder();
    void OnAddSource();
    void OnStandard();
    void OnRename();
    QString Refusal(const MirrorSource& candidate, std::optional<std::size_t> replaced,
                    const std::vector<int>& leavingRows = {}) const;

    std::unique_ptr<Ui::CMirrorFolderDlg> ui_;
    Platform& platform_;
    MirrorSettings values_;
    DialogSeams seams_;
    SourceCheck sourceCheck_;
    std::function<bool(MirrorSettings&)> acceptCheck_;
    MirrorSettings checked_;
    std::string volumeName_;
};

} // namespace orv::ui
