#include "twins/ListFile.h"

#include "filesvc/PathUtil.h"
#include "records/RecordFile.h"

#include <cstdlib>
#include <utility>

namespace orv {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Splits UTF-16LE bytes into lines at LF, taking lines of any length.
class Utf16LineSource {
public:
    explicit Utf16LineSource(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

    // The next line without its CR LF, as UTF-16LE bytes. False at the end; a last line
    // without its LF is a write that did not finish, and is not taken (see EndError).
    bool NextLine(std::string& line) {
        std::size_t scanned = 0; // bytes after start_ already searched, whole units only
        for (;;) {
            for (std::size_t i = start_ + scanned; i + 1 < buffer_.size(); i += 2) {
                if (buffer_[i] == '\n' && buffer_[i + 1] == '\0') {
                    std::size_t end = i;
                    if (end >= start_ + 2 && buffer_[end - 2] == '\r' && buffer_[end - 1] == '\0')
                        end -= 2;
                    line.assign(buffer_, start_, end - start_);
                    start_ = i + 2;
                    return true;
                }
            }
            scanned = (buffer_.size() - start_) / 2 * 2;
            if (!Fill())
                return false;
        }
    }

    // Once NextLine gave false: why the file ended before its last line did, if it did.
    ErrorCode EndError() const {
        if (readError_ != 0)
            return readError_;
        return buffer_.size() > start_ ? kRecordDamaged : 0;
    }

private:
    bool Fill() {
        if (ended_)
            return false;
        // Drop what has been handed out, keeping the unit alignment of the rest.
        buffer_.erase(0, start_);
        start_ = 0;
        const std::size_t old = buffer_.size();
        buffer_.resize(old + kReadChunk);
        auto got = file_->Read(buffer_.data() + old, kReadChunk);
        if (!got)
            readError_ = got.error();
        const std::size_t count = got ? *got : 0;
        buffer_.resize(old + count);
        if (count == 0)
            ended_ = true;
        return count != 0;
    }

    std::unique_ptr<InputFile> file_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool ended_ = false;
    ErrorCode readError_ = 0;
};

class FileListReader final : public ListReader {
public:
    FileListReader(std::unique_ptr<InputFile> file, const ListRoots& roots)
        : lines_(std::move(file)), roots_(roots) {}

    // Discards the header whatever it holds and takes the roots from the next line.
    bool ReadRoots() {
        std::string units;
        if (!lines_.NextLine(units) || !lines_.NextLine(units))
            return false;
        auto converted = Utf16LeToUtf8(units);
        if (!converted || converted->find('\0') != std::string::npos)
            return false;
        std::string line = std::move(*converted);
        TakeField(line); // tag
        elderRoot_ = TakeField(line);
        youngerRoot_ = TakeField(line);
        swaps_ = !roots_.recordedElder.empty() && elderRoot_ == roots_.recordedElder.native() &&
                 youngerRoot_ == roots_.recordedYounger.native();
        if (swaps_) {
            elderRoot_ = roots_.elder.native();
            youngerRoot_ = roots_.younger.native();
        }
        if (line.empty())
            EndEarly();
        return true;
    }

    bool Next(ListRecord& record) override {
        std::string line;
        if (done_)
            return false;
        if (!NextText(line)) {
            done_ = true;
            if (error_ == 0)
                error_ = lines_.EndError();
            return false;
        }
        if (line.empty()) {
            EndEarly();
            return false;
        }
        TakeField(line); // tag: fields are taken by position only
        record.elderPath = TakeField(line);
        record.youngerPath = TakeField(line);
        record.timeStamp = TakeField(line);
        record.size = std::strtoll(line.c_str(), nullptr, 10);
        if (swaps_) {
            record.elderPath = SwapRoot(record.elderPath, roots_.recordedElder, roots_.elder);
            record.youngerPath =
                SwapRoot(record.youngerPath, roots_.recordedYounger, roots_.younger);
        }
        if (line.empty())
            EndEarly();
        return true;
    }

private:
    // A line that ends the records: anything after it is records left unread.
    void EndEarly() {
        done_ = true;
        std::string rest;
        if (lines_.NextLine(rest))
            error_ = kRecordDamaged;
        else if (error_ == 0)
            error_ = lines_.EndError();
    }

    // The next line as UTF-8. A line that cannot be a path (not convertible, or holding a
    // NUL, which would cut a path short) is passed over: its entry is simply not known, and
    // the list says it is damaged.
    bool NextText(std::string& text) {
        std::string units;
        while (lines_.NextLine(units)) {
            auto converted = Utf16LeToUtf8(units);
            if (converted && converted->find('\0') == std::string::npos) {
                text = std::move(*converted);
                return true;
            }
            error_ = kRecordDamaged;
        }
        return false;
    }

    Utf16LineSource lines_;
    ListRoots roots_;
    bool swaps_ = false;
    bool done_ = false;
};

} // namespace

std::unique_ptr<ListReader> ListReader::Open(Platform& platform, const Path& listFile,
                                             const ListRoots& roots) {
    auto normal = NormalizePath(listFile.native());
    if (!normal)
        return nullptr;
    auto file = platform.OpenInput(*normal, true);
    if (!file)
        return nullptr;
    auto reader = std::make_unique<FileListReader>(std::move(*file), roots);
    if (!reader->ReadRoots())
        return nullptr;
    return reader;
}

} // namespace orv
