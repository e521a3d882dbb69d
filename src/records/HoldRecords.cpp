/*
 * Keeps three kinds of hold records in the data folder. One shared holds file lists each held
 * deletion with its entries; one decision file per hold answers it; one keep-choice file per pair
 * entry records a side. A decision is bound to the hold it answers through the key, sinceNs and
 * HoldDigest, so ReadHoldAnswer voids it once the hold changes. Keep choices carry the pair name,
 * so a file whose hashed name clashes is ignored. ReadKeepChoices and DecisionFilesMark find their
 * files by listing the data folder.
 */
#include "records/HoldRecords.h"

#include "records/RecordFile.h"
#include "records/RecordFiles.h"

#include <algorithm>
#include <charconv>

namespace orv {

namespace {

constexpr std::string_view kHoldWord = "hold";
constexpr std::string_view kKeepWord = "keep";
constexpr std::string_view kConfirmWord = "confirm";
constexpr std::string_view kRestoreWord = "restore";

// A 64-bit xor-then-multiply hash over the bytes, wrapping on overflow. It is written as lowercase
// hex without leading zeros, giving 1 to 16 characters. Equal texts always give equal names;
// different texts may clash.
std::string HashText(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    const auto end = std::to_chars(hex, hex + 16, hash, 16).ptr;
    return std::string(hex, end);
}

Path DataFile(Platform& platform, std::string_view name) {
    const Path folder = DataFolderOf(platform);
    return folder.empty() ? Path() : folder / std::string(name);
}

bool IsSide(std::string_view text, std::string_view sides) {
    return text.size() == 1 && sides.find(text[0]) != std::string_view::npos;
}

// A hold line of 6 fields, or 7 with movedFrom, opens a hold. Each following two-field line whose
// first field is E, Y or M adds an entry to the latest hold. Anything else rejects the whole file,
// including an entry line before any hold.
std::optional<std::vector<Hold>> ParseHolds(const std::vector<RecordFields>& lines) {
    std::vector<Hold> holds;
    for (const RecordFields& f : lines) {
        if (f[0] == kHoldWord) {
            if (f.size() != 6 && f.size() != 7)
                return std::nullopt;
            // An unknown feature word becomes Forgets and is refused, just as Forgets itself is.
            const ReportFeature feature = FeatureOfWord(f[1]).value_or(ReportFeature::Forgets);
            const auto since = ParseNumber<std::int64_t>(f[5]);
            if (feature == ReportFeature::Forgets || !since)
                return std::nullopt;
            holds.push_back(Hold{.feature = feature,
                                 .key = f[2],
                                 .first = f[3],
                                 .second = f[4],
                                 .sinceNs = *since,
                                 .entries = {},
                                 .movedFrom = f.size() == 7 ? f[6] : std::string()});
            continue;
        }
        if (holds.empty() || f.size() != 2 || !IsSide(f[0], "EYM"))
            return std::nullopt;
        holds.back().entries.push_back(HeldEntry{static_cast<HeldSide>(f[0][0]), f[1]});
    }
    return holds;
}

// Earlier versions wrote the same lines, without the header.
std::optional<std::vector<Hold>> ParseEarlierHolds(std::string_view text) {
    // Decodes the older text into lines; if that succeeds, they go through the current parser.
    const auto lines = DecodeLines(text);
    return lines ? ParseHolds(*lines) : std::nullopt;
}

std::vector<RecordFields> FormatHolds(const std::vector<Hold>& holds) {
    std::vector<RecordFields> lines;
    for (const Hold& hold : holds) {
        // Always writes seven fields, including movedFrom when it is empty; ParseHolds reads that
        // back as empty.
        lines.push_back({std::string(kHoldWord), std::string(FeatureWord(hold.feature)), hold.key,
                         hold.first, hold.second, std::to_string(hold.sinceNs), hold.movedFrom});
        for (const HeldEntry& entry : hold.entries)
            lines.push_back({std::string(1, static_cast<char>(entry.side)), entry.relative});
    }
    return lines;
}

constexpr RecordFormat<std::vector<Hold>> kHoldsFormat{"holds", ParseHolds, ParseEarlierHolds,
                                                       FormatHolds};

RecordPlace HoldsPlace(Platform& platform) {
    return {.file = DataFile(platform, kHoldsFile)};
}

// One file per hold, named by a hash of its key: keys may hold any character.
RecordPlace DecisionPlace(Platform& platform, ReportFeature feature, std::string_view key) {
    // The name within the decision family is the feature word, a dash and HashText(key).
    return {.file = DataFile(platform,
                             FileOfFamily(kHoldDecisionFiles, std::string(FeatureWord(feature)) +
                                                                  "-" + HashText(key)))};
}
constexpr std::string_view kDecisionKind = "hold-decision";

// One file per entry of a pair, so that choices for several entries never overwrite each other
// and a new choice for the same entry replaces the old one.
std::string KeepPart(std::string_view pairName) {
    // The pair's hash and a dash begin every keep file name of that pair, which ReadKeepChoices
    // matches as a prefix.
    return HashText(pairName) + "-";
}

RecordPlace KeepPlace(Platform& platform, std::string_view pairName, std::string_view relative) {
    return {.file = DataFile(
                platform, FileOfFamily(kKeepChoiceFiles, KeepPart(pairName) + HashText(relative)))};
}
constexpr std::string_view kKeepKind = "keep-choice";

// The choice a keep file holds for the pair; nothing for another pair's (hashes may clash) or a
// file that cannot be read.
std::optional<KeepChoice> ReadKeep(Platform& platform, const RecordPlace& place,
                                   std::string_view pairName) {
    // A valid file holds exactly one line of four fields: the keep word, side E or Y, the pair
    // name and the relative path.
    const auto lines = LoadRecordLines(platform, place, kKeepKind);
    if (!lines || lines->size() != 1)
        return std::nullopt;
    const RecordFields& f = lines->front();
    // The stored pair name is compared in full, so another pair's file that shares the hashed name
    // is not taken.
    if (f.size() != 4 || f[0] != kKeepWord || !IsSide(f[1], "EY") || f[2] != pairName)
        return std::nullopt;
    return KeepChoice{f[3], static_cast<HeldSide>(f[1][0])};
}

} // namespace

Result<std::vector<Hold>> ReadHolds(Platform& platform) {
    return LoadRecord(platform, HoldsPlace(platform), kHoldsFormat);
}

std::vector<Hold> LoadHolds(Platform& platform) {
    auto holds = ReadHolds(platform);
    // Any read error reads as no holds; ReadHolds keeps the error.
    return holds ? std::move(*holds) : std::vector<Hold>{};
}

std::optional<Hold> FindHold(Platform& platform, ReportFeature feature, std::string_view key,
                             std::string_view first, std::string_view second) {
    // All four of feature, key, first and second must match; the first such hold is returned.
    for (Hold& hold : LoadHolds(platform))
        if (hold.feature == feature && hold.key == key && hold.first == first &&
            hold.second == second)
            return std::move(hold);
    return std::nullopt;
}

ErrorCode StoreHold(Platform& platform, ReportFeature feature, std::string_view key,
                    const std::optional<Hold>& hold) {
    return UpdateRecord<std::vector<Hold>>(
        platform, HoldsPlace(platform), kHoldsFormat, [&](std::vector<Hold>& holds) {
            // Every hold with this feature and key is replaced, whatever its first and second;
            // passing nothing just removes them. The copy lets the change report whether anything
            // differed, so storing a hold equal to the only stored one returns false.
            const std::vector<Hold> before = holds;
            std::erase_if(holds,
                          [&](const Hold& h) { return h.feature == feature && h.key == key; });
            if (hold)
                holds.push_back(*hold);
            return holds != before;
        });
}

// At most three entries are named: five entries a to e give "5: a, b, c and 2 more", and no
// entries give "0".
std::string HeldEntriesText(const Hold& hold) {
    constexpr std::size_t kNamed = 3;
    std::string text = std::to_string(hold.entries.size());
    for (std::size_t i = 0; i < hold.entries.size() && i < kNamed; ++i)
        text += (i == 0 ? ": " : ", ") + hold.entries[i].relative;
    if (hold.entries.size() > kNamed)
        text += " and " + std::to_string(hold.entries.size() - kNamed) + " more";
    return text;
}

std::string HoldDigest(const Hold& hold) {
    // Every field is framed by its length, so that no two holds give the same text.
    std::string text;
    // Length framing keeps fields apart: key "ab" with first "c" gives "2:ab1:c", while key "a"
    // with first "bc" gives "1:a2:bc".
    const auto add = [&text](std::string_view field) {
        text += std::to_string(field.size());
        text += ':';
        text += field;
    };
    add(FeatureWord(hold.feature));
    add(hold.key);
    add(hold.first);
    add(hold.second);
    add(hold.movedFrom);
    for (const HeldEntry& entry : hold.entries) {
        // The side letter goes before each entry's framed path.
        text += static_cast<char>(entry.side);
        add(entry.relative);
    }
    // Two hashes of the same text with different seeds: a clash needs both to clash.
    std::string reversed(text.rbegin(), text.rend());
    // Appending the entry count means two holds with different numbers of entries never share a
    // digest.
    return HashText(text) + "-" + HashText(reversed) + "-" + std::to_string(hold.entries.size());
}

ErrorCode WriteHoldDecision(Platform& platform, const Hold& hold, HoldDecision decision) {
    const RecordPlace place = DecisionPlace(platform, hold.feature, hold.key);
    // No decision writes an empty record instead of removing the file; ReadHoldAnswer reads an
    // empty record the same as a missing file.
    if (decision == HoldDecision::None)
        return WriteStoredRecord(platform, place, kDecisionKind, {});
    const std::string_view word = decision == HoldDecision::Restore ? kRestoreWord : kConfirmWord;
    // Writes five fields: the word, the key, the hold's sinceNs, its digest and the time of the
    // answer. ReadHoldAnswer checks all of them.
    return WriteStoredRecord(platform, place, kDecisionKind,
                             {{std::string(word), hold.key, std::to_string(hold.sinceNs),
                               HoldDigest(hold), std::to_string(platform.NowNs())}});
}

ErrorCode WriteHoldDecision(Platform& platform, ReportFeature feature, std::string_view key,
                            HoldDecision decision) {
    // Answers the first hold with this feature and key; returns ENOENT when there is none.
    for (const Hold& hold : LoadHolds(platform))
        if (hold.feature == feature && hold.key == key)
            return WriteHoldDecision(platform, hold, decision);
    return ENOENT;
}

RecordedAnswer ReadHoldAnswer(Platform& platform, ReportFeature feature, std::string_view key,
                              const Hold* hold) {
    const auto lines =
        LoadRecordLines(platform, DecisionPlace(platform, feature, key), kDecisionKind);
    // Empty lines mean no answer at all, and not voided.
    if (lines && lines->empty())
        return {}; // no file
    // From here on a file with content exists, so any answer that fails a check is reported as
    // voided.
    RecordedAnswer recorded{.answer = {}, .voided = true};
    // The key is checked too: two keys may share a hash. An earlier version's file names no
    // hold, and so answers none.
    if (!lines || lines->size() != 1 || lines->front().size() < 2)
        return recorded;
    const RecordFields& f = lines->front();
    // The word is kept even when a later check fails, so the owner can say which answer was set
    // aside.
    if (f[0] == kConfirmWord || f[0] == kRestoreWord)
        recorded.voidedWord = f[0];
    if (f.size() != 5)
        return recorded;
    const auto since = ParseNumber<std::int64_t>(f[2]);
    const auto answered = ParseNumber<std::int64_t>(f[4]);
    const HoldDecision decision = f[0] == kConfirmWord   ? HoldDecision::Confirm
                                  : f[0] == kRestoreWord ? HoldDecision::Restore
                                                         : HoldDecision::None;
    // The answer stands only for the hold it was written against: same key, same sinceNs, same
    // digest. Adding an entry to the hold changes its digest and voids an earlier confirm. A null
    // hold always voids.
    if (!hold || f[1] != key || !since || !answered || decision == HoldDecision::None ||
        *since != hold->sinceNs || f[3] != HoldDigest(*hold))
        return recorded;
    return {.answer = {decision, *answered}, .voided = false, .voidedWord = {}};
}

HoldDecision ReadHoldDecision(Platform& platform, const Hold& hold) {
    return ReadHoldAnswer(platform, hold.feature, hold.key, &hold).answer.decision;
}

HoldDecision ReadHoldDecision(Platform& platform, ReportFeature feature, std::string_view key) {
    for (const Hold& hold : LoadHolds(platform))
        if (hold.feature == feature && hold.key == key)
            return ReadHoldDecision(platform, hold);
    return HoldDecision::None;
}

void RemoveHoldDecision(Platform& platform, ReportFeature feature, std::string_view key) {
    const RecordPlace place = DecisionPlace(platform, feature, key);
    // Does nothing without a data folder; the result of the removal is not checked.
    if (!place.file.empty())
        platform.RemoveFile(place.file);
}

std::vector<std::pair<Hold, HoldAnswer>> AnsweredHolds(Platform& platform) {
    std::vector<std::pair<Hold, HoldAnswer>> answered;
    for (Hold& hold : LoadHolds(platform)) {
        // Voided answers carry decision None, so only answers that still match their hold are
        // listed.
        const RecordedAnswer recorded = ReadHoldAnswer(platform, hold.feature, hold.key, &hold);
        if (recorded.answer.decision != HoldDecision::None)
            answered.emplace_back(std::move(hold), recorded.answer);
    }
    return answered;
}

// Builds one line per decision file as name/size/mtimeNs/inode, sorted so the folder's listing
// order does not matter. Writing, removing or replacing any decision file changes the text. The
// result is empty when there is no data folder or it cannot be opened.
std::string DecisionFilesMark(Platform& platform) {
    std::string mark;
    const Path folder = DataFolderOf(platform);
    if (folder.empty())
        return mark;
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return mark;
    std::vector<std::string> parts;
    EntryInfo entry;
    while ((*reader)->Next(entry))
        if (PartOfFamily(kHoldDecisionFiles, entry.name))
            parts.push_back(entry.name + "/" + std::to_string(entry.size) + "/" +
                            std::to_string(entry.mtimeNs) + "/" + std::to_string(entry.inode));
    std::sort(parts.begin(), parts.end());
    for (const std::string& part : parts)
        mark += part + "\n";
    return mark;
}

ErrorCode WriteKeepChoice(Platform& platform, std::string_view pairName, const KeepChoice& choice) {
    // Writing to the entry's own file replaces any earlier choice for the same entry of this pair.
    return WriteStoredRecord(
        platform, KeepPlace(platform, pairName, choice.relative), kKeepKind,
        {{std::string(kKeepWord), std::string(1, static_cast<char>(choice.side)),
          std::string(pairName), choice.relative}});
}

std::vector<KeepChoice> ReadKeepChoices(Platform& platform, std::string_view pairName) {
    std::vector<KeepChoice> choices;
    const Path folder = DataFolderOf(platform);
    if (folder.empty())
        return choices;
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return choices;
    const std::string part = KeepPart(pairName);
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        const auto family = PartOfFamily(kKeepChoiceFiles, entry.name);
        // Reads only keep-family files whose varying part starts with this pair's hash; ReadKeep
        // then drops other pairs' files that share that hash.
        if (!family || !family->starts_with(part))
            continue;
        if (auto choice = ReadKeep(platform, {.file = folder / entry.name}, pairName))
            choices.push_back(std::move(*choice));
    }
    // In the order of their places, so that a run acts on them the same way each time.
    std::sort(choices.begin(), choices.end(),
              [](const KeepChoice& a, const KeepChoice& b) { return a.relative < b.relative; });
    return choices;
}

void RemoveKeepChoice(Platform& platform, std::string_view pairName, const KeepChoice& choice) {
    const RecordPlace place = KeepPlace(platform, pairName, choice.relative);
    if (place.file.empty())
        return;
    // Removes the file only while it still holds this exact choice, so a newer choice written for
    // the same entry stays.
    if (ReadKeep(platform, place, pairName) == choice)
        platform.RemoveFile(place.file);
}

} // namespace orv
