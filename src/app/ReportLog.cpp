/*
 * Appends timestamped one-line entries to orvanta.log in its folder, creating the folder as
 * needed. Before a line would push the file over its byte limit, it rotates the numbered older
 * files. Each failure returns an error code instead of throwing.
 */
#include "app/ReportLog.h"

#include "filesvc/PathUtil.h"

namespace orv {

// An empty or relative variable falls back to home/.local/state. For example, "" with home /home/a
// gives /home/a/.local/state/Orvanta, while a relative home gives an empty path.
Path ReportLogFolder(std::string_view stateHomeVariable, const Path& home) {
    Path state(std::string{stateHomeVariable});
    if (!state.is_absolute()) {
        if (home.empty() || !home.is_absolute())
            return {};
        state = home / ".local" / "state";
    }
    return state / std::string(kApplicationName);
}

// keptFiles below 1 becomes 1, so rotation always keeps at least orvanta.log.1.
ReportLog::ReportLog(Platform& platform, Path folder, std::uint64_t maxBytes, int keptFiles)
    : platform_(platform), folder_(std::move(folder)), maxBytes_(maxBytes),
      keptFiles_(keptFiles < 1 ? 1 : keptFiles) {}

Path ReportLog::RotatedFile(int n) const {
    return folder_ / (std::string(kReportLogName) + "." + std::to_string(n));
}

// Removes the oldest file, then shifts from the top down so no rename lands on a file not yet
// moved. With 3 kept: remove .3, .2 to .3, .1 to .2, log to .1. The calls' results are not
// checked.
void ReportLog::Rotate() {
    platform_.RemoveFile(RotatedFile(keptFiles_));
    for (int n = keptFiles_ - 1; n >= 1; --n)
        platform_.Rename(RotatedFile(n), RotatedFile(n + 1), true);
    platform_.Rename(file(), RotatedFile(1), true);
}

ErrorCode ReportLog::Append(std::string_view text) {
    if (folder_.empty() || !folder_.is_absolute())
        return ENOENT;
    if (!CreateDirectoryChain(platform_, folder_))
        return ENOENT;
    // Whole seconds of the current time, formatted in the local offset in force at that moment.
    const std::int64_t seconds = platform_.NowNs() / 1000000000;
    std::string line =
        FormatLocalTime("%Y-%m-%d %H:%M:%S", seconds, platform_.UtcOffsetAt(seconds));
    line += ' ';
    for (char c : text)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';

    auto status = platform_.Status(file());
    // An empty file is never rotated, so a single line longer than the limit is still written, to
    // a fresh file.
    if (status && status->size > 0 && status->size + line.size() > maxBytes_)
        Rotate();
    // A missing file, as after a rotation or on first use, is created empty before the append
    // opens it.
    if (!platform_.Status(file())) {
        if (auto created = platform_.OpenOutput(file(), OutputMode::Truncate, false))
            (*created)->Close();
    }
    auto out = platform_.OpenOutput(file(), OutputMode::Append, false);
    if (!out)
        return out.error();
    if (ErrorCode e = (*out)->Write(line.data(), line.size()); e != 0)
        return e;
    // The close's code is the result, so an error there is returned as well.
    return (*out)->Close();
}

} // namespace orv
