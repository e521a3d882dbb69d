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
    // without its LF is a write that did not finish, and is not taken.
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
            if (!Fill()) {
                // Our lists end with a line end: bytes after the last one are a line cut short.
                if (error_ == 0 && start_ < buffer_.size())
                    cutShort_ = true;
                return false;
            }
        }
    }

    // The read error that ended the lines, or 0.
    ErrorCode error() const { return error_; }
    // Whether the text ended in the middle of a line.
    bool cutShort() const { return cutShort_; }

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
            error_ = got.error();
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
    bool cutShort_ = false;
    ErrorCode error_ = 0;
};

class FileListReader final : public ListReader {
public:
    FileListReader(std::unique_ptr<InputFile> file, const ListRoots& roots)
        : lines_(std::move(file)), roots_(roots) {}

    // Discards the header whatever it holds and takes the roots from the next line.
    bool ReadRoots() {
        std::string units;
        line_ = 2;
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

    // The entries of the record beside the list, once its own records are read. One that is
    // not what we write leaves the record unused (kept aside by a run that watches): the
    // entries it names are then not known, as before there was such a record.
    void TakeNames(Platform& platform, const Path& listFile) {
        const Path file = ListNamesFileOf(listFile);
        auto lines = LoadRecordLines(platform, {.file = file}, "list-names");
        if (!lines) {
            if (!IsNotFound(lines.error()) && lines.error() != kRecordDamaged)
                namesError_ = lines.error();
            return;
        }
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const RecordFields& f = (*lines)[i];
            const bool folder = f.size() == 5 && f[0] == "D" && f[3] == kFolderMark;
            const auto size = f.size() == 5 ? ParseNumber<std::int64_t>(f[4]) : std::nullopt;
            if ((!folder && (f.size() != 5 || f[0] != "F")) || !size || f[1].empty() ||
                f[2].empty()) {
                NoteDamagedRecord(platform, file, i + 2);
                names_.clear();
                return;
            }
            names_.push_back(ListRecord{f[1], f[2], f[3], *size});
        }
    }

    bool Next(ListRecord& record) override {
        if (!mainDone_) {
            if (NextOfList(record))
                return true;
            mainDone_ = true;
        }
        if (error() != 0 && error() != kListDamaged)
            return false;
        if (nextName_ >= names_.size())
            return false;
        record = names_[nextName_++];
        if (swaps_) {
            record.elderPath = SwapRoot(record.elderPath, roots_.recordedElder, roots_.elder);
            record.youngerPath =
                SwapRoot(record.youngerPath, roots_.recordedYounger, roots_.younger);
        }
        return true;
    }

    bool NextOfList(ListRecord& record) {
        std::string line;
        if (done_ || !NextText(line)) {
            done_ = true;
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

    ErrorCode error() const override {
        if (lines_.error() != 0)
            return lines_.error();
        if (damagedLine_ != 0)
            return kListDamaged;
        return namesError_;
    }

    std::size_t damagedLine() const override { return lines_.error() != 0 ? 0 : damagedLine_; }

    // The read error while the roots were read, else kListDamaged.
    ErrorCode RootsError() const { return lines_.error() != 0 ? lines_.error() : kListDamaged; }

private:
    // A line that ends the records: a line after it is a record left unread, so the list is
    // not whole.
    void EndEarly() {
        done_ = true;
        std::string rest;
        if (lines_.NextLine(rest))
            NoteDamage(line_ + 1);
        else if (lines_.cutShort())
            NoteDamage(line_ + 1);
    }

    // The next line as UTF-8. A line that cannot be a path (not convertible, or holding a
    // NUL, which would cut a path short) is passed over: its entry is simply not known, and
    // the list says it is damaged.
    bool NextText(std::string& text) {
        std::string units;
        while (lines_.NextLine(units)) {
            ++line_;
            auto converted = Utf16LeToUtf8(units);
            if (converted && converted->find('\0') == std::string::npos) {
                text = std::move(*converted);
                return true;
            }
            NoteDamage(line_);
        }
        if (lines_.cutShort())
            NoteDamage(line_ + 1);
        return false;
    }

    void NoteDamage(std::size_t line) {
        if (damagedLine_ == 0)
            damagedLine_ = line;
    }

    Utf16LineSource lines_;
    ListRoots roots_;
    bool swaps_ = false;
    bool done_ = false;
    std::size_t line_ = 0;
    std::size_t damagedLine_ = 0;
    bool mainDone_ = false;
    std::vector<ListRecord> names_;
    std::size_t nextName_ = 0;
    ErrorCode namesError_ = 0;
};

} // namespace

std::unique_ptr<ListReader> ListReader::Open(Platform& platform, const Path& listFile,
                                             const ListRoots& roots) {
    auto reader = OpenIfThere(platform, listFile, roots);
    return reader ? std::move(*reader) : nullptr;
}

Result<std::unique_ptr<ListReader>>
ListReader::OpenIfThere(Platform& platform, const Path& listFile, const ListRoots& roots) {
    using Opened = Result<std::unique_ptr<ListReader>>;
    auto normal = NormalizePath(listFile.native());
    if (!normal)
        return Opened(nullptr);
    auto file = platform.OpenInput(*normal, true);
    if (!file)
        return IsNotFound(file.error()) ? Opened(nullptr) : Opened::Error(file.error());
    auto reader = std::make_unique<FileListReader>(std::move(*file), roots);
    if (!reader->ReadRoots())
        return Opened::Error(reader->RootsError());
    reader->TakeNames(platform, *normal);
    return Opened(std::move(reader));
}

} // namespace orv
