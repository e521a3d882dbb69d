#pragma once

// The Forgets folder's settings dialog: the stored values in, the edited values out, and the
// live information about the chosen folder (its drive and its size, counted up by the size
// scan on the Forgets job). What to do with the values is the command's business.

#include "forgets/ForgetsSettings.h"
#include "platform/Platform.h"
#include "ui/common/DialogSeams.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class CForgetsFolderDlg;
}

namespace orv::ui {

class CForgetsFolderDlg : public QDialog {
    Q_OBJECT
public:
    CForgetsFolderDlg(Platform& platform, WorkerJob& scanJob, const ForgetsSettings& values,
                      QWidget* parent = nullptr);
    ~CForgetsFolderDlg() override;

    // The stored values as the controls hold them now (the run state is that of the values
    // handed in); the volume name is the one last read for the folder.
    ForgetsSettings Values() const;

    void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    // Asked by OK before the dialog closes, with the values it would return; may tidy them
    // (the folder path). False keeps the dialog open.
    void SetAcceptCheck(std::function<bool(ForgetsSettings&)> check) {
        acceptCheck_ = std::move(check);
    }
    // The values OK closed the dialog with, as the check left them.
    const ForgetsSettings& CheckedValues() const { return checked_; }

    void accept() override;

    // Refreshes the information texts; with `sliderOnly` just the allowed byte count.
    void ShowDriveInfo(bool sliderOnly);

    QTimer* sizeTimer() const { return sizeTimer_; }

private:
    void OnEnableClicked();
    void OnRetentionClicked();
    void OnUnitClicked();
    void OnBrowse();
    void OnSizeTimer();
    void SetRetentionRange(bool days, std::uint32_t count);

    std::unique_ptr<Ui::CForgetsFolderDlg> ui_;
    Platform& platform_;
    WorkerJob& scanJob_;
    ForgetsSettings values_;
    FolderChooser chooser_;
    std::function<bool(ForgetsSettings&)> acceptCheck_;
    ForgetsSettings checked_;
    QTimer* sizeTimer_ = nullptr;
    std::string volumeName_;
    std::uint64_t total_ = 0;
    std::uint64_t totalFree_ = 0;
    std::uint64_t freeForCaller_ = 0;
};

} // namespace orv::ui
