#pragma once

// The tray's side of the deletions a run held back: how a hold is shown, how a report of one
// is found again among the stored holds, the key its notification goes under and the user's
// choice written for the next run to act on. Confirm lets the run carry the deletions out;
// restore (Twin pairs only) copies the lost entries back from the other side.

#include "platform/Platform.h"
#include "res/Report.h"
#include "sync/HoldStore.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orv::ui {

// One hold as the dialogs show it.
struct HeldChoice {
    Hold hold;
    QString title;                             // what and where, how many, since when
    HoldDecision decided = HoldDecision::None; // an answer already on record
    QStringList entries;                       // the held entries, one line each

    // The title with the answer on record, if any.
    QString Heading() const { return HeadingWith(decided); }
    QString HeadingWith(HoldDecision decision) const;
};

// Notification action keys; the labels are the buttons' texts.
inline constexpr const char* kHoldActionConfirm = "confirm";
inline constexpr const char* kHoldActionRestore = "restore";
inline constexpr const char* kHoldActionLater = "later";

bool IsHeldReport(const orv::Report& report);
bool MayRestore(const Hold& hold);

// The key of a hold's notification, the same for the held report and the report that the
// hold is over: a Twin pair by its name, a Mirror source by its mirror copy.
QString HoldNotificationKey(const orv::Report& report);
// The actions a hold's notification offers: confirm, restore for a Twin pair, later.
QStringList HoldNotificationActions(ReportFeature feature);

// The stored hold a notification key or a held report is about, if it is still held.
std::optional<Hold> HoldOfNotificationKey(Platform& platform, const QString& key);
std::optional<Hold> HoldOfReport(Platform& platform, const orv::Report& report);

// The holds as the dialogs show them, with the decision already on record noted.
HeldChoice DescribeHold(Platform& platform, const Hold& hold);
std::vector<HeldChoice> DescribeHolds(Platform& platform, const std::vector<Hold>& holds);

// Records the user's answer to `hold` as shown, replacing any earlier one; None (later)
// withdraws it. EINVAL for restore on a Mirror source.
ErrorCode DecideHold(Platform& platform, const Hold& hold, HoldDecision decision);

// True when `hold` as shown has an answer on record now (given elsewhere: the command line, a
// notification), or is no longer what is stored (carried out, cleared, changed).
bool AnsweredOrGone(Platform& platform, const Hold& hold);

// What every hold's notification key begins with.
QString HoldKeyPrefix();
// The words for an answer to a hold that is no longer held (carried out, cleared).
QString HoldGoneText();

// The words for a failed DecideHold.
QString HoldDecisionFailedText(const Hold& hold);

} // namespace orv::ui
