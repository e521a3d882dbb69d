#include "twins/ListFile.h"

#include "filesvc/PathUtil.h"
#include "records/RecordFile.h"
#include "records/RecordFiles.h"
#include "sync/RunSupport.h"
#include "twins/ListSameness.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <utility>

namespace orv {

namespace {

constexpr std::string_view kByteOrderMark = "\xFF\xFE";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderTitle = "Orvanta ";

// The fields carry no escaping, and the file is UTF-16: a field must hold no separator, no
// line end and no NUL, and must convert.
bool IsRecordable(std::string_view field) {
    if (field.empty())
        return false;
    for (const char c : field)
        if (c == ';' || c == '\r' || c == '\n' || c == '\0')
            return false;
    return Utf16Length(field).has_value();
}

std::string TaggedRecord(std::string_view tag, const std::string& payload) {
    const std::size_t units = *Utf16Length(payload);
    char number[24];
    std::snprintf(number, sizeof number, "%04zx", units);
    std::string line(tag);
    line += number;
    line += ';';
    line += payload;
    return line;
}

std::int64_t FloorSeconds(std::int64_t ns) {
    std::int64_t seconds = ns / 1000000000;
    if (ns % 1000000000 < 0)
        --seconds;
    return seconds;
}

// UTF-16LE bytes of one line with its CR LF; the record texts are checked beforehand.
std::string EncodeLine(std::string_view text) {
    std::string line(text);
    line += kLineEnd;
    return Utf8ToUtf16Le(line).value_or(std::string());
}

class FileListWriter final : public ListWriter {
public:
    FileListWriter(Platform& platform, std::unique_ptr<OutputFile> file,
                   std::int32_t utcOffsetSeconds, ListRoots roots)
        : platform_(platform), file_(std::move(file)), utcOffset_(utcOffsetSeconds),
          roots_(std::move(roots)) {}
    ~FileListWriter() override {
        // A draft never committed leaves nothing behind, and the last whole list keeps its name.
        if (committed_)
            return;
        file_.reset();
        times_.reset();
        platform_.RemoveFile(ListDraftOf(listFile_));
        platform_.RemoveFile(timesTemporary_);
    }

    bool Append(const Path& elderPath, const Path& youngerPath) override {
        // After a failed write the file may end in a partial line; adding more would glue a
        // record onto it, so the rest of the pass is left out.
        if (!file_ || failed_)
            return false;
        auto info = platform_.Status(elderPath);
        if (!info)
            return false;
        return AppendKnown(elderPath, youngerPath, *info, nullptr);
    }

    bool AppendKnown(const Path& elderPath, const Path& youngerPath, const EntryInfo& elderStatus,
                     const EntryInfo* youngerStatus) override {
        return AppendKnownTexts(elderPath.native(), youngerPath.native(), elderStatus,
                                youngerStatus);
    }

    bool AppendKnownTexts(const std::string& elderPath, const std::string& youngerPath,
                          const EntryInfo& elderStatus, const EntryInfo* youngerStatus) override {
        if (!file_ || failed_)
            return false;
        const EntryInfo* info = &elderStatus;
        const std::string elder = SwapRoot(elderPath, roots_.elder, roots_.recordedElder);
        const std::string younger = SwapRoot(youngerPath, roots_.younger, roots_.recordedYounger);
        std::string record;
        std::string stamp(kFolderMark);
        if (info->IsFolder()) {
            record = BuildFolderRecord(elder, younger);
        } else {
            stamp = FormatLocalTime("%Y%m%d%H%M%S", FloorSeconds(info->mtimeNs), utcOffset_);
            record = BuildFileRecord(elder, younger, stamp, info->size);
        }
        if (record.empty())
            return KeepName(elder, younger, stamp, info->IsFolder() ? 0 : info->size);
        if (!PutRecord(EncodeLine(record)))
            return false;
        if (!info->IsFolder()) {
            Result<EntryInfo> younger = youngerStatus ? Result<EntryInfo>(*youngerStatus)
                                                      : platform_.Status(Path(youngerPath));
            if (younger && younger->kind == info->kind)
                KeepChangeTimes(ChangeTimes{elderPath, info->ctimeNs, younger->ctimeNs});
        }
        return true;
    }

    bool AppendRecorded(const ListRecord& record) override {
        if (!file_ || failed_)
            return false;
        const std::string elder = SwapRoot(record.elderPath, roots_.elder, roots_.recordedElder);
        const std::string younger =
            SwapRoot(record.youngerPath, roots_.younger, roots_.recordedYounger);
        const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(record.size, 0));
        const std::string line = record.timeStamp == kFolderMark
                                     ? BuildFolderRecord(elder, younger)
                                     : BuildFileRecord(elder, younger, record.timeStamp, size);
        if (line.empty())
            return KeepName(elder, younger, record.timeStamp, size);
        return PutRecord(EncodeLine(line));
    }

    const std::vector<std::string>& NamesNotRecorded() const override { return namesLeftOut_; }
    ErrorCode namesError() const override { return namesError_; }

    bool Finish() override {
        if (!file_)
            return false;
        if (same_ && same_->AtEnd()) {
            // Nothing differs from the last list: it stays, with its change times, and the
            // draft holds no more than its header.
            unchanged_ = true;
            const bool closed = file_->Close() == 0;
            file_.reset();
            same_.reset();
            return closed && !failed_;
        }
        if (same_)
            Differs();
        FlushRecords();
        const bool synced = file_->Sync() == 0;
        const bool closed = file_->Close() == 0;
        file_.reset();
        timesWritten_ = FinishChangeTimes();
        return synced && closed && !failed_;
    }

    bool Commit() override {
        if (committed_ || file_)
            return false;
        const Path draft = ListDraftOf(listFile_);
        if (unchanged_) {
            committed_ = true;
            platform_.RemoveFile(draft);
            SaveNames();
            return true;
        }
        if (platform_.Rename(draft, listFile_, true) != 0)
            return false;
        committed_ = true;
        SaveNames();
        // The new name must outlast a power loss too, or the last list would come back.
        platform_.SyncEntry(listFile_.parent_path());
        // Kept only beside a whole list; without them the next run judges as before. A kill
        // before this rename leaves the last run's times beside the new list: a recorded file
        // this run touched then reads as changed, and is kept rather than carried over.
        const Path kept = ChangeTimesFileOf(listFile_);
        if (!timesWritten_ || platform_.Rename(timesTemporary_, kept, true) != 0) {
            platform_.RemoveFile(timesTemporary_);
            platform_.RemoveFile(kept);
        }
        return true;
    }

    // The change times go to a side file as the records are written, so that a pair of any
    // size costs no more memory; it takes its name beside the list when the list is whole.
    // While the records follow the last list (`same`), neither file is written.
    void SetListFile(Path listFile, std::unique_ptr<ListSameness> same) {
        listFile_ = std::move(listFile);
        timesTemporary_ = Path(ChangeTimesFileOf(listFile_).native() + ".new");
        same_ = std::move(same);
        if (!same_)
            OpenChangeTimes();
    }

private:
    static constexpr std::size_t kRecordsBuffer = 64 * 1024;
    static constexpr std::string_view kNamesKind = "list-names";

    // An entry whose path the list cannot hold, for the record beside it. Its change times are
    // not kept: their file is cut at line feeds. It is judged by its size and second alone.
    bool KeepName(const std::string& elder, const std::string& younger, const std::string& stamp,
                  std::uint64_t size) {
        if (elder.empty() || younger.empty() || failed_)
            return false;
        names_.push_back(
            {stamp == kFolderMark ? "D" : "F", elder, younger, stamp, std::to_string(size)});
        return true;
    }

    // Written whole, or removed when there is none, beside the list that now stands.
    void SaveNames() {
        const ErrorCode error =
            WriteStoredRecord(platform_, {.file = ListNamesFileOf(listFile_)}, kNamesKind, names_);
        if (error == 0)
            return;
        namesError_ = error;
        for (const RecordFields& name : names_)
            namesLeftOut_.push_back(SwapRoot(name[1], roots_.recordedElder, roots_.elder));
    }

    static constexpr std::size_t kTimesBuffer = 64 * 1024;

    void OpenChangeTimes() {
        if (auto times = platform_.OpenOutput(timesTemporary_, OutputMode::Truncate, false))
            times_ = std::move(*times);
        else
            timesFailed_ = true;
    }

    // The new list stops following the last one: what it followed so far is copied into the
    // draft and the change times, which are written as any list's from here on.
    void Differs() {
        const std::unique_ptr<ListSameness> same = std::move(same_);
        if (same->CopyTakenRecords(*file_) != 0)
            failed_ = true;
        OpenChangeTimes();
        if (times_ && same->CopyTakenTimes(*times_) != 0)
            timesFailed_ = true;
    }

    // One encoded record line; false when it was not written.
    bool PutRecord(const std::string& line) {
        if (same_ && same_->TakeRecord(line))
            return true;
        if (same_)
            Differs();
        if (failed_)
            return false;
        // Gathered into large writes: one system call per record cost a pair of 20,000 files
        // as much time again as walking it.
        pendingRecords_ += line;
        return pendingRecords_.size() < kRecordsBuffer || FlushRecords();
    }

    // False, and the rest of the pass left out, when the write failed: the file may then end in
    // a partial line, and adding more would glue a record onto it.
    bool FlushRecords() {
        if (failed_ || pendingRecords_.empty())
            return !failed_;
        if (file_->Write(pendingRecords_.data(), pendingRecords_.size()) != 0)
            failed_ = true;
        pendingRecords_.clear();
        return !failed_;
    }

    void KeepChangeTimes(const ChangeTimes& times) {
        const std::string line = FormatChangeTimes({times});
        if (same_ && same_->TakeTimes(line))
            return;
        if (same_)
            Differs();
        if (timesFailed_)
            return;
        pendingTimes_ += line;
        if (pendingTimes_.size() >= kTimesBuffer)
            FlushChangeTimes();
    }

    void FlushChangeTimes() {
        if (!times_ || pendingTimes_.empty())
            return;
        if (times_->Write(pendingTimes_.data(), pendingTimes_.size()) != 0)
            timesFailed_ = true;
        pendingTimes_.clear();
    }

    bool FinishChangeTimes() {
        if (!times_)
            return false;
        FlushChangeTimes();
        const bool synced = times_->Sync() == 0;
        const bool closed = times_->Close() == 0;
        times_.reset();
        return synced && closed && !timesFailed_;
    }

    Platform& platform_;
    std::unique_ptr<OutputFile> file_;
    std::int32_t utcOffset_;
    ListRoots roots_;
    bool failed_ = false;
    std::string pendingRecords_;
    bool timesWritten_ = false;
    bool committed_ = false;
    Path listFile_;
    Path timesTemporary_;
    std::unique_ptr<OutputFile> times_;
    bool timesFailed_ = false;
    std::string pendingTimes_;
    std::unique_ptr<ListSameness> same_; // while the new list is the last one so far
    bool unchanged_ = false;             // it came out the same as the last one
    std::vector<RecordFields> names_;    // the entries the list cannot hold
    std::vector<std::string> namesLeftOut_;
    ErrorCode namesError_ = 0;
};

} // namespace

std::string SwapRoot(const std::string& path, const Path& from, const Path& to) {
    if (from.empty() || to.empty() || from == to)
        return path;
    const std::size_t length = GetRootLength(path, from.native());
    if (length == 0)
        return path;
    return to.native() + path.substr(length);
}

std::string BuildFolderRecord(std::string_view elderPath, std::string_view youngerPath) {
    if (!IsRecordable(elderPath) || !IsRecordable(youngerPath))
        return {};
    std::string payload = JoinFields(elderPath, youngerPath);
    payload += ';';
    payload += kFolderMark;
    payload += ";0";
    return TaggedRecord(":FD", payload);
}

std::string BuildFileRecord(std::string_view elderPath, std::string_view youngerPath,
                            std::string_view timeStamp, std::uint64_t size) {
    if (!IsRecordable(elderPath) || !IsRecordable(youngerPath) || !IsRecordable(timeStamp))
        return {};
    std::string payload = JoinFields(elderPath, youngerPath);
    payload += ';';
    payload += timeStamp;
    payload += ';';
    payload += std::to_string(size);
    return TaggedRecord(":FU", payload);
}

Path GetListFilePath(Platform& platform, std::string_view pairName) {
    // Through any link the user made of the data folder, to the folder it names. A pair
    // without a name has a list too.
    const Path userFolder = DataFolderOf(platform);
    if (userFolder.empty() || (!pairName.empty() && !IsSingleName(pairName)))
        return {};
    CreateDirectoryChain(platform, userFolder);
    return userFolder / FileOfFamily(kTwinListFiles, pairName);
}

Path WriteListHeader(Platform& platform, std::string_view pairName, const Path& elderFolder,
                     const Path& youngerFolder, std::int32_t utcOffsetSeconds) {
    const Path path = GetListFilePath(platform, pairName);
    if (path.empty())
        return {};

    // The new list is written beside the last one and takes its name only when whole (see
    // ListWriter::Commit). When even its start cannot be written, the last list goes: this
    // run's copies would make an earlier run's records read as the last run's.
    const Path draft = ListDraftOf(path);
    auto fail = [&] {
        platform.RemoveFile(draft);
        platform.RemoveFile(path);
        return Path();
    };

    const std::string roots = BuildFolderRecord(elderFolder.native(), youngerFolder.native());
    if (roots.empty())
        return fail();
    const std::string header =
        std::string(kHeaderTitle) +
        FormatLocalTime("%m/%d-%H:%M", FloorSeconds(platform.NowNs()), utcOffsetSeconds);
    std::string bytes(kByteOrderMark);
    bytes += EncodeLine(header);
    bytes += EncodeLine(roots);

    auto file = platform.OpenOutput(draft, OutputMode::Truncate, true);
    if (!file)
        return fail();
    const bool written = (*file)->Write(bytes.data(), bytes.size()) == 0;
    const bool closed = (*file)->Close() == 0;
    file->reset();
    if (!written || !closed)
        return fail();
    return path;
}

std::unique_ptr<ListWriter> ListWriter::Open(Platform& platform, const Path& listFile,
                                             std::int32_t utcOffsetSeconds, ListRoots roots) {
    auto normal = NormalizePath(listFile.native());
    if (!normal)
        return nullptr;
    std::unique_ptr<ListSameness> same = ListSameness::Follow(platform, *normal);
    auto file = platform.OpenOutput(ListDraftOf(*normal), OutputMode::Append, true);
    if (!file)
        return nullptr;
    auto writer = std::make_unique<FileListWriter>(platform, std::move(*file), utcOffsetSeconds,
                                                   std::move(roots));
    writer->SetListFile(*normal, std::move(same));
    return writer;
}

Result<Path> SetChangeTimesAside(Platform& platform, const Path& listFile) {
    return SetRecordAside(platform, ChangeTimesFileOf(listFile));
}

std::string FormatChangeTimes(const std::vector<ChangeTimes>& times) {
    std::string text;
    for (const ChangeTimes& t : times)
        text += std::to_string(t.elderNs) + '\t' + std::to_string(t.youngerNs) + '\t' +
                t.elderPath + '\n';
    return text;
}

namespace {

std::uint64_t PathHash(std::string_view path) {
    return std::hash<std::string_view>{}(path);
}

} // namespace

void KeptChangeTimes::AddLines(std::string_view text) {
    AddLines(text, nullptr);
}

void KeptChangeTimes::AddLines(std::string_view text,
                               const std::unordered_set<std::uint64_t>* wanted) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lines_;
        const std::size_t first = line.find('\t');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos || second + 1 == line.size()) {
            NoteDamage(lines_);
            continue;
        }
        Times t;
        const auto a = std::from_chars(line.data(), line.data() + first, t.elderNs);
        const auto b = std::from_chars(line.data() + first + 1, line.data() + second, t.youngerNs);
        if (a.ec != std::errc() || a.ptr != line.data() + first || b.ec != std::errc() ||
            b.ptr != line.data() + second) {
            NoteDamage(lines_);
            continue;
        }
        const std::uint64_t hash = PathHash(line.substr(second + 1));
        if (!wanted || wanted->contains(hash))
            times_.emplace(hash, t);
    }
}

void KeptChangeTimes::NoteDamage(std::size_t line) {
    if (damagedLine_ != 0)
        return;
    damagedLine_ = line;
    if (error_ == 0)
        error_ = kListDamaged;
}

KeptChangeTimes KeptChangeTimes::Load(Platform& platform, const Path& listFile) {
    return Load(platform, listFile, nullptr);
}

KeptChangeTimes KeptChangeTimes::Load(Platform& platform, const Path& listFile,
                                      const std::vector<std::string>& elderPaths) {
    std::unordered_set<std::uint64_t> wanted;
    for (const std::string& path : elderPaths)
        wanted.insert(PathHash(path));
    if (wanted.empty())
        return {};
    return Load(platform, listFile, &wanted);
}

KeptChangeTimes KeptChangeTimes::Load(Platform& platform, const Path& listFile,
                                      const std::unordered_set<std::uint64_t>* wanted) {
    KeptChangeTimes kept;
    auto file = platform.OpenInput(ChangeTimesFileOf(listFile), false);
    if (!file) {
        if (!IsNotFound(file.error()))
            kept.error_ = file.error();
        return kept;
    }
    std::string pending;
    std::string chunk(64 * 1024, '\0');
    for (;;) {
        auto got = (*file)->Read(chunk.data(), chunk.size());
        if (!got) {
            kept.error_ = got.error();
            kept.damagedLine_ = 0;
            return kept;
        }
        if (*got == 0)
            break;
        pending.append(chunk.data(), *got);
        const std::size_t last = pending.rfind('\n');
        if (last == std::string::npos)
            continue;
        kept.AddLines(std::string_view(pending).substr(0, last + 1), wanted);
        pending.erase(0, last + 1);
    }
    // A last line without its line end was cut short: it is passed over, and is damage.
    if (!pending.empty())
        kept.NoteDamage(kept.lines_ + 1);
    return kept;
}

std::optional<KeptChangeTimes::Times> KeptChangeTimes::Find(std::string_view elderPath) const {
    const auto it = times_.find(PathHash(elderPath));
    if (it == times_.end())
        return std::nullopt;
    return it->second;
}

} // namespace orv
