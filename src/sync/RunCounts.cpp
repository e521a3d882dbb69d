/*
 * Tallies and words the acts a run records. ActTap stamps each act with its feature and subject
 * and hands it to RunActs::Record, which raises the RunCounts and then calls the listener, both
 * under one mutex. The plan-mode view of gone, replaced and made paths shares that mutex.
 * DescribeCounts turns the final counts into the closing line, and DescribeAct turns a single act
 * into one plan line.
 */
#include "sync/RunCounts.h"

#include <utility>

namespace orv {

namespace {

// Only exactly 1 takes the singular: 0 gives "0 files", 1 gives "1 file", 2 gives "2 files".
std::string Noun(std::uint64_t n, std::string_view one, std::string_view many) {
    std::string text = std::to_string(n);
    text += ' ';
    text += n == 1 ? one : many;
    return text;
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view many,
                    std::string_view what) {
    std::string text = Noun(n, one, many);
    text += ' ';
    text += what;
    return text;
}

// Twin keeps old versions in history; every other feature reads as shadow copies.
const char* KeptWords(ReportFeature feature) {
    return feature == ReportFeature::Twin ? "history" : "shadow copies";
}

const char* ReasonWords(ActReason reason) {
    switch (reason) {
    case ActReason::New:
        return "new";
    case ActReason::Newer:
        return "newer";
    case ActReason::GoneFromSource:
        return "gone from the source";
    case ActReason::DeletedOtherSide:
        return "deleted in the other folder";
    case ActReason::EmptiedFolder:
        return "emptied";
    case ActReason::Expired:
        return "older than the set age";
    case ActReason::OverShare:
        return "the folder is over its share of the drive";
    case ActReason::MassDeletion:
        return "too many deletions at once: confirm or restore";
    }
    // Reached only for a value outside the listed reasons; the description then shows empty
    // parentheses.
    return "";
}

} // namespace

// Only act counts are raised here; holds, skipped and failed come from the run's reports.
void RunCounts::Add(const Act& act) {
    switch (act.kind) {
    case ActKind::Copy:
        ++copied;
        break;
    case ActKind::MakeFolder:
        ++foldersMade;
        break;
    case ActKind::Replace:
        ++replaced;
        // A Replace whose old version was kept also counts as moved away, so one act can raise two
        // counts.
        if (!act.kept.empty())
            ++movedAway;
        break;
    case ActKind::Remove:
        ++removed;
        break;
    case ActKind::RemoveFolder:
        ++foldersRemoved;
        break;
    case ActKind::MoveAway:
        ++movedAway;
        break;
    case ActKind::Trash:
        ++trashed;
        break;
    case ActKind::Hold:
        ++held;
        break;
    }
}

void RunActs::OnAct(std::function<void(const Act&)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

// The listener runs under the lock, so it sees acts one at a time in recording order. A listener
// that calls back into this RunActs would block on the same mutex.
void RunActs::Record(Act act) {
    std::lock_guard lock(mutex_);
    counts_.Add(act);
    if (listener_)
        listener_(act);
}

RunCounts RunActs::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void RunActs::MarkGone(const Path& path) {
    std::lock_guard lock(mutex_);
    gone_.insert(path.native());
    // A path the plan removes no longer reports a replacement time.
    replaced_.erase(path.native());
}

bool RunActs::IsGone(const Path& path) const {
    std::lock_guard lock(mutex_);
    if (gone_.empty())
        return false;
    for (Path level = path;; level = level.parent_path()) {
        if (gone_.contains(level.native()))
            return true;
        if (!level.has_relative_path())
            return false;
    }
}

void RunActs::MarkReplaced(const Path& path, const EntryInfo& now) {
    std::lock_guard lock(mutex_);
    replaced_[path.native()] = now;
}

std::optional<EntryInfo> RunActs::Replaced(const Path& path) const {
    std::lock_guard lock(mutex_);
    if (auto found = replaced_.find(path.native()); found != replaced_.end())
        return found->second;
    return std::nullopt;
}

// Holds no lock itself; each IsGone call takes it. It stops at the first entry that would survive.
// A listing that fails partway gives false, even when every entry seen so far was gone.
bool RunActs::WouldBeEmpty(Platform& platform, const Path& folder) const {
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return false;
    EntryInfo entry;
    while ((*reader)->Next(entry))
        if (!IsGone(folder / entry.name))
            return false;
    return (*reader)->error() == 0;
}

void RunActs::MarkMade(const Path& folder) {
    std::lock_guard lock(mutex_);
    made_.insert(folder.native());
}

bool RunActs::WouldBeMade(const Path& folder) const {
    std::lock_guard lock(mutex_);
    return made_.contains(folder.native());
}

void ActTap::operator()(ActKind kind, ActReason reason, const Path& path, const Path& source,
                        const Path& kept) const {
    // Without a run the act is dropped, neither counted nor told.
    if (run)
        run->Record(Act{.feature = feature,
                        .subject = subject,
                        .kind = kind,
                        .reason = reason,
                        .path = path,
                        .source = source,
                        .kept = kept});
}

std::string DescribeCounts(ReportFeature feature, const RunCounts& counts,
                           bool forgetsDeletesDirect) {
    std::string text;
    auto add = [&text](std::string part) {
        if (!text.empty())
            text += ", ";
        text += part;
    };
    // Forgets reads as one count, trashed or deleted by the flag. The others always show copied,
    // replaced, removed, moved and held, and show folder counts only when nonzero.
    if (feature == ReportFeature::Forgets) {
        if (forgetsDeletesDirect)
            add(Counted(counts.removed, "entry", "entries", "deleted"));
        else
            add(Counted(counts.trashed, "entry", "entries", "trashed"));
    } else {
        add(Counted(counts.copied, "file", "files", "copied"));
        add(Counted(counts.replaced, "file", "files", "replaced"));
        add(Counted(counts.removed, "file", "files", "removed"));
        add(Counted(counts.movedAway, "file", "files",
                    std::string("moved into ") + KeptWords(feature)));
        if (counts.foldersMade != 0)
            add(Counted(counts.foldersMade, "folder", "folders", "made"));
        if (counts.foldersRemoved != 0)
            add(Counted(counts.foldersRemoved, "folder", "folders", "removed"));
        add(Counted(counts.held, "deletion", "deletions", "held"));
    }
    // Every feature ends with holds, skips and failures, so a Mirror run with two copies reads "2
    // files copied, 1 file replaced" only if one file was replaced, and otherwise "0 files
    // replaced, ..., 0 holds, 0 skips, 0 failures".
    add(Noun(counts.holds, "hold", "holds"));
    add(Noun(counts.skipped, "skip", "skips"));
    add(Noun(counts.failed, "failure", "failures"));
    return text;
}

std::string DescribeAct(const Act& act) {
    std::string line;
    switch (act.kind) {
    case ActKind::Copy:
        line = "copy " + act.path.native();
        break;
    case ActKind::MakeFolder:
        line = "make folder " + act.path.native();
        break;
    case ActKind::Replace:
        line = "replace " + act.path.native();
        break;
    case ActKind::Remove:
        // Forgets removals read "delete", the others "remove".
        line = (act.feature == ReportFeature::Forgets ? "delete " : "remove ") + act.path.native();
        break;
    case ActKind::RemoveFolder:
        line = "remove folder " + act.path.native();
        break;
    case ActKind::MoveAway:
        line = std::string("move into ") + KeptWords(act.feature) + " " + act.path.native();
        break;
    case ActKind::Trash:
        line = "trash " + act.path.native();
        break;
    case ActKind::Hold:
        line = "hold " + act.path.native();
        break;
    }
    line += " (";
    line += ReasonWords(act.reason);
    // A Replace of /m/a.txt from /src/a.txt kept at /s/a.txt reads "replace /m/a.txt (newer: from
    // /src/a.txt; old version to /s/a.txt)".
    if (!act.source.empty())
        line += ": from " + act.source.native();
    // A trash entry's place is the trash's own choice, which a plan cannot foresee: the line
    // stays the same in a plan and in the run (the journal keeps the place).
    if (!act.kept.empty() && act.kind != ActKind::Trash)
        line += (act.kind == ActKind::Replace ? "; old version to " : ": to ") + act.kept.native();
    line += ")";
    return line;
}

} // namespace orv
