/*
 * Lists the stored holds as a tree, with one top item per hold and its entry lines below it, and
 * collects the user's answers without writing them. holds_, answered_ and decisions_ are kept in
 * step by index. answered_ marks holds that have an answer on record or were answered here, and
 * decisions_ keeps at most one pair per hold. Each answer moves the selection to the next open
 * hold, and the dialog accepts once none is left. Later withdraws a recorded answer and rejects.
 */
#include "ui/run/HeldDeletionsDlg.h"

#include "ui/common/DialogUnits.h"
#include "ui_HeldDeletionsDlg.h"

#include <algorithm>

namespace orv::ui {

CHeldDeletionsDlg::CHeldDeletionsDlg(std::vector<HeldChoice> holds, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CHeldDeletionsDlg>()), holds_(std::move(holds)),
      answered_(holds_.size(), false) {
    ui_->setupUi(this);
    for (std::size_t i = 0; i < holds_.size(); ++i) {
        const HeldChoice& choice = holds_[i];
        // A hold whose answer was recorded before the dialog opened counts as answered, so the
        // selection skips it and it cannot keep the dialog open.
        answered_[i] = choice.decided != HoldDecision::None;
        auto* top = new QTreeWidgetItem(ui_->holdList, QStringList{choice.Heading()});
        for (const QString& entry : choice.entries)
            new QTreeWidgetItem(top, QStringList{entry});
    }
    // The first hold still waiting for an answer, else the first.
    const auto open = std::find(answered_.begin(), answered_.end(), false);
    const int first = open == answered_.end() ? 0 : static_cast<int>(open - answered_.begin());
    // With no holds, topLevelItem(0) is null and nothing is selected, so UpdateButtons disables
    // both answer buttons.
    if (QTreeWidgetItem* item = ui_->holdList->topLevelItem(first)) {
        ui_->holdList->setCurrentItem(item);
        item->setExpanded(true);
    }
    connect(ui_->holdList, &QTreeWidget::currentItemChanged, this,
            &CHeldDeletionsDlg::UpdateButtons);
    connect(ui_->confirmButton, &QPushButton::clicked, this,
            [this] { Answer(HoldDecision::Confirm); });
    connect(ui_->restoreButton, &QPushButton::clicked, this,
            [this] { Answer(HoldDecision::Restore); });
    connect(ui_->laterButton, &QPushButton::clicked, this, &CHeldDeletionsDlg::Later);
    UpdateButtons();
    SetMinimumDialogUnits(this, 260, 150);
}

CHeldDeletionsDlg::~CHeldDeletionsDlg() = default;

int CHeldDeletionsDlg::currentHold() const {
    QTreeWidgetItem* item = ui_->holdList->currentItem();
    if (!item)
        return -1;
    // A selected entry line stands for its hold, so the index returned is always that of a
    // top-level item.
    if (item->parent())
        item = item->parent();
    return ui_->holdList->indexOfTopLevelItem(item);
}

void CHeldDeletionsDlg::UpdateButtons() {
    const int index = currentHold();
    ui_->confirmButton->setEnabled(index >= 0);
    ui_->restoreButton->setEnabled(index >= 0 && MayRestore(holds_[index].hold));
}

void CHeldDeletionsDlg::Later() {
    // An answer on record for the hold on show is withdrawn; the rest wait as they are.
    const int index = currentHold();
    // Only an answer from before the dialog opened is withdrawn, and only when none was given
    // here; an answer given in this session stays in decisions_.
    if (index >= 0 && holds_[index].decided != HoldDecision::None &&
        std::none_of(decisions_.begin(), decisions_.end(),
                     [&](const auto& d) { return d.first == holds_[index].hold; }))
        decisions_.emplace_back(holds_[index].hold, HoldDecision::None);
    reject();
}

void CHeldDeletionsDlg::Answer(HoldDecision decision) {
    const int index = currentHold();
    if (index < 0)
        return;
    const Hold& hold = holds_[index].hold;
    if (decision == HoldDecision::Restore && !MayRestore(hold))
        return;
    // If the same hold is answered twice, the old pair is removed, so the newest answer is the
    // only one kept and sits last. Example: with three holds and the second already answered,
    // answering the first selects the third, and answering the third accepts.
    std::erase_if(decisions_, [&](const auto& d) { return d.first == hold; });
    decisions_.emplace_back(hold, decision);
    answered_[index] = true;
    ui_->holdList->topLevelItem(index)->setText(0, holds_[index].HeadingWith(decision));
    // On to the next hold without an answer; none left, the dialog has done its work.
    const auto next = std::find(answered_.begin(), answered_.end(), false);
    if (next == answered_.end()) {
        accept();
        return;
    }
    QTreeWidgetItem* item = ui_->holdList->topLevelItem(static_cast<int>(next - answered_.begin()));
    ui_->holdList->setCurrentItem(item);
    item->setExpanded(true);
}

} // namespace orv::ui
