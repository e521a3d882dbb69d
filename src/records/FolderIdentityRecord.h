#pragma once

// Where each pair side and Mirror source was found by its last run (folders.txt in the data
// folder): the folder its path resolved to and the filesystem it lay on. What a change of them
// means is the runs' business (sync/FolderIdentity.h).

#include "platform/Platform.h"
#include "res/Report.h"

#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct FolderIdentity {
    std::string path;       // the resolved folder
    std::string filesystem; // "label:<label or UUID=...>", "mount:<mount point>", or empty
    // The mount point of the filesystem holding the folder; empty when not known (a record
    // kept before it was stored). A drive not mounted leaves its folder on the filesystem
    // beneath, whose mount point differs even where neither has a label.
    std::string mountPoint{};

    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// `side` is 'E' or 'Y' for a pair's folders, 'S' for a Mirror source. Nothing when none is
// recorded or the record cannot be read.
std::optional<FolderIdentity> LoadFolderIdentity(Platform& platform, ReportFeature feature,
                                                 std::string_view key, char side);
// The same, telling a record that cannot be read (an error) from one that holds no such side
// (nothing).
Result<std::optional<FolderIdentity>> ReadFolderIdentity(Platform& platform, ReportFeature feature,
                                                         std::string_view key, char side);
// Written only when it changes.
ErrorCode StoreFolderIdentity(Platform& platform, ReportFeature feature, std::string_view key,
                              char side, const FolderIdentity& identity);

} // namespace orv
