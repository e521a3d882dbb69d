#include "twins/ListSameness.h"

#include "twins/ListSideFiles.h"

#include <algorithm>

namespace orv {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Copies `count` bytes of `from`, after its first `skip`, to `to`, in pieces.
ErrorCode CopyBytes(InputFile& from, std::uint64_t skip, std::uint64_t count, OutputFile& to) {
    std::string piece(kPiece, '\0');
    std::uint64_t at = 0;
    while (at < skip + count) {
        auto got = from.Read(piece.data(), piece.size());
        if (!got)
            return got.error();
        if (*got == 0)
            return EIO; // shorter than when it was followed
        const std::uint64_t start = at;
        at += *got;
        if (at <= skip)
            continue;
        const std::uint64_t first = skip > start ? skip - start : 0;
        const std::uint64_t last = std::min<std::uint64_t>(*got, skip + count - start);
        if (ErrorCode e = to.Write(piece.data() + first, last - first); e != 0)
            return e;
    }
    return 0;
}

} // namespace

// One file's bytes, read forward in pieces.
class ListSameness::Stream {
public:
    explicit Stream(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

    // True, and taken, when the next bytes are `bytes`.
    bool Take(std::string_view bytes) {
        if (!Have(bytes.size()) || std::string_view(buffer_).substr(start_, bytes.size()) != bytes)
            return false;
        start_ += bytes.size();
        taken_ += bytes.size();
        return true;
    }

    // Takes the bytes up to and including the next UTF-16LE line feed; false without one.
    bool TakeLine(std::string* line = nullptr) {
        for (std::size_t at = 0;; at += 2) {
            if (!Have(at + 2))
                return false;
            if (buffer_[start_ + at] == '\n' && buffer_[start_ + at + 1] == '\0') {
                const std::size_t length = at + 2;
                if (line)
                    line->assign(buffer_, start_, length);
                start_ += length;
                taken_ += length;
                return true;
            }
        }
    }

    bool AtEnd() { return !Have(1); }
    std::uint64_t taken() const { return taken_; }

private:
    // Whether `count` bytes are there from the current position, reading more as needed.
    bool Have(std::size_t count) {
        while (buffer_.size() - start_ < count && !ended_) {
            buffer_.erase(0, start_);
            start_ = 0;
            const std::size_t old = buffer_.size();
            buffer_.resize(old + std::max(kPiece, count));
            auto got = file_->Read(buffer_.data() + old, buffer_.size() - old);
            const std::size_t read = got ? *got : 0;
            buffer_.resize(old + read);
            ended_ = read == 0;
        }
        return buffer_.size() - start_ >= count;
    }

    std::unique_ptr<InputFile> file_;
    std::string buffer_;
    std::size_t start_ = 0;
    std::uint64_t taken_ = 0;
    bool ended_ = false;
};

ListSameness::ListSameness(Platform& platform, Path listFile, std::unique_ptr<Stream> records,
                           std::unique_ptr<Stream> times)
    : platform_(platform), listFile_(std::move(listFile)), records_(std::move(records)),
      times_(std::move(times)), recordsStart_(records_->taken()) {}

ListSameness::~ListSameness() = default;

namespace {

// The roots record of a list, with its line end; false when the list has none. The header
// before it says when the list was written, and is passed over.
template <typename Stream> bool TakeRoots(Stream& list, std::string& roots) {
    return list.Take("\xFF\xFE") && list.TakeLine() && list.TakeLine(&roots);
}

} // namespace

std::unique_ptr<ListSameness> ListSameness::Follow(Platform& platform, const Path& listFile) {
    auto draft = platform.OpenInput(ListDraftOf(listFile), false);
    auto list = platform.OpenInput(listFile, false);
    if (!draft || !list)
        return nullptr;
    Stream draftHead(std::move(*draft));
    auto records = std::make_unique<Stream>(std::move(*list));
    std::string newRoots;
    std::string lastRoots;
    if (!TakeRoots(draftHead, newRoots) || !TakeRoots(*records, lastRoots) || newRoots != lastRoots)
        return nullptr;
    // No change times beside the list: as good as none recorded.
    std::unique_ptr<Stream> times;
    if (auto file = platform.OpenInput(ChangeTimesFileOf(listFile), false))
        times = std::make_unique<Stream>(std::move(*file));
    return std::unique_ptr<ListSameness>(
        new ListSameness(platform, listFile, std::move(records), std::move(times)));
}

bool ListSameness::TakeRecord(std::string_view record) {
    differs_ = differs_ || !records_->Take(record);
    return !differs_;
}

bool ListSameness::TakeTimes(std::string_view times) {
    differs_ = differs_ || !times_ || !times_->Take(times);
    return !differs_;
}

bool ListSameness::AtEnd() {
    return !differs_ && records_->AtEnd() && (!times_ || times_->AtEnd());
}

ErrorCode ListSameness::CopyTakenRecords(OutputFile& list) {
    auto lastList = platform_.OpenInput(listFile_, false);
    if (!lastList)
        return lastList.error();
    // From after the header and the roots, which the new list has already.
    return CopyBytes(**lastList, recordsStart_, records_->taken() - recordsStart_, list);
}

ErrorCode ListSameness::CopyTakenTimes(OutputFile& times) {
    if (!times_ || times_->taken() == 0)
        return 0;
    auto lastTimes = platform_.OpenInput(ChangeTimesFileOf(listFile_), false);
    if (!lastTimes)
        return lastTimes.error();
    return CopyBytes(**lastTimes, 0, times_->taken(), times);
}

} // namespace orv
