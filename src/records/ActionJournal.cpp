/*
 * Keeps the action journal in memory behind one mutex, taken for the whole body of every method.
 * Each run is stored with its entries and the set of subjects they named, in the order the runs
 * began. BeginRun hands out increasing ids and sizes the per-action counts; Record and EndRun find
 * the run by id and return ENOENT for an unknown one. Queries return copies built by Summary. Span
 * and Prune share one size estimate: 64 bytes per run and per entry, plus the lengths of each
 * entry's strings.
 */
#include "records/ActionJournal.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

namespace orv {

namespace {

// Position i holds the word for the JournalAction whose value is i, and the casts below rely on
// that in both directions. The table must follow the enum's order, and its size sets the length of
// each run's counts.
constexpr std::array<std::string_view, 12> kActionWords = {
    "copied",         "replaced", "removed", "moved",  "trashed",  "folder-made",
    "folder-removed", "held",     "skipped", "failed", "restored", "restored-beside"};

// Position i holds the word for the JournalReason whose value is i, so this table must follow the
// enum's order.
constexpr std::array<std::string_view, 10> kReasonWords = {
    "new",     "newer",      "gone-from-source", "deleted-other-side", "emptied-folder",
    "expired", "over-share", "mass-deletion",    "reported",           "undo"};

template <typename E, std::size_t N>
std::optional<E> FromWord(const std::array<std::string_view, N>& words, std::string_view word) {
    // Linear scan: the index of the first equal word becomes the enum value, so "moved" at index 3
    // gives JournalAction::MovedAway. An unknown word gives nothing.
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == word)
            return static_cast<E>(i);
    return std::nullopt;
}

// An empty filter matches every entry. Feature, sinceS and limit are checked per run in Runs, not
// here.
bool Matches(const JournalEntry& entry, const JournalFilter& filter) {
    if (filter.action && entry.action != *filter.action)
        return false;
    if (!filter.pathPrefix.empty() && !PathIsAtOrBelow(entry.path, filter.pathPrefix))
        return false;
    return true;
}

// An estimate, not the size any store actually uses: 64 bytes of fixed cost plus each string's
// length. An entry with a 5-character subject, a 10-byte path and nothing else counts 79.
std::uint64_t BytesOf(const JournalEntry& entry) {
    return 64 + entry.subject.size() + entry.path.native().size() + entry.source.native().size() +
           entry.kept.native().size() + entry.note.size();
}

class MemoryActionJournal final : public ActionJournal {
public:
    // Ids start at 1 and grow by one per run, so 0 never names a run. Ids are not reused after
    // Prune drops runs.
    Result<std::int64_t> BeginRun(const JournalRunStart& start) override {
        const std::lock_guard lock(mutex_);
        JournalRun run;
        run.id = ++lastId_;
        run.start = start;
        // One slot per action word, so Record can index counts by any JournalAction value.
        run.counts.assign(kActionWords.size(), 0);
        runs_.push_back(Stored{run, {}, {}});
        return run.id;
    }

    ErrorCode Record(JournalEntry entry) override {
        const std::lock_guard lock(mutex_);
        Stored* stored = Find(entry.run);
        if (!stored)
            return ENOENT;
        // Numbers a run's entries 1, 2, 3… in the order Record stored them, overwriting any seq
        // the caller set.
        entry.seq = static_cast<std::int64_t>(stored->entries.size()) + 1;
        ++stored->run.counts[static_cast<std::size_t>(entry.action)];
        // The set keeps each subject once and in sorted order, which is the order Summary joins
        // them in.
        if (!entry.subject.empty())
            stored->subjects.insert(entry.subject);
        stored->entries.push_back(std::move(entry));
        return 0;
    }

    ErrorCode EndRun(std::int64_t run, std::int64_t endedS, std::string_view result) override {
        const std::lock_guard lock(mutex_);
        Stored* stored = Find(run);
        if (!stored)
            return ENOENT;
        stored->run.endedS = endedS;
        stored->run.result = std::string(result);
        return 0;
    }

    Result<std::vector<JournalRun>> Runs(const JournalFilter& filter) override {
        const std::lock_guard lock(mutex_);
        std::vector<JournalRun> runs;
        // Walks backwards because runs_ holds runs in the order they began, and callers get them
        // newest first.
        for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
            if (!filter.feature.empty() && it->run.start.feature != filter.feature)
                continue;
            if (filter.sinceS && it->run.start.startedS < *filter.sinceS)
                continue;
            // When the filter names an action or a path, a run is listed only if at least one of
            // its entries matches both.
            if ((filter.action || !filter.pathPrefix.empty()) &&
                std::none_of(it->entries.begin(), it->entries.end(),
                             [&](const JournalEntry& e) { return Matches(e, filter); }))
                continue;
            runs.push_back(Summary(*it));
            // A limit of 0 never equals the size after a push, so it means no limit. With a limit
            // of 2 the walk stops after the two newest matching runs.
            if (filter.limit && runs.size() == filter.limit)
                break;
        }
        return runs;
    }

    Result<std::optional<JournalRun>> RunOf(std::int64_t run) override {
        const std::lock_guard lock(mutex_);
        const Stored* stored = Find(run);
        if (!stored)
            return std::optional<JournalRun>{};
        return std::optional<JournalRun>{Summary(*stored)};
    }

    Result<std::vector<JournalEntry>> Entries(std::int64_t run,
                                              const JournalFilter& filter) override {
        const std::lock_guard lock(mutex_);
        std::vector<JournalEntry> entries;
        if (const Stored* stored = Find(run))
            for (const JournalEntry& entry : stored->entries)
                if (Matches(entry, filter))
                    entries.push_back(entry);
        return entries;
    }

    Result<JournalSpan> Span() override {
        const std::lock_guard lock(mutex_);
        JournalSpan span;
        for (const Stored& stored : runs_) {
            span.runs += 1;
            span.entries += stored.entries.size();
            // Unqualified BytesOf resolves to the per-run estimate below, which already includes
            // the entries.
            span.bytes += BytesOf(stored);
            // runs_ is in start order, so the first run seen sets firstS and the last one leaves
            // lastS.
            if (!span.firstS)
                span.firstS = stored.run.start.startedS;
            span.lastS = stored.run.start.startedS;
        }
        return span;
    }

    ErrorCode Prune(const JournalRetention& retention, std::int64_t nowS) override {
        const std::lock_guard lock(mutex_);
        std::uint64_t bytes = 0;
        for (const Stored& stored : runs_)
            bytes += BytesOf(stored);
        // Only the front run is ever removed, so pruning stops at the first run that must stay,
        // even if later runs are old.
        while (!runs_.empty()) {
            const Stored& oldest = runs_.front();
            // With the default age of 15,552,000 s and nowS at 1,000,000,000, a run started before
            // 984,448,000 counts as old.
            const bool old = oldest.run.start.startedS < nowS - retention.maxAgeS;
            const bool over = bytes > retention.maxBytes;
            // A run with no end that began less than 86,400 s ago is kept as still working, and it
            // shields every run after it.
            const bool working = !oldest.run.endedS && oldest.run.start.startedS > nowS - 86400;
            if ((!old && !over) || working)
                break;
            // Lowering bytes lets the size test on the next front run see the journal without this
            // run.
            bytes -= BytesOf(oldest);
            runs_.erase(runs_.begin());
        }
        return 0;
    }

private:
    // One run and what it recorded. Find returns pointers into runs_, which are used only while
    // the lock is held.
    struct Stored {
        JournalRun run;
        std::vector<JournalEntry> entries;
        std::set<std::string> subjects;
    };

    Stored* Find(std::int64_t run) {
        for (Stored& stored : runs_)
            if (stored.run.id == run)
                return &stored;
        return nullptr;
    }

    static std::uint64_t BytesOf(const Stored& stored) {
        std::uint64_t bytes = 64;
        for (const JournalEntry& entry : stored.entries)
            bytes += orv::BytesOf(entry);
        return bytes;
    }

    // Builds the copy callers see: the stored run plus its subjects joined by ", ", so a set of
    // {"b", "a"} gives "a, b".
    static JournalRun Summary(const Stored& stored) {
        JournalRun run = stored.run;
        for (const std::string& subject : stored.subjects)
            run.subjects += (run.subjects.empty() ? "" : ", ") + subject;
        return run;
    }

    std::mutex mutex_;
    std::int64_t lastId_ = 0;
    std::vector<Stored> runs_;
};

} // namespace

std::string_view JournalActionWord(JournalAction action) {
    return kActionWords[static_cast<std::size_t>(action)];
}
std::optional<JournalAction> JournalActionFromWord(std::string_view word) {
    return FromWord<JournalAction>(kActionWords, word);
}
std::string_view JournalReasonWord(JournalReason reason) {
    return kReasonWords[static_cast<std::size_t>(reason)];
}
std::optional<JournalReason> JournalReasonFromWord(std::string_view word) {
    return FromWord<JournalReason>(kReasonWords, word);
}

// Compares characters, not path components, after trimming trailing slashes from the prefix. With
// prefix "/a/b/" the text "/a/b" is used: "/a/b" and "/a/b/c" are at or below it, "/a/bc" is not.
// A prefix of "/" is kept whole and accepts any path starting with '/'.
bool PathIsAtOrBelow(const Path& path, const Path& prefix) {
    const std::string& p = path.native();
    std::string q = prefix.native();
    while (q.size() > 1 && q.back() == '/')
        q.pop_back();
    if (p.compare(0, q.size(), q) != 0)
        return false;
    return p.size() == q.size() || q == "/" || p[q.size()] == '/';
}

std::unique_ptr<ActionJournal> MakeMemoryActionJournal() {
    return std::make_unique<MemoryActionJournal>();
}

} // namespace orv
