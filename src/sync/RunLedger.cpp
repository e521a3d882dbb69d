#include "sync/RunLedger.h"

#include "platform/TemporaryNames.h"
#include "sync/FolderIdentity.h"
#include "sync/RunSupport.h"
#include "sync/WalkSupport.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace orv {

namespace {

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

// The runs recorded, as far as the record can be read: the runs of a record that cannot be
// read are not known, so their temporaries count as anyone's files (walked, never removed).
std::vector<RunLedgerEntry> RecordedRuns(Platform& platform) {
    auto runs = LoadRunLedger(platform);
    return runs ? std::move(*runs) : std::vector<RunLedgerEntry>{};
}

} // namespace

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
    // On disk before the call returns: a run's temporaries may appear only once the record that
    // vouches for removing them is there.
    const ErrorCode error = UpdateRunLedger(platform, [&](std::vector<RunLedgerEntry>& runs) {
        runs.push_back(record);
        return true;
    });
    return {.id = record.id,
            .recordError = error,
            .recordFile = error != 0 ? RunLedgerFile(platform) : Path()};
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
    (void)UpdateRunLedger(platform, [&](std::vector<RunLedgerEntry>& runs) {
        return std::erase_if(runs, [&](const RunLedgerEntry& r) { return r.id == id; }) > 0;
    });
}

std::unordered_set<std::string> RunIdsToSkip(Platform& platform) {
    std::lock_guard guard(LedgerLock());
    std::unordered_set<std::string> ids = LiveRuns();
    for (RunLedgerEntry& record : RecordedRuns(platform))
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
        for (RunLedgerEntry& record : RecordedRuns(platform))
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
    (void)UpdateRunLedger(platform, [&](std::vector<RunLedgerEntry>& records) {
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
        return changed || records.size() != before;
    });
}

} // namespace orv
