// The held deletions dialog offscreen: the answers it gives out and its close once every hold
// has one.

#include "RunDialogsFixture.h"
#include "ui/run/HeldDeletionsDlg.h"

#include <QTreeWidget>

#include <string>
#include <utility>
#include <vector>

namespace orv::ui {
namespace {

// One run of the dialog: its holds, the clicks made on it, the decisions expected out in order,
// and whether it should have closed.
struct HeldCase {
    const char* name;
    std::vector<Hold> holds;
    // An index of -1 clicks without changing the selection, so the button acts on the dialog's
    // current hold.
    std::vector<std::pair<int, const char*>> clicks;             // (hold to select, button)
    std::vector<std::pair<std::string, HoldDecision>> decisions; // key, decision
    bool closed;
};

// Lets gtest print a failing case by its name.
void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldDeletionsDialogTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldDeletionsDialogTest, AnswersGoOutAndTheLastAnswerClosesIt) {
    const HeldCase& c = GetParam();
    std::vector<HeldChoice> choices;
    // Each hold becomes one choice, in order, and one top-level item of holdList.
    for (const Hold& hold : c.holds)
        choices.push_back(Choice(hold));
    CHeldDeletionsDlg dialog(choices);
    ExpectNoTextClipped(dialog);
    dialog.show();
    auto* list = Find<QTreeWidget>(dialog, "holdList");
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(c.holds.size()));
    // Clicks after the dialog has closed are skipped.
    for (const auto& [index, button] : c.clicks) {
        if (!dialog.isVisible())
            break;
        if (index >= 0)
            list->setCurrentItem(list->topLevelItem(index)->child(0));
        EXPECT_EQ(dialog.currentHold(), index >= 0 ? index : dialog.currentHold());
        Click(dialog, button);
    }
    EXPECT_EQ(!dialog.isVisible(), c.closed);
    std::vector<std::pair<std::string, HoldDecision>> got;
    for (const auto& [hold, decision] : dialog.Decisions())
        got.emplace_back(hold.key, decision);
    EXPECT_EQ(got, c.decisions);
}

// ConfirmEachInTurn shows that answering the current hold moves on to the next. Restore on the
// Mirror hold records nothing, so one hold stays unanswered and the dialog stays open. Later
// closes with only the answers given so far, and a second answer to a hold replaces its first.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldDeletionsDialogTest,
    ::testing::Values(HeldCase{"ConfirmEachInTurn",
                               {TwinHold("仕事", 2), MirrorHold("/home/ann/docs", 11)},
                               {{-1, "confirmButton"}, {-1, "confirmButton"}},
                               {{"仕事", HoldDecision::Confirm},
                                {"/home/ann/docs", HoldDecision::Confirm}},
                               true},
                      HeldCase{"RestoreIsForTwinPairsOnly",
                               {MirrorHold("/home/ann/docs", 11), TwinHold("仕事", 2)},
                               {{0, "restoreButton"}, {1, "restoreButton"}},
                               {{"仕事", HoldDecision::Restore}},
                               false},
                      HeldCase{"LaterLeavesTheRest",
                               {TwinHold("a", 1), TwinHold("b", 1)},
                               {{1, "restoreButton"}, {-1, "laterButton"}},
                               {{"b", HoldDecision::Restore}},
                               true},
                      HeldCase{"ASecondAnswerReplacesTheFirst",
                               {TwinHold("a", 1), TwinHold("b", 1)},
                               {{0, "confirmButton"}, {0, "restoreButton"}, {-1, "laterButton"}},
                               {{"a", HoldDecision::Restore}},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::ui
