#pragma once

// Reading and rewriting one record file over the platform's atomic write. A record file starts
// with a header line that names its kind and the form of its lines ("orvanta-record <kind> 1",
// in the line codec); the lines of the record follow. A file without that header was written
// by an earlier version: its kind reads it in that form, and the next change writes it in the
// current one. A record that had another name before is read from that name while the new one
// is absent; the old name goes once the record is written under the new one.
//
// What cannot be read is never taken for nothing there: a file that is there but cannot be
// read gives its error and nothing is written over it, and a file whose lines are not the
// record's gives kRecordDamaged; a change then keeps it aside ("<name>.damaged-<time>") for the
// user to look at, and the record starts afresh.

#include "platform/Platform.h"
#include "records/RecordCodec.h"
#include "records/RecordDamage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

inline constexpr ErrorCode kRecordDamaged = EBADMSG;
// The header of a form this version does not know (a later version's): never written over.
inline constexpr ErrorCode kRecordOfLaterForm = EPROTO;
inline constexpr std::string_view kDamagedMark = ".damaged-";

// Why a record could not be read, in words: "damaged", "written by a later version", or the
// system's text for the error.
std::string RecordErrorText(ErrorCode error);

struct RecordPlace {
    Path file{};        // empty when its folder is not known
    Path earlierFile{}; // the name the record had before, when it had another
};

// How one kind of record goes to lines and back.
template <typename T> struct RecordFormat {
    std::string_view kind;
    // The value of the lines after the header; nothing when one of them is not the record's.
    std::optional<T> (*parse)(const std::vector<RecordFields>& lines);
    // The value of a file an earlier version wrote (its whole text); nothing when damaged.
    std::optional<T> (*parseEarlier)(std::string_view text);
    // No lines: the file goes.
    std::vector<RecordFields> (*format)(const T& value);
    // A damaged file is kept aside by the next change only, not when a run reads it: its
    // readers tell "cannot be read" from "not there" on every read until then.
    bool asideOnChange = false;
};

// A record file as it stands on disk.
struct StoredRecord {
    enum class Form : std::uint8_t { Missing, Current, Earlier };
    Form form = Form::Missing;
    std::vector<RecordFields> lines{}; // of the current form, after the header
    std::string text{};                // of the earlier form, whole
    Path file{};                       // the name it was read under
};

// A damaged file is noted for the run that watches (records/RecordDamage.h), and kept aside at
// once unless `setAside` is false.
Result<StoredRecord> ReadStoredRecord(Platform& platform, const RecordPlace& place,
                                      std::string_view kind, bool setAside = true);
// Writes the header and `lines` atomically (the folder made first), or removes the file when
// there are no lines; then removes the earlier name.
ErrorCode WriteStoredRecord(Platform& platform, const RecordPlace& place, std::string_view kind,
                            const std::vector<RecordFields>& lines);
// Renames a damaged record file to "<file>.damaged-<local time>", never over another file.
Result<Path> SetRecordAside(Platform& platform, const Path& file);

// The line of `stored` where `parse` first fails, counted in the file from 1; 0 when every
// part of it parses (the damage lies in how its lines go together).
template <typename T>
std::size_t FirstDamagedLine(const StoredRecord& stored, const RecordFormat<T>& format) {
    if (stored.form == StoredRecord::Form::Current) {
        for (std::size_t n = 1; n <= stored.lines.size(); ++n)
            if (!format.parse(std::vector<RecordFields>(
                    stored.lines.begin(), stored.lines.begin() + static_cast<std::ptrdiff_t>(n))))
                return n + 1; // after the header
        return 0;
    }
    std::string prefix;
    std::size_t n = 0;
    for (std::string_view line : SplitLines(stored.text)) {
        ++n;
        prefix.append(line).push_back('\n');
        if (!format.parseEarlier(prefix))
            return n;
    }
    return 0;
}

// The record's value; the empty value when no file holds it.
template <typename T>
Result<T> LoadRecord(Platform& platform, const RecordPlace& place, const RecordFormat<T>& format) {
    if (place.file.empty())
        return Result<T>::Error(ENOENT);
    auto stored = ReadStoredRecord(platform, place, format.kind, !format.asideOnChange);
    if (!stored)
        return Result<T>::Error(stored.error());
    if (stored->form == StoredRecord::Form::Missing)
        return T{};
    std::optional<T> value = stored->form == StoredRecord::Form::Current
                                 ? format.parse(stored->lines)
                                 : format.parseEarlier(stored->text);
    if (!value) {
        NoteDamagedRecord(platform, stored->file, FirstDamagedLine(*stored, format),
                          !format.asideOnChange);
        return Result<T>::Error(kRecordDamaged);
    }
    return std::move(*value);
}

// A record whose earlier form differs only by the missing header: its lines as they stand.
Result<std::vector<RecordFields>> LoadRecordLines(Platform& platform, const RecordPlace& place,
                                                  std::string_view kind);

// Load, change, store. `change` returns whether it changed the value; an unchanged record is
// not written again unless it stands in an earlier form or under an earlier name.
template <typename T>
ErrorCode UpdateRecord(Platform& platform, const RecordPlace& place, const RecordFormat<T>& format,
                       const std::function<bool(T&)>& change) {
    if (place.file.empty())
        return ENOENT;
    auto stored = ReadStoredRecord(platform, place, format.kind);
    if (!stored && stored.error() == kRecordDamaged) {
        // Kept aside already where a run watches; the record starts afresh either way.
        for (const Path& file : {place.file, place.earlierFile}) {
            if (file.empty())
                continue;
            auto aside = SetRecordAside(platform, file);
            if (!aside && !IsNotFound(aside.error()))
                return aside.error();
        }
        stored = StoredRecord{.file = place.file};
    }
    if (!stored)
        return stored.error();
    T value{};
    bool rewrite = stored->form == StoredRecord::Form::Earlier || stored->file != place.file;
    if (stored->form != StoredRecord::Form::Missing) {
        std::optional<T> read = stored->form == StoredRecord::Form::Current
                                    ? format.parse(stored->lines)
                                    : format.parseEarlier(stored->text);
        if (read) {
            value = std::move(*read);
        } else if (!NoteDamagedRecord(platform, stored->file, FirstDamagedLine(*stored, format))) {
            auto aside = SetRecordAside(platform, stored->file);
            if (!aside)
                return aside.error();
            rewrite = true;
        } else {
            rewrite = true;
        }
    }
    if (!change(value) && !rewrite)
        return 0;
    return WriteStoredRecord(platform, place, format.kind, format.format(value));
}

} // namespace orv
