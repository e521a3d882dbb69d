/*
 * Takes, reads and probes the single-instance lock file that sits beside the settings file.
 * TakeInstanceLock locks the file and then writes the holder's kind, process id and optional
 * hand-off socket into it. ReadInstanceHolder parses that text back, and DescribeInstanceHolder
 * puts the result into words for the user. IsAnotherInstanceRunning only tests the lock and never
 * writes.
 */
#include "settings/InstanceLock.h"

#include "filesvc/PathUtil.h"
#include "settings/SettingsStore.h"

#include <charconv>
#include <string>

namespace orv {

std::string_view InstanceKindName(InstanceKind kind) {
    switch (kind) {
    case InstanceKind::Tray:
        return "tray";
    case InstanceKind::Daemon:
        return "daemon";
    case InstanceKind::Run:
        return "run";
    }
    return "run";
}

Path InstanceLockPath(Platform& platform) {
    // An empty settings path means the configuration folder is unknown, and it gives the empty
    // path that callers test for.
    const Path settings = SettingsStore::DefaultFilePath(platform);
    if (settings.empty())
        return {};
    return settings.parent_path() / std::string(kInstanceLockName);
}

Result<std::unique_ptr<FileLock>> TakeInstanceLock(Platform& platform, InstanceKind kind,
                                                   std::int64_t pid, const Path& handOffSocket) {
    using R = Result<std::unique_ptr<FileLock>>;
    const Path path = InstanceLockPath(platform);
    // A relative path would depend on the working directory, so it is refused as ENOENT, like a
    // missing one.
    if (path.empty() || !path.is_absolute())
        return R::Error(ENOENT);
    if (!CreateDirectoryChain(platform, path.parent_path()))
        return R::Error(ENOENT);
    auto lock = platform.LockFile(path, false);
    // Any failure, including another holder, is returned before the file is touched, so a running
    // holder's text is never overwritten.
    if (!lock)
        return lock;
    // Written in place: a rename would put a new file, unlocked, under the name. A failure
    // here costs only the description of the holder.
    if (auto out = platform.OpenOutput(path, OutputMode::Truncate, false)) {
        // For example, kind Tray with pid 1234 and socket /run/o.sock writes "tray 1234" on the
        // first line and "socket=/run/o.sock" on the second.
        std::string text = std::string(InstanceKindName(kind)) + " " + std::to_string(pid) + "\n";
        if (!handOffSocket.empty())
            text += "socket=" + handOffSocket.string() + "\n";
        (*out)->Write(text.data(), text.size());
        (*out)->Close();
    }
    return lock;
}

InstanceHolder ReadInstanceHolder(Platform& platform) {
    InstanceHolder holder;
    const Path path = InstanceLockPath(platform);
    if (path.empty())
        return holder;
    auto bytes = platform.ReadWholeFile(path);
    if (!bytes)
        return holder;
    std::string_view text = *bytes;
    const auto lineEnd = text.find('\n');
    if (lineEnd != std::string_view::npos) {
        std::string_view rest = text.substr(lineEnd + 1);
        text = text.substr(0, lineEnd);
        constexpr std::string_view kSocket = "socket=";
        // The socket is read only when the first line ends in a newline, and it is kept only when
        // absolute, so a partly written file yields no socket.
        if (rest.starts_with(kSocket)) {
            rest.remove_prefix(kSocket.size());
            const Path socket(std::string(rest.substr(0, rest.find('\n'))));
            if (socket.is_absolute())
                holder.handOffSocket = socket;
        }
    }
    const auto space = text.find(' ');
    if (space == std::string_view::npos)
        return holder;
    const std::string_view name = text.substr(0, space);
    // An unknown kind name leaves kind empty, but the pid below may still be filled.
    for (InstanceKind kind : {InstanceKind::Tray, InstanceKind::Daemon, InstanceKind::Run})
        if (name == InstanceKindName(kind))
            holder.kind = kind;
    const std::string_view number = text.substr(space + 1);
    std::int64_t pid = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), pid);
    // A non-number, trailing characters or a pid of 0 or less clear the kind, so
    // DescribeInstanceHolder falls back to the general description. For example, "tray 12x" leaves
    // kind empty.
    if (error != std::errc() || pid <= 0 || end != number.data() + number.size())
        holder.kind.reset();
    else
        holder.pid = pid;
    return holder;
}

std::string DescribeInstanceHolder(const InstanceHolder& holder) {
    if (!holder.kind)
        return "another instance of Orvanta (the tray program or orvanta-cli run/daemon)";
    const std::string pid = " (pid " + std::to_string(holder.pid) + ")";
    switch (*holder.kind) {
    case InstanceKind::Tray:
        return "the Orvanta tray program" + pid;
    case InstanceKind::Daemon:
        return "orvanta-cli daemon" + pid;
    case InstanceKind::Run:
        return "orvanta-cli run" + pid;
    }
    return {};
}

bool IsAnotherInstanceRunning(Platform& platform) {
    const Path path = InstanceLockPath(platform);
    if (path.empty() || !path.is_absolute() || !platform.Status(path))
        return false; // no lock file: nobody has ever held it here
    auto lock = platform.LockFile(path, false);
    // The probe lock is released when lock goes out of scope. Only EWOULDBLOCK counts as another
    // holder; any other locking failure answers false.
    return !lock && lock.error() == EWOULDBLOCK;
}

} // namespace orv
