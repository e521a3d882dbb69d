#pragma once

// The only channel between the timer thread and a worker: parameters, a flag word, a byte
// counter and the current-item text, each read or written under the record's lock. Every
// change of the flag word is signalled, so that waiting for a worker never spins.

#include "platform/Platform.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orv {

inline constexpr std::uint32_t kJobStarted = 0x001;
inline constexpr std::uint32_t kJobBegan = 0x002;
inline constexpr std::uint32_t kJobFinished = 0x004;
inline constexpr std::uint32_t kJobCancel = 0x008;
inline constexpr std::uint32_t kJobTwinSync = 0x010;
inline constexpr std::uint32_t kJobTwinCopy = 0x020;
inline constexpr std::uint32_t kJobListRecording = 0x040;
inline constexpr std::uint32_t kJobOneWay = 0x080;
inline constexpr std::uint32_t kJobRemoval = 0x100;
inline constexpr std::uint32_t kJobWatched = 0x200;
inline constexpr std::uint32_t kJobHeld = 0x400; // the pass held its deletions or removals

struct WorkerJob {
    WorkerJob() = default;
    ~WorkerJob(); // cancels and awaits a worker that is still running
    WorkerJob(const WorkerJob&) = delete;
    WorkerJob& operator=(const WorkerJob&) = delete;

    std::mutex lock;
    std::condition_variable flagsChanged; // notified after every change of `flags`
    std::string title;
    Path sourcePath;
    Path destinationPath;
    Path historyPath;
    Path listFilePath;
    std::string currentItem;
    std::uint64_t bytes = 0;
    std::uint64_t total = 0; // a second figure a job may give (the size scan: its drive's size)
    std::uint32_t flags = 0;

    std::thread thread;               // the last worker started on this record
    bool failNextThreadStart = false; // test hook: the next start behaves as if no thread
                                      // could be created
};

inline bool IsJobBusy(std::uint32_t flags) {
    return (flags & kJobStarted) != 0 && (flags & kJobFinished) == 0;
}

std::uint32_t GetJobState(WorkerJob& job, std::uint64_t* bytes = nullptr);
void AddJobFlags(WorkerJob& job, std::uint32_t bits);
void AddJobBytes(WorkerJob& job, std::uint64_t amount);
void SetJobTotal(WorkerJob& job, std::uint64_t total);
std::uint64_t GetJobTotal(WorkerJob& job);
void SetJobCurrentItem(WorkerJob& job, const std::string& text);
std::string GetJobCurrentItem(WorkerJob& job);
std::string GetJobTitle(WorkerJob& job);
Path GetJobListFilePath(WorkerJob& job);
void ResetJob(WorkerJob& job); // flag word = 0

// Sets the cancel bit on a busy job and waits until its worker reports finished.
void CancelAndAwait(WorkerJob& job);

// Waits until the job is not busy (no cancel request).
void AwaitJob(WorkerJob& job);

// Waits until the flag word differs from `seen` or `timeout` has passed; gives the word then.
std::uint32_t WaitForJobChange(WorkerJob& job, std::uint32_t seen,
                               std::chrono::steady_clock::duration timeout);

// The start protocol: a busy job is cancelled and awaited; then `assign` fills the parameters,
// the counter becomes 0, the flag word exactly 0x001, and `body` runs on a new thread, which
// first lowers its priority through `platform`. When no thread can be made the word becomes 0
// and the result is false.
bool StartJob(Platform& platform, WorkerJob& job, const std::function<void(WorkerJob&)>& assign,
              std::function<void(WorkerJob&)> body);

// The worker protocol, for use inside a `body`: entry bits, the work, then the finished bit
// whatever the work did.
void RunWorker(WorkerJob& job, std::uint32_t entryBits,
               const std::function<void(WorkerJob&)>& work);

} // namespace orv
