#pragma once

// Small stateless path and text operations shared by every feature.

#include "platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

inline constexpr std::string_view kApplicationName = "Orvanta";
inline constexpr std::string_view kCompanyName = "Pelmoro";

// Absolute, without "." or ".." parts and without a trailing "/" (except the root itself).
// Empty or relative input gives nothing: such a path never reaches a file operation.
std::optional<Path> NormalizePath(std::string_view text);

// Creates the folder with all its missing parents; true when it exists at the end.
// Refuses an empty or relative path and stops at a level that is not a folder.
bool CreateDirectoryChain(Platform& platform, const Path& path);
// The same, telling why it failed: EINVAL for an empty or relative path, ENOTDIR for a level
// that is not a folder (a symbolic link counts as not a folder), else the failure met.
ErrorCode MakeFolderChain(Platform& platform, const Path& path);

// The path a small file the user may have made a link of (settings, bookmarks, .hidden) is
// written at: the end of the chain of links `file` starts, so that writing it anew keeps the
// links. `file` itself when it is no link, or when the chain cannot be read or loops.
Path FollowFileLinks(Platform& platform, const Path& file);

// True for a text that names exactly one entry of a folder: not empty, not "." or "..", no "/"
// and no NUL.
bool IsSingleName(std::string_view name);

// The text after the last "/": the whole text when it has none, empty when it ends with "/".
std::string GetPathLeaf(std::string_view path);

// Removes the eleven reserved characters \ / : , ; * ? " < > |
std::string RemoveNameChars(std::string_view name);

// "a;b"
std::string JoinFields(std::string_view a, std::string_view b);

// Returns the text before the first ";" and leaves the rest in `record`; without a ";" returns
// the empty text and leaves the record unchanged.
std::string TakeField(std::string& record);

// Length of `root` when it equals `path` or a whole leading folder chain of it, else 0.
std::size_t GetRootLength(std::string_view path, std::string_view root);

// strftime of the instant shifted by `utcOffsetSeconds`; empty when it cannot be formatted.
// One offset serves a whole run so that the texts of one run order as the instants do.
std::string FormatLocalTime(std::string_view format, std::int64_t unixSeconds,
                            std::int32_t utcOffsetSeconds);

// The tray program's own path, or (full false) its folder.
Path GetProgramPath(Platform& platform, bool full);

} // namespace orv
