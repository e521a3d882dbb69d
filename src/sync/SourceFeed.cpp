#include "sync/SourceFeed.h"

#include <algorithm>
#include <system_error>

namespace orv {

namespace {

// Events per hand-over, and hand-overs in flight: the lock is taken about once per batch, and
// the feed runs at most a few thousand entries ahead of the walk. A walk that waits is handed
// a smaller batch, but not a handful of entries: a walk that finds nothing to do waits for
// nearly every batch, and a hand-over of a few entries costs two thread switches for a few
// status reads.
constexpr std::size_t kBatch = 256;
constexpr std::size_t kBatchesInFlight = 16;
constexpr std::size_t kBatchForWaitingWalk = 64;

} // namespace

// The entries of one folder as the feed read them.
class FeedReader final : public FeedFolder {
public:
    explicit FeedReader(SourceFeed& feed) : feed_(feed) {}
    ~FeedReader() override {
        // A walk that stops half-way through a folder (cancelled) takes nothing more.
        if (!done_)
            feed_.Abandon();
    }
    FeedReader(const FeedReader&) = delete;
    FeedReader& operator=(const FeedReader&) = delete;

    bool Next(EntryInfo& entry) override {
        statusError_ = 0;
        destination_.reset();
        while (!done_) {
            SourceFeed::Event* event = feed_.Front();
            if (event == nullptr) {
                done_ = true;
                error_ = ECANCELED;
                break;
            }
            switch (event->kind) {
            case SourceFeed::Event::Kind::Entry:
                entry = std::move(event->entry);
                statusError_ = event->error;
                destination_ = std::move(event->destination);
                feed_.Pop();
                return true;
            case SourceFeed::Event::Kind::Enter:
                PassOverFolder(); // a sub-folder the walk did not enter
                break;
            case SourceFeed::Event::Kind::End:
                error_ = event->error;
                feed_.Pop();
                done_ = true;
                break;
            }
        }
        return false;
    }

    ErrorCode error() const override { return error_; }
    ErrorCode statusError() const override { return statusError_; }
    const Result<EntryInfo>* destination() const override {
        return destination_ ? &*destination_ : nullptr;
    }

private:
    void PassOverFolder() {
        int depth = 0;
        do {
            SourceFeed::Event* event = feed_.Front();
            if (event == nullptr)
                return;
            if (event->kind == SourceFeed::Event::Kind::Enter)
                ++depth;
            else if (event->kind == SourceFeed::Event::Kind::End)
                --depth;
            feed_.Pop();
        } while (depth > 0);
    }

    SourceFeed& feed_;
    bool done_ = false;
    ErrorCode error_ = 0;
    ErrorCode statusError_ = 0;
    std::optional<Result<EntryInfo>> destination_;
};

// A folder read directly, where the feed had not read it ahead: no counterparts' statuses.
class DirectReader final : public FeedFolder {
public:
    explicit DirectReader(std::unique_ptr<FolderReader> reader) : reader_(std::move(reader)) {}
    bool Next(EntryInfo& entry) override { return reader_->Next(entry); }
    ErrorCode error() const override { return reader_->error(); }
    ErrorCode statusError() const override { return reader_->statusError(); }
    const Result<EntryInfo>* destination() const override { return nullptr; }

private:
    std::unique_ptr<FolderReader> reader_;
};

SourceFeed::SourceFeed(Platform& platform, const Path& root, std::uint64_t device,
                       std::vector<FolderId> fences, const SettledPlaces* passOver,
                       std::optional<FeedDestination> destination)
    : platform_(platform), root_(root), fences_(std::move(fences)), passOver_(passOver),
      destination_(std::move(destination)) {
    try {
        thread_ = std::thread([this, root, device] {
            ReadFolder(root, device, destination_);
            Flush();
            std::lock_guard lock(mutex_);
            finished_ = true;
            changed_.notify_all();
        });
    } catch (const std::system_error&) {
        finished_ = true; // no thread to spare: every folder is read directly
    }
}

SourceFeed::~SourceFeed() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

Result<std::unique_ptr<FeedFolder>> SourceFeed::Open(const Path& folder) {
    using R = Result<std::unique_ptr<FeedFolder>>;
    Event* event = abandoned_ ? nullptr : Front();
    if (event == nullptr || event->kind != Event::Kind::Enter ||
        event->folder.native() != folder.native()) {
        std::string place;
        auto direct = OpenListing(folder, place);
        if (!direct)
            return R::Error(direct.error());
        return R(std::make_unique<DirectReader>(std::move(*direct)));
    }
    const ErrorCode failed = event->error;
    Pop();
    if (failed != 0) {
        if (Event* end = Front(); end != nullptr && end->kind == Event::Kind::End)
            Pop();
        return R::Error(failed);
    }
    return R(std::make_unique<FeedReader>(*this));
}

Result<std::unique_ptr<FolderReader>> SourceFeed::OpenListing(const Path& folder,
                                                              std::string& place) {
    if (!passOver_)
        return platform_.OpenFolder(folder);
    place = SettledPlaces::PlaceOf(root_, folder);
    // Settled files are passed over: the kinds tell them apart from the folders.
    return passOver_->Files(place) ? platform_.OpenFolderKinds(folder)
                                   : platform_.OpenFolder(folder);
}

void SourceFeed::ReadFolder(const Path& folder, std::uint64_t device,
                            const std::optional<FeedDestination>& destination) {
    std::string place;
    auto reader = OpenListing(folder, place);
    std::unique_ptr<HeldFolder> counterparts;
    if (destination && reader)
        counterparts = platform_.HoldFolder(destination->root);
    const bool filesPassedOver = passOver_ && passOver_->Files(place);
    Event enter;
    enter.kind = Event::Kind::Enter;
    enter.folder = folder;
    enter.error = reader ? 0 : reader.error();
    if (!Emit(std::move(enter)))
        return;
    if (reader) {
        EntryInfo entry;
        while ((*reader)->Next(entry)) {
            const ErrorCode statusError = (*reader)->statusError();
            const bool enters = statusError == 0 && StepsInto(fences_, entry, device) &&
                                !(passOver_ && passOver_->WholeFolder(place + "/" + entry.name));
            const Path child = enters ? folder / entry.name : Path();
            const std::uint64_t childDevice = entry.device;
            Event item;
            // Only for what the walk compares with its counterpart: files, links, and folders
            // it enters.
            if (counterparts && statusError == 0 &&
                (((entry.IsFile() || entry.IsSymlink()) && !filesPassedOver) || enters))
                item.destination = counterparts->Status(entry.name);
            std::optional<FeedDestination> childDestination;
            if (enters && item.destination && *item.destination &&
                StepsInto(fences_, **item.destination, destination->device))
                childDestination =
                    FeedDestination{destination->root / entry.name, (*item.destination)->device};
            item.entry = std::move(entry);
            item.error = statusError;
            if (!Emit(std::move(item)))
                return;
            if (enters)
                ReadFolder(child, childDevice, childDestination);
            if (stopping_)
                return;
        }
    }
    Event end;
    end.kind = Event::Kind::End;
    end.error = reader ? (*reader)->error() : 0;
    Emit(std::move(end));
}

bool SourceFeed::Emit(Event&& event) {
    outgoing_.push_back(std::move(event));
    // A walk that waits is not held up for a whole batch (a slow source, a network share).
    if (outgoing_.size() >= kBatch || (waiting_ && outgoing_.size() >= kBatchForWaitingWalk))
        Flush();
    return !stopping_;
}

void SourceFeed::Flush() {
    if (outgoing_.empty())
        return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || queue_.size() < kBatchesInFlight; });
    if (stopping_)
        return;
    queue_.push_back(std::move(outgoing_));
    outgoing_ = {};
    outgoing_.reserve(kBatch);
    changed_.notify_all();
}

SourceFeed::Event* SourceFeed::Front() {
    if (next_ < incoming_.size())
        return &incoming_[next_];
    if (abandoned_)
        return nullptr;
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.wait(lock, [this] { return !queue_.empty() || finished_; });
    waiting_ = false;
    if (queue_.empty())
        return nullptr;
    incoming_ = std::move(queue_.front());
    queue_.pop_front();
    next_ = 0;
    changed_.notify_all();
    return incoming_.empty() ? nullptr : &incoming_[0];
}

void SourceFeed::Pop() {
    ++next_;
}

void SourceFeed::Abandon() {
    abandoned_ = true;
    incoming_.clear();
    next_ = 0;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

} // namespace orv
