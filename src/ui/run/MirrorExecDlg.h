#pragma once

// The run-now progress dialog of the Mirror and Twin folders: every 10 ms it shows the phase,
// the title and the current item of the feature's job, and it ends when the feature's step
// asks it to at the end of the run, or on "閉じる" or Esc, neither of which touches the run.
//
// A run that held deletions back leaves the dialog open at its end: it shows each hold that
// arose with the choices confirm, restore (Twin pairs only) and later, and closes once every
// one has its answer. The answers are handed out, not written: the command records them.

#include "filesvc/WorkerJob.h"
#include "sync/FeatureEnv.h"
#include "ui/run/HoldChoices.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Ui {
class CMirrorExecDlg;
}

class QLabel;
class QTimer;

namespace orv::ui {

class CMirrorExecDlg : public QDialog, public ProgressDialogLink {
    Q_OBJECT
public:
    CMirrorExecDlg(ProgressMode mode, WorkerJob& job, QWidget* parent = nullptr);
    ~CMirrorExecDlg() override;

    // ProgressDialogLink, called by the feature's step on this thread.
    ProgressMode Mode() const override { return mode_; }
    void RequestClose() override { closeRequested_ = true; }

    // Asked once, at the close request: the holds the run made that the user should answer.
    void SetHoldsAtClose(std::function<std::vector<HeldChoice>()> holds) {
        holdsAtClose_ = std::move(holds);
    }
    // Tells whether a hold has been answered elsewhere meanwhile (or is gone): such a hold is
    // not asked about, and one on show is left as soon as it is answered elsewhere.
    void SetAnsweredElsewhere(std::function<bool(const Hold&)> answered) {
        answeredElsewhere_ = std::move(answered);
    }
    // The answers given, in the order given (later as None: it withdraws an earlier answer).
    const std::vector<std::pair<Hold, HoldDecision>>& Decisions() const { return decisions_; }

    bool closeRequested() const { return closeRequested_; }
    bool showingHolds() const { return showingHolds_; }
    QTimer* refreshTimer() const { return timer_; }

public slots:
    // Esc, the window's close box and "閉じる": the dialog only; ignored while holds wait.
    void reject() override;

private:
    void Refresh();
    void SetElided(QLabel* label, const QString& text);
    void ShowHolds(std::vector<HeldChoice> holds);
    void ShowCurrentHold();
    void Answer(HoldDecision decision);
    void NextHold();
    void DropHoldsAnsweredElsewhere();

    std::unique_ptr<Ui::CMirrorExecDlg> ui_;
    ProgressMode mode_;
    WorkerJob& job_;
    QTimer* timer_ = nullptr;
    QString phase_;
    bool closeRequested_ = false;
    bool closing_ = false;
    bool showingHolds_ = false;
    std::function<std::vector<HeldChoice>()> holdsAtClose_;
    std::function<bool(const Hold&)> answeredElsewhere_;
    QTimer* answerTimer_ = nullptr;
    std::vector<HeldChoice> holds_;
    std::size_t current_ = 0;
    std::vector<std::pair<Hold, HoldDecision>> decisions_;
};

} // namespace orv::ui
