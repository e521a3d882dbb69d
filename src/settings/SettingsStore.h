#pragma once

// The per-user settings store: one file, $XDG_CONFIG_HOME/Pelmoro/Orvanta.reg, holding the
// four sections under the key HKEY_CURRENT_USER\Software\Pelmoro\Orvanta.
//
// Every change is a read-modify-write under a lock file beside it that is never renamed: the
// file is read afresh, only the values being saved are replaced, and the result goes back
// with an atomic rename. Two processes saving at once therefore keep each other's values, and
// a reader never sees half a file. Loads take each value from the file or its default.
//
// A file that is there but cannot be read (an I/O error, or text that is damaged, cut short or
// in another encoding) is never taken for "nothing saved yet" by the callers, who ask
// `readProblem()` after loading, and never loses anything: loads give only defaults from it, a
// save first renames a damaged file aside ("Orvanta.reg.unreadable-20261216T045500") and starts
// afresh, and a file that gave an I/O error is not written over at all.
//
// A file that reads well but holds a value its row does not allow (a number stored as text,
// a share out of range, a path that is not UTF-8) is not usable either: `readProblem()` names
// every such value, loads give the values as stored, and a save first keeps a byte-identical
// copy of the file under the same kind of name, then changes the values it saves and keeps
// the others.

#include "app/AppState.h"
#include "platform/Platform.h"
#include "settings/SettingsDocument.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// "HKEY_CURRENT_USER\Software\Pelmoro\Orvanta"
std::string SettingsRootKey();
// The root key followed by "\" and the section.
std::string SettingsSectionKey(std::string_view section);

// One stored value that its row does not allow.
struct SettingsValueProblem {
    std::size_t line = 0;
    std::string what;
};

// Why the settings file cannot be read, or cannot be used as it stands.
struct SettingsReadProblem {
    Path file;
    std::size_t line = 0; // where the text is damaged, or of the first wrong value; 0 for an
                          // I/O error
    std::string what;     // the damage, the first wrong value, or the system's words for the error
    ErrorCode error = 0;  // the I/O error; 0 for damage
    // The file reads well, but these values are not what their rows allow: the first is `line`
    // and `what`. Each is mended by setting or unsetting it; the others are kept.
    std::vector<SettingsValueProblem> values{};

    bool WrongValues() const { return !values.empty(); }
    // "FILE, line N: what", or "FILE: what"; every wrong value, one after the other.
    std::string Describe() const;
};

class SettingsStore {
public:
    // The current user's store.
    explicit SettingsStore(Platform& platform);
    // A store file at a given place (another user's, or a test's).
    SettingsStore(Platform& platform, Path file);

    // $XDG_CONFIG_HOME/Pelmoro/Orvanta.reg of the current user.
    static Path DefaultFilePath(Platform& platform);
    // The save lock that belongs to a store file.
    static Path LockFilePath(const Path& file);

    const Path& file() const { return file_; }

    // What can be read now; empty when the file is missing or cannot be read (then
    // `readProblem()` says why). Every load reads through here.
    SettingsDocument Read();
    // Why the last read (or load) found the file unreadable; nothing when it could be read or
    // was missing.
    const std::optional<SettingsReadProblem>& readProblem() const { return problem_; }
    // Reads the file now and says whether it can be read.
    std::optional<SettingsReadProblem> Check();

    // Locks, reads afresh, applies `change` and writes the result atomically. 0 on success.
    // A damaged file is renamed aside first (`setAside()` then names where it went) and the
    // change applies to an empty document; a file with wrong values is copied aside first and
    // the change applies to it as it stands; a file that gives an I/O error is left as it is
    // and its error returned.
    ErrorCode Edit(const std::function<void(SettingsDocument&)>& change);
    // Where the last save put an unreadable file.
    const std::optional<Path>& setAside() const { return setAside_; }
    // The files set aside so far beside the store file, oldest first.
    std::vector<Path> SetAsideFiles();

    // Section "Setting": the four general values and the "Registry" marker, which is returned.
    std::uint32_t LoadGeneralSettings(GeneralSettings& general);
    // Writes the four general values and "Registry" = 100 (also set in `general`).
    ErrorCode SaveGeneralSettings(GeneralSettings& general);

    void LoadForgetsSettings(ForgetsSettings& forgets);
    ErrorCode SaveForgetsSettings(const ForgetsSettings& forgets);

    // With a stored count of 0 the list in memory is left as it was; otherwise it is rebuilt
    // from the numbered values, gaps and empty values closed up, the count capped at 100.
    void LoadMirrorSettings(MirrorSettings& mirror);
    ErrorCode SaveMirrorSettings(const MirrorSettings& mirror);
    // Deletes "フォルダ%d" for every number below the count held in `mirror`.
    ErrorCode ClearMirrorSourceValues(const MirrorSettings& mirror);

    void LoadTwinSettings(TwinSettings& twin);
    ErrorCode SaveTwinSettings(const TwinSettings& twin);
    // Deletes "データ1%02d" and "データ2%02d" for every number below the count held in `twin`.
    ErrorCode ClearTwinPairValues(const TwinSettings& twin);

    // Keeps "Execute File" equal to `programPath`; writes only when it differs. Only the tray
    // program records its path.
    ErrorCode RecordExecutablePath(GeneralSettings& general, const Path& programPath);

private:
    Result<Path> SetAsideDamaged(const Path& target);
    Result<Path> CopyAside(const Path& target, const std::string& bytes);
    // The name for a file set aside now; its `n`th try.
    Path AsideName(const Path& target, int n);

    Platform& platform_;
    Path file_;
    Path home_; // for the two folder defaults
    std::optional<SettingsReadProblem> problem_;
    std::optional<Path> setAside_;
};

// The name part that marks a set-aside settings file: "<file name>.unreadable-<time>".
inline constexpr std::string_view kSetAsideMark = ".unreadable-";

} // namespace orv
