/*
 * Turns stored holds into lines for the dialogs, maps held reports and notification keys back to
 * stored holds, and records and checks the user's answers through the hold store. A notification
 * key is the prefix, a feature word and an id joined by tabs. HoldNotificationKey builds that key
 * from a report, and HoldOfNotificationKey parses it and searches LoadHolds, so HoldOfReport is
 * simply the two in turn. Restore is allowed only for Twin holds, and this is checked both when
 * the action is offered and when it is recorded.
 */
#include "ui/run/HoldChoices.h"

#include "filesvc/PathUtil.h"
#include "ui/common/QtText.h"

#include <cerrno>

#include <QCoreApplication>

namespace orv::ui {

namespace {

const QString kKeyPrefix = QStringLiteral("hold\t");
const QString kMirrorWord = QStringLiteral("mirror");
const QString kTwinWord = QStringLiteral("twins");

// More lines than a user reads; the rest is counted.
constexpr std::size_t kShownEntries = 200;

// Example: 90'500'000'000 ns gives 90 seconds, and the platform's UTC offset at that same second
// is passed for the local time.
QString SinceText(Platform& platform, std::int64_t ns) {
    const std::int64_t seconds = ns / 1'000'000'000;
    return FromUtf8(FormatLocalTime("%Y-%m-%d %H:%M", seconds, platform.UtcOffsetAt(seconds)));
}

} // namespace

bool IsHeldReport(const orv::Report& report) {
    return report.code == ReportCode::PairDeletionsHeld ||
           report.code == ReportCode::SourceRemovalsHeld;
}

bool MayRestore(const Hold& hold) {
    return hold.feature == ReportFeature::Twin;
}

// A Twin report is keyed by its subject and a Mirror report by its path; a Twin subject "Docs"
// gives the prefix, "twins", a tab and "Docs".
QString HoldNotificationKey(const orv::Report& report) {
    if (report.feature == ReportFeature::Twin)
        return kKeyPrefix + kTwinWord + QLatin1Char('\t') + FromUtf8(report.subject);
    return kKeyPrefix + kMirrorWord + QLatin1Char('\t') + FromUtf8(report.path);
}

QStringList HoldNotificationActions(ReportFeature feature) {
    // The list alternates key and label for each action, and the restore pair is put between
    // confirm and later only for Twin.
    QStringList actions{QString::fromLatin1(kHoldActionConfirm),
                        QCoreApplication::translate("Holds", "確認")};
    if (feature == ReportFeature::Twin)
        actions << QString::fromLatin1(kHoldActionRestore)
                << QCoreApplication::translate("Holds", "復元");
    actions << QString::fromLatin1(kHoldActionLater)
            << QCoreApplication::translate("Holds", "後で");
    return actions;
}

std::optional<Hold> HoldOfNotificationKey(Platform& platform, const QString& key) {
    if (!key.startsWith(kKeyPrefix))
        return std::nullopt;
    // Everything after the first tab that follows the prefix is the id, so an id that itself
    // contains tabs still parses whole.
    const QString rest = key.mid(kKeyPrefix.size());
    const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return std::nullopt;
    const QString word = rest.left(tab);
    const std::string id = rest.mid(tab + 1).toStdString();
    if (word != kMirrorWord && word != kTwinWord)
        return std::nullopt;
    const bool twin = word == kTwinWord;
    // The id is compared with the key of a Twin hold but with the second field of a Mirror hold,
    // and the feature must match too. A key whose hold is no longer stored yields nullopt.
    for (Hold& hold : LoadHolds(platform)) {
        if (twin && hold.feature == ReportFeature::Twin && hold.key == id)
            return std::move(hold);
        if (!twin && hold.feature == ReportFeature::Mirror && hold.second == id)
            return std::move(hold);
    }
    return std::nullopt;
}

std::optional<Hold> HoldOfReport(Platform& platform, const orv::Report& report) {
    return HoldOfNotificationKey(platform, HoldNotificationKey(report));
}

QString HeldChoice::HeadingWith(HoldDecision decision) const {
    switch (decision) {
    case HoldDecision::Confirm:
        return title + QCoreApplication::translate("Holds", " — 確認済み、次の実行で削除します");
    case HoldDecision::Restore:
        return title + QCoreApplication::translate("Holds", " — 次の実行で復元します");
    case HoldDecision::None:
        break;
    }
    return title;
}

HeldChoice DescribeHold(Platform& platform, const Hold& hold) {
    HeldChoice choice;
    choice.hold = hold;
    const QString count = QString::number(hold.entries.size());
    const QString since = SinceText(platform, hold.sinceNs);
    if (hold.feature == ReportFeature::Twin)
        choice.title =
            QCoreApplication::translate("Holds", "双子フォルダ「%1」: %2 件の削除 (%3 から)")
                .arg(FromUtf8(hold.key), count, since);
    else
        choice.title =
            QCoreApplication::translate("Holds", "移身フォルダの%1「%2」: %3 件の削除 (%4 から)")
                .arg(TableText(kTextSourceFolder), FromUtf8(hold.key), count, since);
    choice.decided = ReadHoldDecision(platform, hold);
    // At most kShownEntries lines are built: with 250 entries, 200 lines follow and the line added
    // below counts the other 50. Twin entries get the elder or younger folder's table text before
    // the path, while mirror copies show the path alone.
    for (std::size_t i = 0; i < hold.entries.size() && i < kShownEntries; ++i) {
        const HeldEntry& entry = hold.entries[i];
        const QString path = FromUtf8(entry.relative);
        switch (entry.side) {
        case HeldSide::Elder:
            choice.entries << TableText(kTextElderFolder) + QLatin1Char(' ') + path;
            break;
        case HeldSide::Younger:
            choice.entries << TableText(kTextYoungerFolder) + QLatin1Char(' ') + path;
            break;
        case HeldSide::MirrorCopy:
            choice.entries << path;
            break;
        }
    }
    if (hold.entries.size() > kShownEntries)
        choice.entries << QCoreApplication::translate("Holds", "ほか %1 件")
                              .arg(hold.entries.size() - kShownEntries);
    return choice;
}

std::vector<HeldChoice> DescribeHolds(Platform& platform, const std::vector<Hold>& holds) {
    std::vector<HeldChoice> choices;
    for (const Hold& hold : holds)
        choices.push_back(DescribeHold(platform, hold));
    return choices;
}

ErrorCode DecideHold(Platform& platform, const Hold& hold, HoldDecision decision) {
    // Restore on a non-Twin hold is refused with EINVAL before anything is written.
    if (decision == HoldDecision::Restore && !MayRestore(hold))
        return EINVAL;
    return WriteHoldDecision(platform, hold, decision);
}

bool AnsweredOrGone(Platform& platform, const Hold& hold) {
    // The stored hold with the same feature and key is still the one shown only if it compares
    // equal. An equal one with a recorded decision counts as answered. No match at all means the
    // hold is gone, so the result is true.
    for (const Hold& stored : LoadHolds(platform))
        if (stored.feature == hold.feature && stored.key == hold.key)
            return stored != hold || ReadHoldDecision(platform, stored) != HoldDecision::None;
    return true;
}

QString HoldKeyPrefix() {
    return kKeyPrefix;
}

QString HoldGoneText() {
    return QCoreApplication::translate(
        "Holds", "この保留中の削除はもうありません（すでに実行されたか、解除されました）。"
                 "答えは記録していません。");
}

QString HoldDecisionFailedText(const Hold& hold) {
    return QCoreApplication::translate("Holds",
                                       "「%1」の保留中の削除への指示を記録できませんでした。")
        .arg(FromUtf8(hold.key));
}

} // namespace orv::ui
