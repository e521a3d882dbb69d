/*
 * Appends time-stamped lines to a size-limited log in the state folder, and reads every line back
 * oldest first. Before each write, Append compares the file size plus the new line with the limit.
 * When the line would go past it, Append calls Rotate, which drops the highest numbered file and
 * moves each of the others up by one. ReadLines finds the numbered files by probing .1, .2, ...
 * until one is missing.
 */
#include "records/ReportLog.h"

#include "filesvc/PathUtil.h"
#include "records/RecordCodec.h"
#include "records/RecordFiles.h"

namespace orv {

// keptFiles is raised to at least 1, so Rotate always has a .1 to move the log into.
ReportLog::ReportLog(Platform& platform, Path folder, std::uint64_t maxBytes, int keptFiles)
    : platform_(platform), folder_(std::move(folder)), maxBytes_(maxBytes),
      keptFiles_(keptFiles < 1 ? 1 : keptFiles) {}

Path ReportLog::file() const {
    return folder_ / std::string(kReportLogFile);
}

Path ReportLog::RotatedFile(int n) const {
    return folder_ / FileOfFamily(kReportLogRotations, std::to_string(n));
}

// The highest file is removed first, and the renames run from the top down, so no rename lands on
// a file that has not yet moved. With 3 kept: .3 is removed, .2 becomes .3, .1 becomes .2, and the
// log becomes .1. The results of these calls are not checked.
void ReportLog::Rotate() {
    platform_.RemoveFile(RotatedFile(keptFiles_));
    for (int n = keptFiles_ - 1; n >= 1; --n)
        platform_.Rename(RotatedFile(n), RotatedFile(n + 1), true);
    platform_.Rename(file(), RotatedFile(1), true);
}

// An empty or relative folder gives ENOENT before anything is created. Otherwise the folder chain
// is made if it is missing.
ErrorCode ReportLog::Append(std::string_view text) {
    if (folder_.empty() || !folder_.is_absolute())
        return ENOENT;
    if (!CreateDirectoryChain(platform_, folder_))
        return ENOENT;
    // Nanoseconds are divided down to whole seconds, dropping the fraction.
    const std::int64_t seconds = platform_.NowNs() / 1000000000;
    std::string line =
        FormatLocalTime("%Y-%m-%d %H:%M:%S", seconds, platform_.UtcOffsetAt(seconds));
    line += ' ';
    for (char c : text)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';

    auto status = platform_.Status(file());
    // An empty log is never rotated, so a line longer than maxBytes on its own is written into
    // orvanta.log rather than rotating away an empty file.
    if (status && status->size > 0 && status->size + line.size() > maxBytes_)
        Rotate();
    // When the log is missing (nothing logged yet, or just rotated away), it is first created
    // empty and then opened to append. A failure here is not reported; the append open below
    // reports it instead.
    if (!platform_.Status(file())) {
        if (auto created = platform_.OpenOutput(file(), OutputMode::Truncate, false))
            (*created)->Close();
    }
    auto out = platform_.OpenOutput(file(), OutputMode::Append, false);
    if (!out)
        return out.error();
    if (ErrorCode e = (*out)->Write(line.data(), line.size()); e != 0)
        return e;
    return (*out)->Close();
}

// The probe stops at the first missing number, so files beyond a gap are not read. Each file found
// is inserted at the front, which puts the highest number first.
Result<std::vector<std::string>> ReportLog::ReadLines() const {
    using R = Result<std::vector<std::string>>;
    std::vector<std::string> lines;
    if (folder_.empty() || !folder_.is_absolute())
        return R::Error(ENOENT);
    // A log written with more files kept than this one keeps is read whole all the same.
    std::vector<Path> files;
    for (int n = 1;; ++n) {
        Path rotated = RotatedFile(n);
        if (!platform_.Status(rotated))
            break;
        files.insert(files.begin(), std::move(rotated));
    }
    files.push_back(file());
    for (const Path& path : files) {
        const auto text = platform_.ReadWholeFile(path);
        if (!text) {
            if (IsNotFound(text.error()))
                continue; // rotated away meanwhile, or nothing logged yet
            return R::Error(text.error());
        }
        for (std::string_view line : SplitLines(*text))
            lines.emplace_back(line);
    }
    return lines;
}

} // namespace orv
