#include "sync/RunLedger.h"

#include "filesvc/PathUtil.h"
#include "platform/TemporaryNames.h"
#include "sync/FolderIdentity.h"
#include "sync/RecordFields.h"
#include "sync/RunSupport.h"
#include "sync/WalkSupport.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <random>

namespace orv {

namespace {

constexpr std::string_view kRunsFileName = "runs.txt";

// One process's runs: the record file is rewritten by the timer thread (a run's start and
// end) and by workers (a sweep's outcome), so each rewrite reads, changes and writes under
// this lock. Other processes keep out through the instance lock.
std::mutex& LedgerLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<std::string>& LiveRuns() {
    static std::unordered_set<std::string> live;
    return live;
}

Path RunsFile(Platform& platform) {
    const Path folder = ListFolderOf(platform);
    return folder.empty() ? Path() : folder / std::string(kRunsFileName);
}

// Under the lock. The file goes when no record is left.
ErrorCode StoreRecords(Platform& platform, const std::vector<RunLedgerEntry>& records) {
    const Path file = RunsFile(platform);
    if (file.empty())
        return ENOENT;
    if (records.empty()) {
        const ErrorCode error = platform.RemoveFile(file);
        return IsNotFound(error) ? 0 : error;
    }
    if (ErrorCode error = MakeFolderChain(platform, file.parent_path()); error != 0)
        return error;
    // Synced, with its folder, before the call returns: a run's temporaries may appear only
    // once the record that vouches for removing them is on disk.
    return platform.WriteFileAtomic(file, FormatRunLedger(records));
}

// The filesystem `folder` or its nearest existing parent lies on, and that parent.
RunRoot RootAtStart(Platform& platform, const Path& path) {
    RunRoot root{path, path, {}};
    for (Path level = path;; level = level.parent_path()) {
        if (auto identity = IdentityOf(platform, level)) {
            root.anchor = level;
            root.filesystem = identity->filesystem;
            return root;
        }
        if (!level.has_relative_path())
            return root;
    }
}

enum class RootState : std::uint8_t { Sweep, Keep, Drop };

// A root that stands: on another filesystem of the same kind of name now, what the run wrote
// is not there (dropped); named another way (a drive's label against the mount folder its
// absence leaves), it may come back (kept).
RootState JudgeStandingRoot(Platform& platform, const RunRoot& root) {
    auto now = IdentityOf(platform, root.path);
    if (!now)
        return RootState::Keep;
    if (HasMoved(FolderIdentity{root.path.native(), root.filesystem}, *now))
        return RootState::Drop;
    if (!root.filesystem.empty() && !now->filesystem.empty() && root.filesystem != now->filesystem)
        return RootState::Keep;
    return RootState::Sweep;
}

RootState JudgeRoot(Platform& platform, const RunRoot& root) {
    auto status = platform.Status(root.path);
    if (status && status->IsFolder())
        return JudgeStandingRoot(platform, root);
    if (status || !IsNotFound(status.error()))
        return RootState::Keep; // something else stands there, or cannot be seen: wait
    // Absent. A root that stood at the run's start is on a drive not here now; one that did
    // not was never made (or went since) where its parent still stands.
    if (root.anchor == root.path)
        return RootState::Keep;
    auto anchor = platform.Status(root.anchor);
    return anchor && anchor->IsFolder() ? RootState::Drop : RootState::Keep;
}

// Removes below `folder` (on `device`) the temporaries of `ids`; false when anything was left
// unseen or could not be removed.
bool SweepFolder(CopyContext& context, const Path& folder, std::uint64_t device,
                 const std::unordered_set<std::string>& ids) {
    Platform& platform = context.platform;
    if ((GetJobState(context.job) & kJobCancel) != 0) {
        context.cancelled = true;
        return false;
    }
    // A folder that cannot be read is passed over for good: trying again on every run would
    // walk the whole root each time for a folder no run of ours could list either.
    auto reader = platform.OpenFolderKinds(folder);
    if (!reader)
        return true;
    bool complete = true;
    std::vector<Path> below;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        const auto id = TemporaryRunId(entry.name);
        const bool ours = id && ids.contains(std::string(*id));
        if ((*reader)->statusError() != 0) {
            complete = complete && !ours;
            continue;
        }
        if (entry.IsFolder()) {
            if (entry.device == device)
                below.push_back(folder / entry.name);
            continue;
        }
        if (!ours)
            continue;
        const Path path = folder / entry.name;
        if (const ErrorCode error = platform.RemoveFile(path); error != 0 && !IsNotFound(error)) {
            walk::ReportFailure(context, ReportCode::EntryNotDeleted, path, error);
            complete = false;
        } else {
            context.wrote = true;
        }
    }
    if ((*reader)->error() != 0)
        complete = false;
    reader->reset(); // one open folder per level at most
    for (const Path& child : below)
        complete = SweepFolder(context, child, device, ids) && complete;
    return complete;
}

} // namespace

std::string FormatRunLedger(const std::vector<RunLedgerEntry>& records) {
    std::string text;
    for (const RunLedgerEntry& record : records) {
        text += "run\t" + record.id + '\t' + std::string(FeatureWord(record.feature)) + '\t' +
                std::to_string(record.startedNs) + '\n';
        for (const RunRoot& root : record.roots)
            text += "root\t" + EscapeField(root.path.native()) + '\t' +
                    EscapeField(root.anchor.native()) + '\t' + EscapeField(root.filesystem) + '\n';
    }
    return text;
}

std::vector<RunLedgerEntry> ParseRunLedger(std::string_view text) {
    std::vector<RunLedgerEntry> records;
    bool inRecord = false; // roots after a run line that did not parse go with it
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::vector<std::string_view> fields = SplitFields(line);
        if (fields[0] == "run") {
            inRecord = false;
            if (fields.size() != 4 || !IsRunId(fields[1]) ||
                (fields[2] != "mirror" && fields[2] != "twins"))
                continue;
            RunLedgerEntry record;
            record.id = std::string(fields[1]);
            record.feature = fields[2] == "mirror" ? ReportFeature::Mirror : ReportFeature::Twin;
            const auto [ptr, ec] = std::from_chars(
                fields[3].data(), fields[3].data() + fields[3].size(), record.startedNs);
            if (ec != std::errc() || ptr != fields[3].data() + fields[3].size())
                continue;
            records.push_back(std::move(record));
            inRecord = true;
        } else if (fields[0] == "root" && inRecord && fields.size() == 4) {
            auto path = UnescapeField(fields[1]);
            auto anchor = UnescapeField(fields[2]);
            auto filesystem = UnescapeField(fields[3]);
            if (path && anchor && filesystem && Path(*path).is_absolute())
                records.back().roots.push_back(
                    RunRoot{std::move(*path), std::move(*anchor), std::move(*filesystem)});
        }
    }
    return records;
}

std::vector<RunLedgerEntry> LoadRunRecords(Platform& platform) {
    const Path file = RunsFile(platform);
    if (file.empty())
        return {};
    auto text = platform.ReadWholeFile(file);
    return text ? ParseRunLedger(*text) : std::vector<RunLedgerEntry>{};
}

std::string NewRunId() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string id(kRunIdLength, 'x');
    for (char& c : id)
        c = kLetters[pick(generator)];
    return id;
}

RunStart StartRunRecord(Platform& platform, ReportFeature feature, const std::vector<Path>& roots) {
    RunLedgerEntry record{NewRunId(), feature, platform.NowNs(), {}};
    for (const Path& path : roots)
        if (!path.empty() && path.is_absolute() &&
            std::none_of(record.roots.begin(), record.roots.end(),
                         [&](const RunRoot& r) { return r.path == path; }))
            record.roots.push_back(RootAtStart(platform, path));
    std::lock_guard guard(LedgerLock());
    LiveRuns().insert(record.id);
    if (record.roots.empty())
        return {.id = record.id, .recordError = 0, .recordFile = {}}; // writes nowhere
    std::vector<RunLedgerEntry> records = LoadRunRecords(platform);
    records.push_back(record);
    const ErrorCode error = StoreRecords(platform, records);
    return {.id = record.id,
            .recordError = error,
            .recordFile = error != 0 ? RunsFile(platform) : Path()};
}

std::string StartRunRecord(Platform& platform, AppEvents& events, ReportFeature feature,
                           const std::vector<Path>& roots) {
    const RunStart run = StartRunRecord(platform, feature, roots);
    if (run.recordError != 0)
        events.Report(Report{.code = ReportCode::RunLedgerNotWritten,
                             .feature = feature,
                             .path = run.recordFile.native(),
                             .error = run.recordError});
    return run.id;
}

void EndRunRecord(Platform& platform, std::string_view id, bool finished) {
    std::lock_guard guard(LedgerLock());
    LiveRuns().erase(std::string(id));
    if (!finished)
        return;
    std::vector<RunLedgerEntry> records = LoadRunRecords(platform);
    const auto gone = std::remove_if(records.begin(), records.end(),
                                     [&](const RunLedgerEntry& r) { return r.id == id; });
    if (gone == records.end())
        return;
    records.erase(gone, records.end());
    StoreRecords(platform, records);
}

std::unordered_set<std::string> RunIdsToSkip(Platform& platform) {
    std::lock_guard guard(LedgerLock());
    std::unordered_set<std::string> ids = LiveRuns();
    for (RunLedgerEntry& record : LoadRunRecords(platform))
        ids.insert(std::move(record.id));
    return ids;
}

bool IsRunTemporary(std::string_view name, const std::unordered_set<std::string>& ids) {
    const auto id = TemporaryRunId(name);
    if (!id)
        return false;
    const std::string key(*id);
    if (ids.contains(key))
        return true;
    std::lock_guard guard(LedgerLock());
    return LiveRuns().contains(key);
}

void SweepUnfinishedRuns(CopyContext& context, ReportFeature feature, std::string_view currentId) {
    Platform& platform = context.platform;
    std::vector<RunLedgerEntry> left;
    {
        std::lock_guard guard(LedgerLock());
        for (RunLedgerEntry& record : LoadRunRecords(platform))
            if (record.feature == feature && record.id != currentId &&
                !LiveRuns().contains(record.id))
                left.push_back(std::move(record));
    }
    if (left.empty())
        return;

    // Each root with the ids of every leftover run that may have written there.
    struct Done {
        std::string id;
        Path root;
    };
    std::vector<Done> done;
    for (const RunLedgerEntry& record : left) {
        for (const RunRoot& root : record.roots) {
            const RootState state = JudgeRoot(platform, root);
            if (state == RootState::Keep)
                continue;
            if (state == RootState::Sweep) {
                auto status = platform.Status(root.path);
                if (!status || !SweepFolder(context, root.path, status->device, {record.id}))
                    continue;
            }
            done.push_back(Done{record.id, root.path});
        }
    }

    std::lock_guard guard(LedgerLock());
    std::vector<RunLedgerEntry> records = LoadRunRecords(platform);
    bool changed = false;
    for (RunLedgerEntry& record : records) {
        const auto before = record.roots.size();
        std::erase_if(record.roots, [&](const RunRoot& root) {
            return std::any_of(done.begin(), done.end(), [&](const Done& d) {
                return d.id == record.id && d.root == root.path;
            });
        });
        changed = changed || record.roots.size() != before;
    }
    const auto before = records.size();
    std::erase_if(records, [&](const RunLedgerEntry& record) {
        return record.roots.empty() &&
               std::any_of(left.begin(), left.end(),
                           [&](const RunLedgerEntry& l) { return l.id == record.id; });
    });
    changed = changed || records.size() != before;
    if (changed)
        StoreRecords(platform, records);
}

} // namespace orv
