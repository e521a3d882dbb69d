/*
 * Finds where the single-instance lock file lives, takes the lock without waiting, and probes
 * whether another process holds it. Both the taker and the probe lock the same path through
 * Platform::LockFile, so they agree on who holds the guard.
 */
#include "app/InstanceLock.h"

#include "filesvc/PathUtil.h"

namespace orv {

// The runtime folder wins. There the lock sits directly in it, while under the data folder it sits
// in the application's own subfolder.
Path InstanceLockPath(Platform& platform) {
    const Path runtime = platform.GetSpecialFolder(SpecialFolder::RuntimeDir);
    if (!runtime.empty())
        return runtime / std::string(kInstanceLockName);
    const Path data = platform.GetSpecialFolder(SpecialFolder::DataHome);
    if (data.empty())
        return {};
    return data / std::string(kApplicationName) / std::string(kInstanceLockName);
}

Result<std::unique_ptr<FileLock>> TakeInstanceLock(Platform& platform) {
    const Path path = InstanceLockPath(platform);
    // Only an absolute path is used, so the lock never depends on the working folder. Both this
    // failure and a failed folder creation give ENOENT.
    if (path.empty() || !path.is_absolute())
        return Result<std::unique_ptr<FileLock>>::Error(ENOENT);
    if (!CreateDirectoryChain(platform, path.parent_path()))
        return Result<std::unique_ptr<FileLock>>::Error(ENOENT);
    return platform.LockFile(path, false);
}

bool IsAnotherInstanceRunning(Platform& platform) {
    const Path path = InstanceLockPath(platform);
    if (path.empty() || !path.is_absolute() || !platform.Status(path))
        return false; // no lock file: nobody has ever held it here
    auto lock = platform.LockFile(path, false);
    // A successful take, or any error but EWOULDBLOCK, counts as no other instance running.
    return !lock && lock.error() == EWOULDBLOCK;
}

} // namespace orv
