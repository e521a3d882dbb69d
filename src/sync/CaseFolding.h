#pragma once

// Whether a destination folder may fold the case of names. It is taken to fold unless shown
// case-sensitive: a wrong "folds" costs a lookup per name, while a wrong "case-sensitive" lets
// two source names that differ only in case overwrite each other there (exFAT through FUSE
// shows the type "fuseblk", which says nothing of it).

#include "platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orv {

enum class CaseRule : std::uint8_t {
    Folds,       // vfat, exfat, ntfs (folds for new names whatever Linux shows), cifs, fuseblk
    NeverFolds,  // xfs, btrfs, ext2, ext3, ...
    FoldsMarked, // ext4, f2fs, tmpfs: only folders carrying the case-folding attribute fold
    Unknown,     // anything else: an existing name looked up in another case tells
};

CaseRule CaseRuleOf(std::string_view fsType);

// The name with its ASCII letters in lower case.
std::string FoldAscii(std::string_view name);

// The rule for the filesystem holding `path`; Unknown when its type cannot be read.
CaseRule CaseRuleAt(Platform& platform, const Path& path);

// Whether the existing folder `held` folds case by its filesystem's rule alone, or by its own
// attribute where the filesystem marks folders and the attribute can be read; nothing when
// only its names can tell (FoldsByNames).
std::optional<bool> FoldsByRule(CaseRule rule, HeldFolder& held);

// Looks up one of the folder's `names` that has ASCII letters in another ASCII case: the
// folder is case-sensitive only when that name is not found; it folds when no name can tell.
bool FoldsByNames(HeldFolder& held, const std::unordered_set<std::string>& names);

} // namespace orv
