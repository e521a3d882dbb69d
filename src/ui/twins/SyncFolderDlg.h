#pragma once

// The Twin folders' settings dialog: the stored values in, the edited values out. The pair
// list shows the stored pairs in reverse order and gives them back in stored order, each side
// with the volume name of its drive as read when the values are taken. Enter and Esc neither
// confirm nor cancel it.

#include "platform/Platform.h"
#include "twins/TwinSettings.h"
#include "ui/common/DialogSeams.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTreeWidget;

namespace Ui {
class CSyncFolderDlg;
}

namespace orv::ui {

class CSyncFolderDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPairs = 100;

    CSyncFolderDlg(Platform& platform, const TwinSettings& values, DialogSeams seams = {},
                   QWidget* parent = nullptr);
    ~CSyncFolderDlg() override;

    // The stored values as the controls hold them now; the rest as handed in.
    TwinSettings Values() const;

    // Why a pair cannot go into the list as `candidate`, or empty when it can. `current` holds
    // the dialog's values with the list as it is; `replaced` is the stored-order index of the
    // pair the candidate replaces (an edit), nothing for an addition.
    using PairCheck =
        std::function<QString(const TwinPairRecord& candidate, const TwinSettings& current,
                              std::optional<std::size_t> replaced)>;
    void SetPairCheck(PairCheck check) { pairCheck_ = std::move(check); }

    // Asked by OK before the dialog closes, with the values it would return. False keeps the
    // dialog open.
    void SetAcceptCheck(std::function<bool(TwinSettings&)> check) {
        acceptCheck_ = std::move(check);
    }
    const TwinSettings& CheckedValues() const { return checked_; }

    void accept() override;

    // Adds a row at the end: false for an empty folder, a full list or a pair of the same two
    // folders (kTextFolderDuplicateOrUnset is the caller's to show), and false with `refusal`
    // set when the pair check refuses it. A name already listed gets "(2)" until no row has it.
    bool AddPairRow(const QString& name, const QString& elder, const QString& younger,
                    QString* refusal = nullptr);

    QTreeWidget* list() const;

private:
    void OnEnableClicked();
    void OnHistoryClicked();
    void OnRegister();
    void OnBrowseHistory();
    void OnEdit();
    QString Refusal(const TwinPairRecord& candidate, std::optional<std::size_t> replaced) const;

    std::unique_ptr<Ui::CSyncFolderDlg> ui_;
    Platform& platform_;
    TwinSettings values_;
    DialogSeams seams_;
    PairCheck pairCheck_;
    std::function<bool(TwinSettings&)> acceptCheck_;
    TwinSettings checked_;
    // The picker starts from this: the stored history folder or the last one chosen.
    QString historyFolder_;
};

// A pair record as the dialog stores a row: both sides under the row's name.
TwinPairRecord MakePairRecord(const std::string& name, const std::string& elder,
                              const std::string& younger);

} // namespace orv::ui
