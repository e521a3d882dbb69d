#include "sync/FolderIdentity.h"

#include "filesvc/PathUtil.h"
#include "sync/RecordFields.h"
#include "sync/RunSupport.h"

#include <vector>

namespace orv {

namespace {

struct Line {
    std::string feature;
    std::string key;
    std::string side;
    FolderIdentity identity;
};

Path IdentityFile(Platform& platform) {
    const Path folder = ListFolderOf(platform);
    return folder.empty() ? Path() : folder / "folders.txt";
}

// Fields are tab separated; a tab or line break inside one is stored as a space (paths and
// names holding them are refused when registered).
std::string Field(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

std::vector<Line> Load(Platform& platform) {
    std::vector<Line> lines;
    const Path file = IdentityFile(platform);
    auto text = file.empty() ? Result<std::string>::Error(ENOENT) : platform.ReadWholeFile(file);
    if (!text)
        return lines;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.emplace_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        // Records kept before the mount point was stored have five fields.
        if (fields.size() == 5 || fields.size() == 6)
            lines.push_back(Line{fields[0],
                                 fields[1],
                                 fields[2],
                                 {fields[3], fields[4], fields.size() == 6 ? fields[5] : ""}});
    }
    return lines;
}

} // namespace

std::optional<FolderIdentity> IdentityOf(Platform& platform, const Path& folder) {
    auto status = platform.Status(folder);
    if (!status || !status->IsFolder())
        return std::nullopt;
    FolderIdentity identity{folder.native(), {}};
    if (auto volume = platform.QueryVolume(folder)) {
        identity.filesystem = !volume->label.empty() ? "label:" + volume->label
                                                     : "mount:" + volume->mountPoint.native();
        identity.mountPoint = volume->mountPoint.native();
    }
    return identity;
}

bool HasMoved(const FolderIdentity& before, const FolderIdentity& now) {
    if (before.path != now.path)
        return true;
    if (!before.mountPoint.empty() && !now.mountPoint.empty() &&
        before.mountPoint != now.mountPoint)
        return true;
    if (before.filesystem.empty() || now.filesystem.empty())
        return false;
    const auto kind = [](const std::string& fs) { return fs.substr(0, fs.find(':')); };
    return kind(before.filesystem) == kind(now.filesystem) && before.filesystem != now.filesystem;
}

bool IsEmptyStandIn(Platform& platform, const Path& folder) {
    auto info = platform.Status(folder);
    auto parent = platform.Status(folder.parent_path());
    if (!info || !parent || info->device != parent->device)
        return false;
    auto reader = platform.OpenFolder(folder);
    EntryInfo entry;
    return reader && !(*reader)->Next(entry) && (*reader)->error() == 0;
}

std::optional<FolderIdentity> LoadFolderIdentity(Platform& platform, ReportFeature feature,
                                                 std::string_view key, char side) {
    const std::string k = Field(key);
    for (Line& line : Load(platform))
        if (line.feature == FeatureWord(feature) && line.key == k &&
            line.side == std::string(1, side))
            return std::move(line.identity);
    return std::nullopt;
}

ErrorCode StoreFolderIdentity(Platform& platform, ReportFeature feature, std::string_view key,
                              char side, const FolderIdentity& identity) {
    const Path file = IdentityFile(platform);
    if (file.empty())
        return ENOENT;
    std::vector<Line> lines = Load(platform);
    const std::string k = Field(key);
    const std::string s(1, side);
    const FolderIdentity stored{Field(identity.path), Field(identity.filesystem),
                                Field(identity.mountPoint)};
    bool found = false;
    for (Line& line : lines) {
        if (line.feature == FeatureWord(feature) && line.key == k && line.side == s) {
            if (line.identity == stored)
                return 0; // written only when it changes
            line.identity = stored;
            found = true;
        }
    }
    if (!found)
        lines.push_back(Line{std::string(FeatureWord(feature)), k, s, stored});
    if (ErrorCode error = MakeFolderChain(platform, file.parent_path()); error != 0)
        return error;
    std::string text;
    for (const Line& line : lines)
        text += line.feature + '\t' + line.key + '\t' + line.side + '\t' + line.identity.path +
                '\t' + line.identity.filesystem + '\t' + line.identity.mountPoint + '\n';
    return platform.WriteFileAtomic(file, text);
}

} // namespace orv
