#include "sync/TimeGranularity.h"

#include "records/RecordFile.h"
#include "records/TimeStepRecord.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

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

// A filesystem by its label or UUID, else its mount point, as the folder identities name it.
std::string FilesystemIdentity(Platform& platform, const Path& path) {
    auto volume = platform.QueryVolume(path);
    if (!volume)
        return {};
    return !volume->label.empty() ? "label:" + volume->label
                                  : "mount:" + volume->mountPoint.native();
}

// The step recorded for `identity`; nothing when none is, or the record cannot be read.
std::optional<std::int64_t> RecordedStep(Platform& platform, const std::string& identity) {
    const auto steps = LoadProbedSteps(platform);
    if (!steps)
        return std::nullopt;
    for (const ProbedStep& s : *steps)
        if (s.filesystem == identity)
            return s.stepNs;
    return std::nullopt;
}

} // namespace

TimeGrain GrainOfType(std::string_view fsType) {
    struct Row {
        std::string_view type;
        std::int64_t stepNs;
    };
    // FUSE drivers name their filesystem after themselves. fusefat shows a new file the time
    // it was given until the file is renamed or closed, so a probe cannot see its steps.
    static constexpr std::array<Row, 17> kTable{{
        {"vfat", kTwoSeconds},
        {"msdos", kTwoSeconds},
        {"fuse.fusefat", kTwoSeconds},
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
    if (const auto probed = RecordedStep(platform, FilesystemIdentity(platform, path)))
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
    const std::string identity = FilesystemIdentity(platform, folder);
    if (identity.empty())
        return false;
    // A record that cannot be read now would not take the step either; a damaged one is set
    // aside by the probe's store.
    const auto steps = LoadProbedSteps(platform);
    if (!steps)
        return steps.error() == kRecordDamaged;
    return std::none_of(steps->begin(), steps->end(),
                        [&](const ProbedStep& s) { return s.filesystem == identity; });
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
    // Without the record the next run probes again.
    (void)StoreProbedStep(platform, FilesystemIdentity(platform, temporary), step);
    return restored;
}

} // namespace orv
