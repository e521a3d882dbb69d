#pragma once

// Reads the source tree of a copy walk ahead of it, on a thread of its own, so that the
// source's listings and status reads overlap the destination's. The reading thread goes
// through the tree in the order the walk does (each folder's entries in listing order, a
// sub-folder entered right after its entry) and hands the results over through a bounded
// queue, so memory stays the same whatever the size of the tree or of one folder.
//
// The walk loses nothing by it: a folder the feed did not read ahead, or read in another turn
// than the walk asks for it, is read directly, and a sub-folder the walk does not enter is
// passed over. Only reads run ahead; every write stays on the walk's thread. A status handed
// over may be older than a direct read would be, so a walk about to write over a source entry
// reads it again.
//
// In the second pass of a two-way run it passes over what the first found settled
// (SettledPlaces.h), as the walk does: a settled folder is not entered, and where a folder's
// files are settled only its sub-folders' statuses are read.
//
// Given the walk's destination, it reads the status of each entry's counterpart there too, in
// the folders it finds standing there, so that the walk's own thread reads nothing for an entry
// whose two sides are the same. Such a status is only ever taken as "nothing to do": a walk
// about to act on an entry reads its destination again.

#include "sync/CopyEngine.h"
#include "sync/SettledPlaces.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orv {

// A folder's entries as the feed hands them over.
class FeedFolder : public FolderReader {
public:
    // The status of the counterpart of the entry last returned, read ahead in the destination;
    // null where none was read.
    virtual const Result<EntryInfo>* destination() const = 0;
};

// The walk's destination, for the counterparts' statuses: its root (an existing folder) and
// the device it lies on.
struct FeedDestination {
    Path root;
    std::uint64_t device = 0;
};

class SourceFeed {
public:
    // Starts reading `root` (a folder on `device`). Sub-folders on another device and fenced
    // folders are not entered, as the copy walk leaves them alone.
    SourceFeed(Platform& platform, const Path& root, std::uint64_t device,
               std::vector<FolderId> fences, const SettledPlaces* passOver = nullptr,
               std::optional<FeedDestination> destination = std::nullopt);
    ~SourceFeed(); // stops the reading thread and waits for it
    SourceFeed(const SourceFeed&) = delete;
    SourceFeed& operator=(const SourceFeed&) = delete;

    // The entries of `folder`, with their statuses; read ahead when the feed holds that folder
    // next, else directly.
    Result<std::unique_ptr<FeedFolder>> Open(const Path& folder);

private:
    friend class FeedReader;

    struct Event {
        enum class Kind : std::uint8_t { Enter, Entry, End };
        Kind kind = Kind::Entry;
        Path folder;         // Enter: the folder
        EntryInfo entry;     // Entry
        ErrorCode error = 0; // Enter: opening failed; Entry: its status; End: the listing
        std::optional<Result<EntryInfo>> destination; // Entry: its counterpart's, when read
    };

    // Either thread: the folder's listing, with the statuses the walk will use.
    Result<std::unique_ptr<FolderReader>> OpenListing(const Path& folder, std::string& place);

    // Reading thread. `destination`: the folder's counterpart, when it stands there as a folder
    // the walk would enter.
    void ReadFolder(const Path& folder, std::uint64_t device,
                    const std::optional<FeedDestination>& destination);
    bool Emit(Event&& event); // false once the feed is stopping
    void Flush();

    // Walk's thread: the next event, nullptr when the reading thread ended.
    Event* Front();
    void Pop();
    void Abandon(); // the walk left a folder unfinished: nothing more is taken from the feed

    Platform& platform_;
    const Path root_;
    const std::vector<FolderId> fences_;
    const SettledPlaces* passOver_; // only read while the feed runs
    const std::optional<FeedDestination> destination_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Event>> queue_; // batches handed over, oldest first
    bool finished_ = false;                // the reading thread has handed over its last batch
    std::atomic<bool> stopping_ = false;   // set under the mutex, read by the reading thread
    std::atomic<bool> waiting_ = false;    // the walk waits for the next batch

    std::vector<Event> outgoing_; // reading thread's batch being filled
    std::vector<Event> incoming_; // walk's batch being consumed
    std::size_t next_ = 0;        // position in incoming_
    bool abandoned_ = false;

    std::thread thread_;
};

} // namespace orv
