#pragma once

// The held deletions, opened from the tray menu: every hold with its entries, and for the
// chosen hold the answers confirm, restore (Twin pairs only) and later. Holds in, answers out;
// the command records them. Once every hold has an answer the dialog closes by itself.

#include "ui/run/HoldChoices.h"

#include <QDialog>

#include <memory>
#include <utility>
#include <vector>

namespace Ui {
class CHeldDeletionsDlg;
}

namespace orv::ui {

class CHeldDeletionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHeldDeletionsDlg(std::vector<HeldChoice> holds, QWidget* parent = nullptr);
    ~CHeldDeletionsDlg() override;

    // The answers given, in the order given; a later answer for the same hold replaces it.
    const std::vector<std::pair<Hold, HoldDecision>>& Decisions() const { return decisions_; }
    // The hold the buttons act on (-1: none).
    int currentHold() const;

private:
    void Answer(HoldDecision decision);
    void Later();
    void UpdateButtons();

    std::unique_ptr<Ui::CHeldDeletionsDlg> ui_;
    std::vector<HeldChoice> holds_;
    std::vector<bool> answered_;
    std::vector<std::pair<Hold, HoldDecision>> decisions_;
};

} // namespace orv::ui
