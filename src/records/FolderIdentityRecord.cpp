/*
 * Keeps one line per feature, key and side in the folders record, with six fields each: feature
 * word, key, one-letter side, then the identity's path, filesystem and mount point. Lookups load
 * the whole record and take the first matching line. StoreFolderIdentity replaces that line's
 * identity or appends a new line within one UpdateRecord call, and reports no change when the
 * identity is already equal.
 */
#include "records/FolderIdentityRecord.h"

#include "records/RecordFile.h"
#include "records/RecordFiles.h"

#include <vector>

namespace orv {

namespace {

// Fields as stored. Side stays a string, so a malformed side simply matches nothing in IsOf.
struct Line {
    std::string feature;
    std::string key;
    std::string side;
    FolderIdentity identity;

    friend bool operator==(const Line&, const Line&) = default;
};

std::optional<std::vector<Line>> ParseLines(const std::vector<RecordFields>& lines) {
    std::vector<Line> out;
    for (const RecordFields& f : lines) {
        // Any line without exactly six fields rejects the whole record.
        if (f.size() != 6)
            return std::nullopt;
        out.push_back(Line{f[0], f[1], f[2], {f[3], f[4], f[5]}});
    }
    return out;
}

// Earlier versions stored the fields as they were, with a tab or line break inside one turned
// into a space, and lines kept before the mount point was stored have five fields.
std::optional<std::vector<Line>> ParseEarlierLines(std::string_view text) {
    std::vector<Line> out;
    for (std::string_view line : SplitLines(text)) {
        const std::vector<std::string_view> f = SplitTabs(line);
        // A five-field line gets an empty mount point, which FolderIdentity reads as not known.
        if (f.size() != 5 && f.size() != 6)
            return std::nullopt;
        out.push_back(Line{std::string(f[0]),
                           std::string(f[1]),
                           std::string(f[2]),
                           {std::string(f[3]), std::string(f[4]),
                            f.size() == 6 ? std::string(f[5]) : std::string()}});
    }
    return out;
}

std::vector<RecordFields> FormatLines(const std::vector<Line>& lines) {
    std::vector<RecordFields> out;
    for (const Line& l : lines)
        out.push_back({l.feature, l.key, l.side, l.identity.path, l.identity.filesystem,
                       l.identity.mountPoint});
    return out;
}

// Kept aside by the next change only: every pair a run looks at must find it unreadable, so
// that none takes a side whose place is not known for one in place.
constexpr RecordFormat<std::vector<Line>> kFormat{"folders", ParseLines, ParseEarlierLines,
                                                  FormatLines, true};

RecordPlace Place(Platform& platform) {
    const Path folder = DataFolderOf(platform);
    return {.file = folder.empty() ? Path() : folder / std::string(kFolderIdentitiesFile)};
}

// The side must be exactly one character, so a stored side of "EY" or "" never matches.
bool IsOf(const Line& line, ReportFeature feature, std::string_view key, char side) {
    return line.feature == FeatureWord(feature) && line.key == key && line.side.size() == 1 &&
           line.side[0] == side;
}

} // namespace

Result<std::optional<FolderIdentity>> ReadFolderIdentity(Platform& platform, ReportFeature feature,
                                                         std::string_view key, char side) {
    using R = Result<std::optional<FolderIdentity>>;
    auto lines = LoadRecord(platform, Place(platform), kFormat);
    // A record that does not exist yet reads as holding no identity; every other load error is
    // passed back.
    if (!lines)
        return IsNotFound(lines.error()) ? R(std::nullopt) : R::Error(lines.error());
    for (Line& line : *lines)
        if (IsOf(line, feature, key, side))
            return R(std::move(line.identity));
    return R(std::nullopt);
}

std::optional<FolderIdentity> LoadFolderIdentity(Platform& platform, ReportFeature feature,
                                                 std::string_view key, char side) {
    auto identity = ReadFolderIdentity(platform, feature, key, side);
    // Collapses any error to nothing; callers that need the difference use ReadFolderIdentity.
    return identity ? std::move(*identity) : std::nullopt;
}

ErrorCode StoreFolderIdentity(Platform& platform, ReportFeature feature, std::string_view key,
                              char side, const FolderIdentity& identity) {
    return UpdateRecord<std::vector<Line>>(
        platform, Place(platform), kFormat, [&](std::vector<Line>& lines) {
            for (Line& line : lines) {
                if (IsOf(line, feature, key, side)) {
                    // Returning false tells UpdateRecord nothing changed when the stored identity
                    // is already equal.
                    if (line.identity == identity)
                        return false;
                    line.identity = identity;
                    return true;
                }
            }
            // With no line yet for this feature, key and side, appends one using the feature's
            // word and the side as a one-letter string.
            lines.push_back(Line{std::string(FeatureWord(feature)), std::string(key),
                                 std::string(1, side), identity});
            return true;
        });
}

} // namespace orv
