#pragma once

// Pieces the copy and removal walks share: what a status read tells, the cancel check that
// opens each entry's turn, and the two safe ways of putting a copy in place.

#include "records/HoldRecords.h"
#include "sync/CopyEngine.h"

#include <string>
#include <string_view>

namespace orv::walk {

// What a status read found. A failure other than "no such file" is not an answer: the entry
// may well be there, so nothing may be decided from its absence.
enum class Presence : std::uint8_t { Present, Absent, Unknown };

Presence PresenceOf(const Result<EntryInfo>& status);

// Reads the flag word once for the turn of one entry; false (and the context marked
// cancelled) when the cancel bit is set.
bool BeginTurn(CopyContext& context, std::uint32_t& flags);

// Hands a report about `path` to the context's sink, when it has one.
void ReportEntry(CopyContext& context, ReportCode code, const Path& path, ErrorCode error = 0);

// Removes a decision file that answers no standing hold (a plan leaves it) and reports it once,
// about `where`: a pair's elder folder or a source's mirror copy.
void DropVoidAnswer(CopyContext& context, ReportFeature feature, std::string_view key,
                    const RecordedAnswer& recorded, const Path& where);

// Reports an operation on `path` that failed with `error`; `detail` is the report's second path.
void ReportFailure(CopyContext& context, ReportCode code, const Path& path, ErrorCode error,
                   const Path& detail = Path());

// Handles the outcome `error` of copying `from` for `to` when the source changed while it was
// read: marks the context (changedWhileCopied), and on the last try reports that the
// destination keeps its previous version. False for every other outcome.
bool NoteChangedWhileCopied(CopyContext& context, const Path& from, const Path& to,
                            ErrorCode error);

// Puts a copy of `from` (a file or link, as its status said) at `to`, where nothing stands,
// through the held folder of `to`: the name never replaces anything that appeared meanwhile.
// False when no copy was made; a failure is reported, a name taken meanwhile or a source gone
// meanwhile is not. Told as a Copy act (in plan mode only told).
bool PlaceCopy(CopyContext& context, const Path& from, EntryKind kind, const Path& to);

// Whether the outcome `error` of putting a copy of `from` in place is worth a report: not for
// a name taken meanwhile (the next run decides) nor for a source the user removed meanwhile.
bool IsCopyFailure(CopyContext& context, const Path& from, ErrorCode error);

// Replaces the entry `to` by a copy of `from`; the name holds the old or the new version at
// every moment. The copy is complete beside the target first. With `history` the old version
// is kept there under a free name before the copy takes the name: as a second hard link
// (removed again when the copy cannot take the name), as a copy synced to disk where history
// lies on another filesystem, or, where links are refused, moved there and moved back when the
// copy cannot take the name. Without it the rename that puts the copy in place takes the old
// entry away in the same step. A failure is reported. Told as a Replace act; in plan mode only
// told, and the plan then sees `to` with the time and size of `from`.
bool ReplaceWithCopy(CopyContext& context, const Path& from, const Path& to, const Path& history);

// Moves `entry` to `history` (keeping a free name) when given, else deletes it. A failure is
// reported (an entry gone meanwhile is none). Told as a MoveAway or Remove act for `reason`; in
// plan mode only told, and the plan then sees `entry` gone.
bool Displace(CopyContext& context, const Path& entry, const Path& history, ActReason reason);

} // namespace orv::walk
