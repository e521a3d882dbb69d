#pragma once

// The log of reports that have no message box (skipped entries, refused folders, failed moves,
// held deletions): one line each, "YYYY-MM-DD HH:MM:SS text", in
// $XDG_STATE_HOME/Orvanta/orvanta.log. When a line would take the file past its size limit the
// file is rotated first (orvanta.log.1, .2, ... up to the kept count), so the log never grows
// without end and the newest lines are always in orvanta.log.

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

inline constexpr std::string_view kReportLogName = "orvanta.log";

// $XDG_STATE_HOME/Orvanta, given the variable's value (may be empty or relative, then ignored)
// and the home folder; empty when neither gives an absolute folder.
Path ReportLogFolder(std::string_view stateHomeVariable, const Path& home);

class ReportLog {
public:
    ReportLog(Platform& platform, Path folder, std::uint64_t maxBytes = 256 * 1024,
              int keptFiles = 3);

    const Path& folder() const { return folder_; }
    Path file() const { return folder_ / std::string(kReportLogName); }
    // orvanta.log.N for N in 1..keptFiles.
    Path RotatedFile(int n) const;

    // Appends one line stamped with the local time of `nowNs`; line breaks in `text` become
    // spaces. 0 on success.
    ErrorCode Append(std::string_view text);

private:
    void Rotate();

    Platform& platform_;
    Path folder_;
    std::uint64_t maxBytes_;
    int keptFiles_;
};

} // namespace orv
