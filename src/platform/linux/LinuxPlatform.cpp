// Who runs the program, from where, and what time it is.

#include "platform/linux/LinuxPlatform.h"

#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

} // namespace

std::string LinuxPlatform::LogonName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    // A user id without a database entry (containers) still needs a stable name for the
    // folders named after it.
    return std::to_string(getuid());
}

Path LinuxPlatform::ProgramPath() {
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    // After a package upgrade replaced the running file, the kernel marks the old one; the
    // path still names where the program lives.
    if (path.size() > kDeletedMark.size() &&
        path.compare(path.size() - kDeletedMark.size(), kDeletedMark.size(), kDeletedMark) == 0)
        path.resize(path.size() - kDeletedMark.size());
    return path;
}

std::vector<UserAccount> LinuxPlatform::ListUsers() {
    std::vector<UserAccount> users;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    setpwent();
    while (getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        UserAccount account;
        account.name = found->pw_name != nullptr ? found->pw_name : "";
        account.uid = found->pw_uid;
        account.home = found->pw_dir != nullptr ? found->pw_dir : "";
        users.push_back(std::move(account));
    }
    endpwent();
    return users;
}

std::int64_t LinuxPlatform::NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int32_t LinuxPlatform::UtcOffsetAt(std::int64_t unixSeconds) {
    // localtime_r reads the zone only once; a changed TZ must show at the next call.
    tzset();
    const time_t instant = static_cast<time_t>(unixSeconds);
    tm local{};
    if (localtime_r(&instant, &local) == nullptr)
        return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

} // namespace orv
