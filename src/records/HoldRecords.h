#pragma once

// Deletions and removals a run held back because there were too many at once, and what the
// user decided about them. Kept in the data folder ($XDG_DATA_HOME/Orvanta/<logon name>):
// holds.txt, rewritten only by runs (which hold the instance lock), and one decision file per
// hold, written only by the user's command and removed only by the run that acted on it, so
// that a run rewriting the holds meanwhile can never lose the user's choice.

#include "platform/Platform.h"
#include "res/Report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// Which side lost a held entry: a Twin pair's elder or younger folder, or a Mirror copy.
enum class HeldSide : char { Elder = 'E', Younger = 'Y', MirrorCopy = 'M' };

struct HeldEntry {
    HeldSide side = HeldSide::MirrorCopy;
    std::string relative; // "/a/b.txt" below the pair's folders or the source's mirror copy

    friend bool operator==(const HeldEntry&, const HeldEntry&) = default;
};

struct Hold {
    ReportFeature feature = ReportFeature::Twin;
    std::string key;    // the pair's name, or the Mirror source's path as configured
    std::string first;  // the pair's elder folder, or the Mirror source folder, as walked
    std::string second; // the pair's younger folder, or the source's mirror copy
    std::int64_t sinceNs = 0;
    std::vector<HeldEntry> entries;
    // For a pair side or source found in another folder than at its last run (entries empty):
    // where it was. Nothing goes in or out there until the user confirms the new folder.
    std::string movedFrom{};

    friend bool operator==(const Hold&, const Hold&) = default;
};

// "12: /d/f1.txt, /d/f2.txt, /d/f3.txt and 9 more": the count of a hold's entries and the
// first of them, for the reports that tell of the hold.
std::string HeldEntriesText(const Hold& hold);

// The data folder's holds; an error when the folder is not known or the file cannot be read
// (kRecordDamaged when it is not a record of holds).
Result<std::vector<Hold>> ReadHolds(Platform& platform);
// The same for whoever only shows or looks up holds: none where they cannot be read. A run that
// holds again writes the file anew, setting a damaged one aside.
std::vector<Hold> LoadHolds(Platform& platform);
// The hold of one pair or source, matched by key and both folders; a hold whose folders
// differ is another pair's under the same name and does not apply.
std::optional<Hold> FindHold(Platform& platform, ReportFeature feature, std::string_view key,
                             std::string_view first, std::string_view second);
// Puts `hold` in place of the one with its feature and key, or drops that one (`hold` empty).
ErrorCode StoreHold(Platform& platform, ReportFeature feature, std::string_view key,
                    const std::optional<Hold>& hold);

// None is no answer: 後で (later) withdraws a pending one.
enum class HoldDecision : std::uint8_t { None, Confirm, Restore };

// An answer names the hold it answers: the hold's id (when it began) and a digest of what it
// holds. It is carried out only while exactly that hold stands: a hold that grew, shrank, went
// or cannot be read any more makes it void, so that an old answer never reaches entries the
// user has not seen.
std::string HoldDigest(const Hold& hold);

struct HoldAnswer {
    HoldDecision decision = HoldDecision::None;
    std::int64_t answeredNs = 0;
};

// What the decision file under a hold's feature and key holds, against the hold standing now.
struct RecordedAnswer {
    HoldAnswer answer{};      // for the standing hold; None when there is none for it
    bool voided = false;      // a file is there that answers no standing hold
    std::string voidedWord{}; // its answer ("confirm", "restore"), empty when unreadable
};

// The decision files. One answer per hold: a later one replaces it, None removes it.
ErrorCode WriteHoldDecision(Platform& platform, const Hold& hold, HoldDecision decision);
// The same for the hold stored under `feature` and `key`; ENOENT when none is.
ErrorCode WriteHoldDecision(Platform& platform, ReportFeature feature, std::string_view key,
                            HoldDecision decision);
// The answer for `hold` (nothing for another hold's, an earlier version's or a damaged file),
// and whether the file there is void for it. With no hold, any file there is void.
RecordedAnswer ReadHoldAnswer(Platform& platform, ReportFeature feature, std::string_view key,
                              const Hold* hold);
HoldDecision ReadHoldDecision(Platform& platform, const Hold& hold);
// The answer for the hold stored under `feature` and `key`.
HoldDecision ReadHoldDecision(Platform& platform, ReportFeature feature, std::string_view key);
void RemoveHoldDecision(Platform& platform, ReportFeature feature, std::string_view key);

// The holds stored now that have an answer waiting to be carried out.
std::vector<std::pair<Hold, HoldAnswer>> AnsweredHolds(Platform& platform);
// A mark that changes whenever a decision file is written or removed (names, sizes, times), so
// that a running instance notices an answer given elsewhere without reading every file.
std::string DecisionFilesMark(Platform& platform);

// The user's choice between the two versions of one entry of a pair that no run decides (one
// dated far ahead of the clock, or the sides holding different kinds of entry): the next run
// puts the chosen side's version on both sides. One file per entry, written only by the
// user's command and removed only by the run that carried it out.
struct KeepChoice {
    std::string relative; // "/a/b.txt" below the pair's folders
    HeldSide side = HeldSide::Elder;

    friend bool operator==(const KeepChoice&, const KeepChoice&) = default;
};

ErrorCode WriteKeepChoice(Platform& platform, std::string_view pairName, const KeepChoice& choice);
std::vector<KeepChoice> ReadKeepChoices(Platform& platform, std::string_view pairName);
// Removes the file of `choice` unless the user made another choice for its entry meanwhile.
void RemoveKeepChoice(Platform& platform, std::string_view pairName, const KeepChoice& choice);

} // namespace orv
