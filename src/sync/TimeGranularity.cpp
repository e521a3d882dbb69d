#include "sync/TimeGranularity.h"

#include "filesvc/PathUtil.h"
#include "sync/RunSupport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace orv {

namespace {

constexpr std::int64_t kTwoSeconds = 2 * kNsPerSecond;

std::int64_t FloorDiv(std::int64_t value, std::int64_t step) {
    std::int64_t q = value / step;
    if (value % step < 0)
        --q;
    return q;
}

bool IsWholeSecond(std::int64_t ns) {
    return ns % kNsPerSecond == 0;
}

bool AgreeAt(std::int64_t a, std::int64_t b, std::int64_t step, bool rounds) {
    const std::int64_t stepA = FloorDiv(a, step);
    const std::int64_t stepB = FloorDiv(b, step);
    if (stepA == stepB)
        return true;
    // Archives and cameras keep whole seconds: such a time stands for its whole second.
    if ((IsWholeSecond(a) || IsWholeSecond(b)) &&
        FloorDiv(a, kNsPerSecond) == FloorDiv(b, kNsPerSecond))
        return true;
    return rounds && (stepA - stepB == 1 || stepB - stepA == 1);
}

// The data folder's record of probed filesystems: "<identity>\t<step in ns>" lines.
Path GrainFile(Platform& platform) {
    const Path folder = ListFolderOf(platform);
    return folder.empty() ? Path() : folder / "granularity.txt";
}

// A filesystem by its label or UUID, else its mount point, as the folder identities name it.
std::string FilesystemIdentity(Platform& platform, const Path& path) {
    auto volume = platform.QueryVolume(path);
    if (!volume)
        return {};
    std::string identity =
        !volume->label.empty() ? "label:" + volume->label : "mount:" + volume->mountPoint.native();
    for (char& c : identity)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return identity;
}

using GrainRecords = std::vector<std::pair<std::string, std::int64_t>>;

GrainRecords LoadRecords(Platform& platform) {
    GrainRecords records;
    const Path file = GrainFile(platform);
    auto text = file.empty() ? Result<std::string>::Error(ENOENT) : platform.ReadWholeFile(file);
    if (!text)
        return records;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string_view::npos)
            continue;
        std::int64_t step = 0;
        const std::string_view number = line.substr(tab + 1);
        auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), step);
        if (ec == std::errc() && ptr == number.data() + number.size() && step > 0)
            records.emplace_back(std::string(line.substr(0, tab)), step);
    }
    return records;
}

const std::int64_t* FindRecord(const GrainRecords& records, const std::string& identity) {
    for (const auto& [name, step] : records)
        if (name == identity)
            return &step;
    return nullptr;
}

void StoreRecord(Platform& platform, const std::string& identity, std::int64_t step) {
    const Path file = GrainFile(platform);
    if (file.empty() || identity.empty())
        return;
    GrainRecords records = LoadRecords(platform);
    bool found = false;
    for (auto& [name, kept] : records)
        if (name == identity) {
            kept = step;
            found = true;
        }
    if (!found)
        records.emplace_back(identity, step);
    if (MakeFolderChain(platform, file.parent_path()) != 0)
        return;
    std::string text;
    for (const auto& [name, kept] : records)
        text += name + '\t' + std::to_string(kept) + '\n';
    platform.WriteFileAtomic(file, text); // without it the next run probes again
}

} // namespace

TimeGrain GrainOfType(std::string_view fsType) {
    struct Row {
        std::string_view type;
        std::int64_t stepNs;
    };
    static constexpr std::array<Row, 16> kTable{{
        {"vfat", kTwoSeconds},
        {"msdos", kTwoSeconds},
        {"exfat", kNsPerSecond},
        {"fuseblk", kNsPerSecond},
        {"fuse.sshfs", kNsPerSecond},
        {"sshfs", kNsPerSecond},
        {"ntfs", 100},
        {"ntfs3", 100},
        {"cifs", 100},
        {"smb3", 100},
        {"ext4", 1},
        {"xfs", 1},
        {"btrfs", 1},
        {"tmpfs", 1},
        {"f2fs", 1},
        {"bcachefs", 1},
    }};
    for (const Row& row : kTable)
        if (row.type == fsType)
            return TimeGrain{row.stepNs, row.stepNs == kTwoSeconds};
    return TimeGrain{};
}

TimeGrain GrainAt(Platform& platform, const Path& path) {
    auto volume = platform.QueryVolume(path);
    TimeGrain grain = GrainOfType(volume ? volume->fsType : std::string_view());
    const GrainRecords records = LoadRecords(platform);
    if (const std::int64_t* probed = FindRecord(records, FilesystemIdentity(platform, path)))
        grain.stepNs = std::max(grain.stepNs, *probed);
    return grain;
}

Newer CompareVersions(std::int64_t firstNs, std::uint64_t firstSize, const TimeGrain& first,
                      std::int64_t secondNs, std::uint64_t secondSize, const TimeGrain& second) {
    const std::int64_t step = std::max<std::int64_t>({first.stepNs, second.stepNs, 1});
    const bool rounds = first.rounds || second.rounds;
    if (firstSize == secondSize && AgreeAt(firstNs, secondNs, step, rounds))
        return Newer::Neither;
    if (firstNs == secondNs)
        return Newer::Neither;
    return firstNs > secondNs ? Newer::First : Newer::Second;
}

std::vector<std::int64_t> RoundedRecordSeconds(std::int64_t survivorNs, bool survivorRounds,
                                               bool recordedRounds, std::int64_t stepNs) {
    std::vector<std::int64_t> seconds;
    const std::int64_t stepSeconds = std::max<std::int64_t>(stepNs / kNsPerSecond, 1);
    const std::int64_t survivor = FloorDiv(survivorNs, kNsPerSecond);
    if (survivorRounds && IsWholeSecond(survivorNs) && survivor % stepSeconds == 0) {
        // The survivor took the recorded time rounded down or up to its step.
        for (std::int64_t s = survivor - stepSeconds; s < survivor + stepSeconds; ++s)
            seconds.push_back(s);
    }
    if (recordedRounds) {
        // The record holds the survivor's time rounded down or up.
        const std::int64_t down = FloorDiv(survivor, stepSeconds) * stepSeconds;
        seconds.push_back(down);
        seconds.push_back(down + stepSeconds);
    }
    return seconds;
}

std::int64_t StepFromProbe(std::int64_t setNs, std::int64_t readNs) {
    const std::int64_t distance = setNs > readNs ? setNs - readNs : readNs - setNs;
    if (distance > kTwoSeconds)
        return 0;
    if (readNs == setNs)
        return 1;
    if (!IsWholeSecond(readNs)) {
        // The finest power of ten below a second that the time read back is a multiple of.
        std::int64_t step = 1;
        while (step < kNsPerSecond / 10 && readNs % (step * 10) == 0)
            step *= 10;
        return step;
    }
    // The odd second set came back as an even one: two-second steps.
    return FloorDiv(readNs, kNsPerSecond) % 2 != FloorDiv(setNs, kNsPerSecond) % 2 ? kTwoSeconds
                                                                                   : kNsPerSecond;
}

bool NeedsGrainProbe(Platform& platform, const Path& folder) {
    if (GrainFile(platform).empty())
        return false;
    const std::string identity = FilesystemIdentity(platform, folder);
    return !identity.empty() && FindRecord(LoadRecords(platform), identity) == nullptr;
}

bool ProbeGrain(Platform& platform, const Path& temporary, TimeGrain& grain) {
    const Result<EntryInfo> before = platform.Status(temporary);
    if (!before)
        return false;
    const std::int64_t realNs = before->mtimeNs;
    // An odd second with a sub-second part that no coarser step keeps whole (and that rounds
    // down to the nearest second); near the clock's now, which every filesystem can hold.
    const std::int64_t second = FloorDiv(platform.NowNs(), kNsPerSecond) | 1;
    const std::int64_t setNs = second * kNsPerSecond + 123456789;
    if (platform.SetLastWriteTime(temporary, setNs) != 0)
        return true; // refused (not the owner there): the copy keeps its own time
    auto read = platform.Status(temporary);
    const bool restored = platform.SetLastWriteTime(temporary, realNs) == 0;
    if (!read)
        return restored;
    const std::int64_t step = StepFromProbe(setNs, read->mtimeNs);
    if (step == 0)
        return restored;
    grain.stepNs = std::max(grain.stepNs, step);
    StoreRecord(platform, FilesystemIdentity(platform, temporary), step);
    return restored;
}

} // namespace orv
