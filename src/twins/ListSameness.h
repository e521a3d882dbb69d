#pragma once

// Follows a new list of a pair, record by record as it is written, along the last one and its
// change times. While everything comes out as the last list has it, nothing need be written:
// a run that changed nothing leaves the list and its change times as they are. At the first
// difference, what was followed so far is copied from the last list into the new one, which
// then goes on as any other.

#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orv {

class ListSameness {
public:
    // Follows the list `listFile` and its change-time file, when the list can be read and names
    // the same roots as the new list's draft, whose header and roots are written; nothing
    // otherwise.
    static std::unique_ptr<ListSameness> Follow(Platform& platform, const Path& listFile);
    ~ListSameness();
    ListSameness(const ListSameness&) = delete;
    ListSameness& operator=(const ListSameness&) = delete;

    // Whether the last list's next bytes are `record` (one whole encoded record line), or the
    // change-time file's are `times`; taken when they are. False once anything differed.
    bool TakeRecord(std::string_view record);
    bool TakeTimes(std::string_view times);
    // True when both files were followed to their ends.
    bool AtEnd();

    // Copies the records taken so far to `list`, or the change times to `times`; 0, or the
    // first error of a read or a write.
    ErrorCode CopyTakenRecords(OutputFile& list);
    ErrorCode CopyTakenTimes(OutputFile& times);

private:
    class Stream;
    ListSameness(Platform& platform, Path listFile, std::unique_ptr<Stream> records,
                 std::unique_ptr<Stream> times);

    Platform& platform_;
    Path listFile_;
    std::unique_ptr<Stream> records_;
    std::unique_ptr<Stream> times_;
    std::uint64_t recordsStart_; // after the header and the roots
    bool differs_ = false;
};

} // namespace orv
