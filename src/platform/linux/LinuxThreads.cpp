// Priorities of the calling thread: file work in the background yields to what the user does.

#include "platform/linux/LinuxPlatform.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr int kBackgroundNice = 10;

// I/O priorities as the kernel encodes them (linux/ioprio.h; glibc has no wrapper): a class
// above bit 13, the level in the low bits.
constexpr int kIoprioWhoProcess = 1; // a single thread, when given its thread id
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioLevelMask = 0x7;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioLowestBestEffort = 7;

// Whether an I/O priority already lies at or below best-effort 7: the idle class, or the
// lowest best-effort level. Any other class (none, which follows the nice value, and
// real-time) or a higher level is above it.
bool IoPriorityLowEnough(long value) {
    const long ioClass = value >> kIoprioClassShift;
    if (ioClass == kIoprioClassIdle)
        return true;
    return ioClass == kIoprioClassBestEffort &&
           (value & kIoprioLevelMask) >= kIoprioLowestBestEffort;
}

} // namespace

void LinuxPlatform::LowerThreadPriority() {
    // Both calls take a thread id, and then act on that thread alone.
    const pid_t thread = gettid();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno == 0 && nice < kBackgroundNice)
        setpriority(PRIO_PROCESS, static_cast<id_t>(thread), kBackgroundNice);

    const long ioPriority = syscall(SYS_ioprio_get, kIoprioWhoProcess, thread);
    if (ioPriority >= 0 && !IoPriorityLowEnough(ioPriority))
        syscall(SYS_ioprio_set, kIoprioWhoProcess, thread,
                (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioLowestBestEffort);
}

} // namespace orv
