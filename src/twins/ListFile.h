#pragma once

// The twin list file of a pair: what both folders held when its last copy run ended. UTF-16LE
// with byte-order mark, CR LF lines: a header, the roots record, then one record per entry.

#include "platform/Platform.h"
#include "sync/ListRecorder.h"
#include "twins/ListSideFiles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orv {

inline constexpr std::string_view kFolderMark = "10100101";
// A list file, or its change-time side file, whose text is not what we write.
inline constexpr ErrorCode kListDamaged = EBADMSG;

// $XDG_DATA_HOME/Orvanta/<logon name>/SyncData(<pair name>).txt; creates the user folder.
Path GetListFilePath(Platform& platform, std::string_view pairName);

// ":FD%04x;" + payload for a folder record, ":FU%04x;" + payload for a file record; the number
// is the payload length in UTF-16 code units. Empty when a path cannot be recorded (it holds
// ";", CR or LF, or is not valid UTF-8).
std::string BuildFolderRecord(std::string_view elderPath, std::string_view youngerPath);
std::string BuildFileRecord(std::string_view elderPath, std::string_view youngerPath,
                            std::string_view timeStamp, std::uint64_t size);

// UTF-8 <-> UTF-16LE bytes; nothing when the input is not valid.
std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8);
std::optional<std::string> Utf16LeToUtf8(std::string_view utf16le);
// The number of UTF-16 code units of UTF-8 text; nothing when it is not valid.
std::optional<std::size_t> Utf16Length(std::string_view utf8);

// A pair's roots as its list file records them (the paths the user configured) and as its walks
// reach them (the folders those paths name through links). Records map from one to the other
// by swapping the root; with no recorded roots given, records are taken as they stand.
struct ListRoots {
    Path recordedElder;
    Path recordedYounger;
    Path elder;
    Path younger;
};

// `path` with its leading `from` folder chain replaced by `to`; unchanged when it does not lie
// in `from` or either root is empty.
std::string SwapRoot(const std::string& path, const Path& from, const Path& to);

// Starts the new list: its draft anew with the header and roots record. Returns the list's own
// path; empty, with the last list removed, when the draft cannot be written.
Path WriteListHeader(Platform& platform, std::string_view pairName, const Path& elderFolder,
                     const Path& youngerFolder, std::int32_t utcOffsetSeconds);

// Appends entry records during a copy pass; keeps the file open for the pass.
// Beside the list, each recorded file's and link's status-change time on both sides, read
// after the run's last touch of it: a survivor whose own one moved since has changed, even when
// its size and last-write second did not.
struct ChangeTimes {
    std::string elderPath; // as walked
    std::int64_t elderNs = 0;
    std::int64_t youngerNs = 0;
};
// Keeps damaged change times aside, as any damaged record of ours, for a look.
Result<Path> SetChangeTimesAside(Platform& platform, const Path& listFile);
std::string FormatChangeTimes(const std::vector<ChangeTimes>& times);

// The change times kept beside a list, looked up by elder path. Held under a hash of the path,
// not the path: a pair of 200,000 files must not hold its every path once more while its
// deletions are judged. Two paths sharing a hash could only make a survivor read as changed,
// which keeps it.
class KeptChangeTimes {
public:
    struct Times {
        std::int64_t elderNs = 0;
        std::int64_t youngerNs = 0;
    };
    // Reads the side file of `listFile` piece by piece; empty when there is none.
    static KeptChangeTimes Load(Platform& platform, const Path& listFile);
    // The same, keeping only the times of the given elder paths: a run holds those of the
    // survivors it judges, not those of the whole pair.
    static KeptChangeTimes Load(Platform& platform, const Path& listFile,
                                const std::vector<std::string>& elderPaths);
    // Takes whole lines as FormatChangeTimes writes them; malformed ones are passed over, and
    // the first of them noted as the damage.
    void AddLines(std::string_view text);
    std::optional<Times> Find(std::string_view elderPath) const;
    std::size_t size() const { return times_.size(); }
    // 0 when the side file was missing or read whole, else its read error, or kListDamaged for
    // a line that is not ours (then `damagedLine()` names it): what is known of a survivor
    // then is not the whole truth.
    ErrorCode error() const { return error_; }
    std::size_t damagedLine() const { return damagedLine_; }

private:
    static KeptChangeTimes Load(Platform& platform, const Path& listFile,
                                const std::unordered_set<std::uint64_t>* wanted);
    void AddLines(std::string_view text, const std::unordered_set<std::uint64_t>* wanted);
    void NoteDamage(std::size_t line);

    std::unordered_map<std::uint64_t, Times> times_;
    std::size_t lines_ = 0;
    std::size_t damagedLine_ = 0;
    ErrorCode error_ = 0;
};

struct ListRecord {
    std::string elderPath;
    std::string youngerPath;
    std::string timeStamp; // "%Y%m%d%H%M%S", or the folder mark
    std::int64_t size = 0;
};

class ListWriter : public ListRecorder {
public:
    // Opens the draft of `listFile` that WriteListHeader started, for appending; nothing when
    // it cannot be opened. Walked paths are recorded under the recorded roots of `roots`.
    // A writer destroyed before Commit removes the draft.
    static std::unique_ptr<ListWriter> Open(Platform& platform, const Path& listFile,
                                            std::int32_t utcOffsetSeconds, ListRoots roots = {});
    // Appends a record of the last list as it was read (under the walked roots), with no
    // change times; false when it was not written.
    virtual bool AppendRecorded(const ListRecord& record) = 0;
    // Flushes and closes the draft; false when any write failed.
    virtual bool Finish() = 0;
    // After Finish: the draft takes the list's name, then the change times theirs. False when
    // the draft could not be renamed. A list that came out record for record as the last one,
    // change times included, is left as it is, and the draft goes. The entries the list cannot
    // hold are saved beside it then.
    virtual bool Commit() = 0;
    // After Commit: the elder paths of the entries neither the list nor the record beside it
    // holds (that record could not be saved), with the error; none when all were saved.
    virtual const std::vector<std::string>& NamesNotRecorded() const = 0;
    virtual ErrorCode namesError() const = 0;
};

// Reads a list file record by record; whole lines of any length.
class ListReader {
public:
    // A list whose roots are the recorded roots of `roots` reads as one of the walked roots:
    // its roots and its records come under those. Nothing both for a list that is not there and
    // for one that cannot be read: for readers that only look.
    static std::unique_ptr<ListReader> Open(Platform& platform, const Path& listFile,
                                            const ListRoots& roots = {});
    // The same for readers that act on what the list says: a missing list gives no reader, a
    // list that is there but cannot be opened or has no roots record gives its error
    // (kListDamaged for the latter). A list that cannot be read is never a pair without one:
    // that would copy back every file the user deleted since the last run.
    static Result<std::unique_ptr<ListReader>> OpenIfThere(Platform& platform, const Path& listFile,
                                                           const ListRoots& roots = {});
    virtual ~ListReader() = default;
    const std::string& elderRoot() const { return elderRoot_; }
    const std::string& youngerRoot() const { return youngerRoot_; }
    // False at the end of the records, and at the first read error.
    virtual bool Next(ListRecord& record) = 0;
    // After Next gave false, or at any time: 0 while every line so far was read whole and as
    // a record, else the read error, or kListDamaged for a line that is no record (one that
    // does not convert, holds a NUL, or was cut short without its line end). A damaged line is
    // passed over by Next, so that a reader that only looks still sees the rest.
    virtual ErrorCode error() const = 0;
    // The line of the first damage, counted from 1; 0 for none or for a read error.
    virtual std::size_t damagedLine() const = 0;

protected:
    std::string elderRoot_;
    std::string youngerRoot_;
};

} // namespace orv
