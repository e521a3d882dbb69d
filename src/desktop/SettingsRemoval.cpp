#include "desktop/SettingsRemoval.h"

#include "filesvc/PathUtil.h"
#include "settings/InstanceLock.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"

#include <set>

namespace orv {

namespace {

// The store file of another user, in the configuration folder of that user's home.
Path OtherUserStoreFile(const Path& home) {
    return home / ".config" / std::string(kCompanyName) / (std::string(kApplicationName) + ".reg");
}

} // namespace

bool DeleteKeyTree(Platform& platform, const Path& storeFile) {
    if (storeFile.empty() || !storeFile.is_absolute())
        return false;
    auto lock = platform.LockFile(SettingsStore::LockFilePath(storeFile), true);
    if (!lock)
        return false;
    if (!platform.ReadWholeFile(storeFile))
        return false;
    platform.RemoveFile(storeFile);
    return true;
}

void PurgeSettings(Platform& platform, const Path& storeFile) {
    const Path file = storeFile.empty() ? SettingsStore::DefaultFilePath(platform) : storeFile;
    if (!DeleteKeyTree(platform, file))
        return;
    // The company folder goes only when it holds nothing but our own lock files (the store's
    // save lock and the instance lock): another program's settings keep it.
    const Path folder = file.parent_path();
    const Path saveLock = SettingsStore::LockFilePath(file);
    const Path instanceLock = folder / std::string(kInstanceLockName);
    auto reader = platform.OpenFolder(folder);
    if (!reader)
        return;
    EntryInfo entry;
    while ((*reader)->Next(entry)) {
        const Path path = folder / entry.name;
        if (!entry.IsFile() || (path != saveLock && path != instanceLock))
            return;
    }
    if ((*reader)->error() != 0)
        return;
    reader->reset();
    platform.RemoveFile(saveLock);
    platform.RemoveFile(instanceLock);
    platform.RemoveFolder(folder);
}

bool IsUsedByOtherUser(Platform& platform, const Path& programPath) {
    const std::string wanted = programPath.string();
    const std::string self = platform.LogonName();
    std::set<Path> seen{SettingsStore::DefaultFilePath(platform)};
    for (const UserAccount& user : platform.ListUsers()) {
        if (user.name == self || user.home.empty() || !user.home.is_absolute())
            continue;
        const Path file = OtherUserStoreFile(user.home);
        if (!seen.insert(file).second)
            continue; // several accounts can share one home folder
        auto bytes = platform.ReadWholeFile(file);
        if (!bytes)
            continue;
        const SettingsDocument doc = SettingsDocument::Parse(*bytes);
        const SettingValue* value =
            doc.Find(SettingsSectionKey(kSectionSetting), kValueExecuteFile);
        // Every user who recorded the program counts, not only the first one found.
        if (value && value->kind == SettingKind::Text && value->text == wanted)
            return true;
    }
    return false;
}

} // namespace orv
