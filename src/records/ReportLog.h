#pragma once

// The log of reports that have no message box (skipped entries, refused folders, failed moves,
// held deletions) and of each run's start and result: one line each, "YYYY-MM-DD HH:MM:SS
// text", in the state folder (orvanta.log). When a line would take the file past its size limit
// the file is rotated first (orvanta.log.1, .2, ... up to the kept count), so the log never
// grows without end and the newest lines are always in orvanta.log.

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class ReportLog {
public:
    // `folder` is the state folder (StateFolderOf); empty: nothing is written.
    ReportLog(Platform& platform, Path folder, std::uint64_t maxBytes = 256 * 1024,
              int keptFiles = 3);

    const Path& folder() const { return folder_; }
    Path file() const;
    // orvanta.log.N for N in 1..keptFiles.
    Path RotatedFile(int n) const;

    // Appends one line stamped with the local time of the platform's clock; line breaks in
    // `text` become spaces. 0 on success.
    ErrorCode Append(std::string_view text);

    // Every line of the log, oldest first: the rotated files in turn from the highest number
    // there is, then orvanta.log. An error when a file that is there cannot be read.
    Result<std::vector<std::string>> ReadLines() const;

private:
    void Rotate();

    Platform& platform_;
    Path folder_;
    std::uint64_t maxBytes_;
    int keptFiles_;
};

} // namespace orv
