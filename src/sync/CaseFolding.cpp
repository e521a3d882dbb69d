/*
 * Decides whether a destination folder folds the case of names. CaseRuleOf maps a filesystem type
 * to a rule, and CaseRuleAt does the same for the volume holding a path. FoldsByRule answers from
 * the rule, reading the folder's own attribute where folders are marked, and returns nothing when
 * only names can tell. FoldsByNames then looks up one listed name in the other case.
 */
#include "sync/CaseFolding.h"

#include "filesvc/DriveInfo.h"

#include <array>

namespace orv {

namespace {

template <std::size_t N>
bool IsOneOf(std::string_view type, const std::array<std::string_view, N>& types) {
    for (std::string_view t : types)
        if (t == type)
            return true;
    return false;
}

char OtherCase(char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

// The name with every ASCII letter in the other case; the name itself when it has none.
std::string Swapped(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        c = OtherCase(c);
    return out;
}

// Whether a lookup of a name in another case shows the folder case-sensitive: only a name the
// listing lacks, not found.
bool ShownCaseSensitive(HeldFolder& held, const std::unordered_set<std::string>& names) {
    // Only the first name that has an unlisted swapped spelling is looked up, and its answer
    // decides. For example, with {"Readme"} the lookup is "rEADME": if it is found, the folder
    // folds; ENOENT shows it case-sensitive; any other error shows nothing. Names with no letters,
    // or whose swapped form is also listed, are skipped.
    for (const std::string& name : names) {
        const std::string other = Swapped(name);
        if (other == name || names.contains(other))
            continue;
        const Result<EntryInfo> found = held.Status(other);
        if (found)
            return false; // the same entry under another spelling
        return found.error() == ENOENT;
    }
    return false;
}

} // namespace

std::string FoldAscii(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

CaseRule CaseRuleOf(std::string_view fsType) {
    static constexpr std::array<std::string_view, 7> kNever{"xfs", "btrfs",  "ext2", "ext3",
                                                            "jfs", "nilfs2", "ramfs"};
    static constexpr std::array<std::string_view, 4> kMarked{"ext4", "f2fs", "tmpfs", "bcachefs"};
    // FoldsCase is asked first, so a type it accepts is Folds even if it also appears in a list
    // below.
    if (FoldsCase(fsType))
        return CaseRule::Folds;
    if (IsOneOf(fsType, kNever))
        return CaseRule::NeverFolds;
    if (IsOneOf(fsType, kMarked))
        return CaseRule::FoldsMarked;
    return CaseRule::Unknown;
}

CaseRule CaseRuleAt(Platform& platform, const Path& path) {
    auto volume = platform.QueryVolume(path);
    // When the volume query fails, the rule is Unknown, which leaves the answer to the names.
    return volume ? CaseRuleOf(volume->fsType) : CaseRule::Unknown;
}

std::optional<bool> FoldsByRule(CaseRule rule, HeldFolder& held) {
    switch (rule) {
    case CaseRule::Folds:
        return true;
    case CaseRule::NeverFolds:
        return false;
    case CaseRule::FoldsMarked:
        if (const Result<bool> marked = held.CaseFolded())
            return *marked;
        // An attribute that cannot be read falls through to nothing, and FoldsByNames decides.
        break;
    case CaseRule::Unknown:
        break;
    }
    return std::nullopt;
}

bool FoldsByNames(HeldFolder& held, const std::unordered_set<std::string>& names) {
    return !ShownCaseSensitive(held, names);
}

} // namespace orv
