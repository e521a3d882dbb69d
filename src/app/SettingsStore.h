#pragma once

// The per-user settings store: one file, $XDG_CONFIG_HOME/Pelmoro/Orvanta.reg, holding the
// four sections under the key HKEY_CURRENT_USER\Software\Pelmoro\Orvanta.
//
// Every change is a read-modify-write under a lock file beside it that is never renamed: the
// file is read afresh, only the values being saved are replaced, and the result goes back
// with an atomic rename. Two processes saving at once therefore keep each other's values, and
// a reader never sees half a file. Loads take each value from the file or its default.

#include "app/AppState.h"
#include "app/SettingsDocument.h"
#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orv {

// "HKEY_CURRENT_USER\Software\Pelmoro\Orvanta"
std::string SettingsRootKey();
// The root key followed by "\" and the section.
std::string SettingsSectionKey(std::string_view section);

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

    // What can be read now; empty when the file is missing or unreadable.
    SettingsDocument Read();
    // Locks, reads afresh, applies `change` and writes the result atomically. 0 on success.
    ErrorCode Edit(const std::function<void(SettingsDocument&)>& change);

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
    Platform& platform_;
    Path file_;
    Path home_; // for the two folder defaults
};

} // namespace orv
