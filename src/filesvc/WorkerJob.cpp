#include "filesvc/WorkerJob.h"

#include <system_error>
#include <utility>

namespace orv {

WorkerJob::~WorkerJob() {
    // At exit a worker still running (a Twin run is not stopped with the scheduler) is asked
    // to stop at its next entry rather than left to finish a whole run.
    if (!thread.joinable())
        return;
    if (IsJobBusy(GetJobState(*this)))
        AddJobFlags(*this, kJobCancel);
    thread.join();
}

std::uint32_t GetJobState(WorkerJob& job, std::uint64_t* bytes) {
    std::lock_guard guard(job.lock);
    if (bytes)
        *bytes = job.bytes;
    return job.flags;
}

void AddJobFlags(WorkerJob& job, std::uint32_t bits) {
    {
        std::lock_guard guard(job.lock);
        job.flags |= bits;
    }
    job.flagsChanged.notify_all();
}

void AddJobBytes(WorkerJob& job, std::uint64_t amount) {
    std::lock_guard guard(job.lock);
    job.bytes += amount;
}

void SetJobTotal(WorkerJob& job, std::uint64_t total) {
    std::lock_guard guard(job.lock);
    job.total = total;
}

std::uint64_t GetJobTotal(WorkerJob& job) {
    std::lock_guard guard(job.lock);
    return job.total;
}

void SetJobCurrentItem(WorkerJob& job, const std::string& text) {
    std::lock_guard guard(job.lock);
    job.currentItem = text;
}

std::string GetJobCurrentItem(WorkerJob& job) {
    std::lock_guard guard(job.lock);
    return job.currentItem;
}

std::string GetJobTitle(WorkerJob& job) {
    std::lock_guard guard(job.lock);
    return job.title;
}

Path GetJobListFilePath(WorkerJob& job) {
    std::lock_guard guard(job.lock);
    return job.listFilePath;
}

void ResetJob(WorkerJob& job) {
    {
        std::lock_guard guard(job.lock);
        job.flags = 0;
    }
    job.flagsChanged.notify_all();
}

void AwaitJob(WorkerJob& job) {
    // No time limit: the worker reaches its next cancel check within one entry.
    std::unique_lock guard(job.lock);
    job.flagsChanged.wait(guard, [&job] { return !IsJobBusy(job.flags); });
}

std::uint32_t WaitForJobChange(WorkerJob& job, std::uint32_t seen,
                               std::chrono::steady_clock::duration timeout) {
    std::unique_lock guard(job.lock);
    job.flagsChanged.wait_for(guard, timeout, [&job, seen] { return job.flags != seen; });
    return job.flags;
}

void CancelAndAwait(WorkerJob& job) {
    std::unique_lock guard(job.lock);
    if (!IsJobBusy(job.flags))
        return;
    job.flags |= kJobCancel;
    job.flagsChanged.wait(guard, [&job] { return (job.flags & kJobFinished) != 0; });
}

bool StartJob(Platform& platform, WorkerJob& job, const std::function<void(WorkerJob&)>& assign,
              std::function<void(WorkerJob&)> body) {
    CancelAndAwait(job);
    // The finished bit is the previous worker's last act, so this join returns at once; it
    // keeps the thread object reusable and the previous worker off the record's strings.
    if (job.thread.joinable()) {
        if (job.thread.get_id() == std::this_thread::get_id())
            job.thread.detach();
        else
            job.thread.join();
    }
    if (assign)
        assign(job);
    {
        std::lock_guard guard(job.lock);
        job.bytes = 0;
        job.total = 0;
        job.flags = kJobStarted;
    }
    job.flagsChanged.notify_all();
    bool failed = job.failNextThreadStart;
    job.failNextThreadStart = false;
    if (!failed) {
        try {
            job.thread = std::thread([&platform, &job, work = std::move(body)] {
                platform.LowerThreadPriority();
                if (work)
                    work(job);
            });
        } catch (const std::system_error&) {
            failed = true;
        }
    }
    if (failed) {
        ResetJob(job);
        return false;
    }
    return true;
}

void RunWorker(WorkerJob& job, std::uint32_t entryBits,
               const std::function<void(WorkerJob&)>& work) {
    AddJobFlags(job, entryBits);
    if (work)
        work(job);
    AddJobFlags(job, kJobFinished);
}

} // namespace orv
