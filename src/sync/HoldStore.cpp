#include "sync/HoldStore.h"

#include "filesvc/PathUtil.h"
#include "sync/RecordFields.h"
#include "sync/RunSupport.h"

#include <algorithm>
#include <charconv>

namespace orv {

namespace {

constexpr std::string_view kHoldsFileName = "holds.txt";

Path DataFile(Platform& platform, std::string_view name) {
    const Path folder = ListFolderOf(platform);
    return folder.empty() ? Path() : folder / std::string(name);
}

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

// One file per hold, named by a hash of its key: keys may hold any character.
Path DecisionFile(Platform& platform, ReportFeature feature, std::string_view key) {
    return DataFile(platform,
                    "decision-" + std::string(FeatureWord(feature)) + "-" + HashText(key) + ".txt");
}

// One file per entry of a pair, so that choices for several entries never overwrite each other
// and a new choice for the same entry replaces the old one.
std::string KeepPrefix(std::string_view pairName) {
    return "keep-twins-" + HashText(pairName) + "-";
}

Path KeepFile(Platform& platform, std::string_view pairName, std::string_view relative) {
    return DataFile(platform, KeepPrefix(pairName) + HashText(relative) + ".txt");
}

std::string KeepText(std::string_view pairName, const KeepChoice& choice) {
    return "keep\t" + std::string(1, static_cast<char>(choice.side)) + '\t' +
           EscapeField(pairName) + '\t' + EscapeField(choice.relative) + '\n';
}

// The choice a keep file holds for the pair; nothing for another pair's (hashes may clash) or a
// damaged file.
std::optional<KeepChoice> ParseKeep(std::string_view text, std::string_view pairName) {
    std::vector<std::string_view> fields;
    text = text.substr(0, text.find('\n'));
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != 4 || fields[0] != "keep" || (fields[1] != "E" && fields[1] != "Y"))
        return std::nullopt;
    auto name = UnescapeField(fields[2]);
    auto relative = UnescapeField(fields[3]);
    if (!name || *name != pairName || !relative)
        return std::nullopt;
    return KeepChoice{std::move(*relative), static_cast<HeldSide>(fields[1][0])};
}

} // namespace

std::string FormatHolds(const std::vector<Hold>& holds) {
    std::string text;
    for (const Hold& hold : holds) {
        text += "hold\t" + std::string(FeatureWord(hold.feature)) + '\t' + EscapeField(hold.key) +
                '\t' + EscapeField(hold.first) + '\t' + EscapeField(hold.second) + '\t' +
                std::to_string(hold.sinceNs) +
                (hold.movedFrom.empty() ? std::string() : '\t' + EscapeField(hold.movedFrom)) +
                '\n';
        for (const HeldEntry& entry : hold.entries)
            text += std::string(1, static_cast<char>(entry.side)) + '\t' +
                    EscapeField(entry.relative) + '\n';
    }
    return text;
}

std::vector<Hold> ParseHolds(std::string_view text) {
    std::vector<Hold> holds;
    bool inHold = false; // entries after a hold line that did not parse are skipped with it
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::vector<std::string_view> fields = SplitFields(line);
        if (fields[0] == "hold") {
            inHold = false;
            if ((fields.size() != 6 && fields.size() != 7) ||
                (fields[1] != "mirror" && fields[1] != "twins"))
                continue;
            Hold hold;
            hold.feature = fields[1] == "mirror" ? ReportFeature::Mirror : ReportFeature::Twin;
            auto key = UnescapeField(fields[2]);
            auto first = UnescapeField(fields[3]);
            auto second = UnescapeField(fields[4]);
            const auto [ptr, ec] = std::from_chars(
                fields[5].data(), fields[5].data() + fields[5].size(), hold.sinceNs);
            if (!key || !first || !second || ec != std::errc() ||
                ptr != fields[5].data() + fields[5].size())
                continue;
            hold.key = std::move(*key);
            hold.first = std::move(*first);
            hold.second = std::move(*second);
            if (fields.size() == 7) {
                auto moved = UnescapeField(fields[6]);
                if (!moved)
                    continue;
                hold.movedFrom = std::move(*moved);
            }
            holds.push_back(std::move(hold));
            inHold = true;
            continue;
        }
        if (!inHold || fields.size() != 2 || fields[0].size() != 1)
            continue;
        const char side = fields[0][0];
        auto relative = UnescapeField(fields[1]);
        if ((side != 'E' && side != 'Y' && side != 'M') || !relative)
            continue;
        holds.back().entries.push_back(
            HeldEntry{static_cast<HeldSide>(side), std::move(*relative)});
    }
    return holds;
}

std::vector<Hold> LoadHolds(Platform& platform) {
    const Path file = DataFile(platform, kHoldsFileName);
    if (file.empty())
        return {};
    const auto text = platform.ReadWholeFile(file);
    return text ? ParseHolds(*text) : std::vector<Hold>{};
}

std::optional<Hold> FindHold(Platform& platform, ReportFeature feature, std::string_view key,
                             std::string_view first, std::string_view second) {
    for (Hold& hold : LoadHolds(platform))
        if (hold.feature == feature && hold.key == key && hold.first == first &&
            hold.second == second)
            return std::move(hold);
    return std::nullopt;
}

ErrorCode StoreHold(Platform& platform, ReportFeature feature, std::string_view key,
                    const std::optional<Hold>& hold) {
    const Path file = DataFile(platform, kHoldsFileName);
    if (file.empty())
        return ENOENT;
    std::vector<Hold> holds = LoadHolds(platform);
    const std::vector<Hold> before = holds;
    std::erase_if(holds, [&](const Hold& h) { return h.feature == feature && h.key == key; });
    if (hold)
        holds.push_back(*hold);
    if (holds == before)
        return 0;
    if (ErrorCode error = MakeFolderChain(platform, file.parent_path()); error != 0)
        return error;
    return platform.WriteFileAtomic(file, FormatHolds(holds));
}

ErrorCode WriteHoldDecision(Platform& platform, ReportFeature feature, std::string_view key,
                            HoldDecision decision) {
    const Path file = DecisionFile(platform, feature, key);
    if (file.empty())
        return ENOENT;
    if (ErrorCode error = MakeFolderChain(platform, file.parent_path()); error != 0)
        return error;
    const char* word = decision == HoldDecision::Restore ? "restore" : "confirm";
    return platform.WriteFileAtomic(file, std::string(word) + '\t' + EscapeField(key) + '\n');
}

HoldDecision ReadHoldDecision(Platform& platform, ReportFeature feature, std::string_view key) {
    const Path file = DecisionFile(platform, feature, key);
    if (file.empty())
        return HoldDecision::None;
    const auto text = platform.ReadWholeFile(file);
    if (!text)
        return HoldDecision::None;
    const std::string_view line = std::string_view(*text).substr(0, text->find('\n'));
    const std::size_t tab = line.find('\t');
    // The key is checked too: two keys may share a hash.
    if (tab == std::string_view::npos || UnescapeField(line.substr(tab + 1)) != std::string(key))
        return HoldDecision::None;
    const std::string_view word = line.substr(0, tab);
    return word == "confirm"   ? HoldDecision::Confirm
           : word == "restore" ? HoldDecision::Restore
                               : HoldDecision::None;
}

void RemoveHoldDecision(Platform& platform, ReportFeature feature, std::string_view key) {
    const Path file = DecisionFile(platform, feature, key);
    if (!file.empty())
        platform.RemoveFile(file);
}

ErrorCode WriteKeepChoice(Platform& platform, std::string_view pairName, const KeepChoice& choice) {
    const Path file = KeepFile(platform, pairName, choice.relative);
    if (file.empty())
        return ENOENT;
    if (ErrorCode error = MakeFolderChain(platform, file.parent_path()); error != 0)
        return error;
    return platform.WriteFileAtomic(file, KeepText(pairName, choice));
}

std::vector<KeepChoice> ReadKeepChoices(Platform& platform, std::string_view pairName) {
    std::vector<KeepChoice> choices;
    const Path folder = ListFolderOf(platform);
    if (folder.empty())
        return choices;
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return choices;
    const std::string prefix = KeepPrefix(pairName);
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        if (!entry.name.starts_with(prefix) || !entry.name.ends_with(".txt"))
            continue;
        if (auto text = platform.ReadWholeFile(folder / entry.name))
            if (auto choice = ParseKeep(*text, pairName))
                choices.push_back(std::move(*choice));
    }
    // In the order of their places, so that a run acts on them the same way each time.
    std::sort(choices.begin(), choices.end(),
              [](const KeepChoice& a, const KeepChoice& b) { return a.relative < b.relative; });
    return choices;
}

void RemoveKeepChoice(Platform& platform, std::string_view pairName, const KeepChoice& choice) {
    const Path file = KeepFile(platform, pairName, choice.relative);
    if (file.empty())
        return;
    const auto text = platform.ReadWholeFile(file);
    if (text && *text == KeepText(pairName, choice))
        platform.RemoveFile(file);
}

bool ExceedsDeletionGuard(std::size_t deletions, std::size_t entries, std::uint32_t percent) {
    if (percent == 0)
        return false;
    // Rounded up, so that 50 % of 21 entries takes 11 deletions.
    const std::size_t share = (entries * percent + 99) / 100;
    return deletions >= std::max<std::size_t>(10, share);
}

} // namespace orv
