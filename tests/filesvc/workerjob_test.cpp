#include "filesvc/WorkerJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

// Keeps the order in which things happened on different threads.
class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard guard(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> events() {
        std::lock_guard guard(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(WorkerJob, ANewRecordIsIdle) {
    WorkerJob job;
    std::uint64_t bytes = 99;
    EXPECT_EQ(GetJobState(job, &bytes), 0u);
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(IsJobBusy(0));
    EXPECT_TRUE(IsJobBusy(kJobStarted | kJobBegan));
    EXPECT_FALSE(IsJobBusy(kJobStarted | kJobBegan | kJobFinished));
}

TEST(WorkerJob, ARunSetsItsBitsAndKeepsThemAfterFinishing) {
    WorkerJob job;
    ASSERT_TRUE(StartJob(
        job, [](WorkerJob& j) { j.title = "Docs"; },
        [](WorkerJob& j) {
            RunWorker(j, kJobBegan | kJobTwinCopy, [](WorkerJob& w) {
                AddJobBytes(w, 1u << 31);
                AddJobBytes(w, 1u << 31); // carries into the high half
                AddJobFlags(w, kJobListRecording);
                SetJobCurrentItem(w, "a.txt");
            });
        }));
    AwaitJob(job);
    std::uint64_t bytes = 0;
    EXPECT_EQ(GetJobState(job, &bytes),
              kJobStarted | kJobBegan | kJobTwinCopy | kJobListRecording | kJobFinished);
    EXPECT_EQ(bytes, std::uint64_t{1} << 32);
    EXPECT_EQ(GetJobTitle(job), "Docs");
    EXPECT_EQ(GetJobCurrentItem(job), "a.txt");

    // A cancel request on an idle record is harmless and wiped by the next start, which
    // also resets the counter but keeps strings the new job does not assign.
    AddJobFlags(job, kJobCancel);
    std::atomic<std::uint32_t> seenByWorker{0};
    ASSERT_TRUE(StartJob(job, nullptr, [&](WorkerJob& j) {
        seenByWorker = GetJobState(j);
        RunWorker(j, kJobBegan, nullptr);
    }));
    AwaitJob(job);
    EXPECT_EQ(seenByWorker.load(), kJobStarted);
    EXPECT_EQ(GetJobState(job, &bytes), kJobStarted | kJobBegan | kJobFinished);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(GetJobTitle(job), "Docs");
    EXPECT_EQ(GetJobCurrentItem(job), "a.txt");

    ResetJob(job);
    EXPECT_EQ(GetJobState(job), 0u);
}

TEST(WorkerJob, StartOnABusyRecordCancelsAndWaitsForTheFinishedBit) {
    WorkerJob job;
    EventLog log;
    std::latch firstBegan(1);
    std::latch firstSawCancel(1);
    std::latch releaseFirst(1);

    ASSERT_TRUE(StartJob(
        job, [](WorkerJob& j) { j.title = "first"; },
        [&](WorkerJob& j) {
            RunWorker(j, kJobBegan, [&](WorkerJob& w) {
                firstBegan.count_down();
                while ((GetJobState(w) & kJobCancel) == 0)
                    std::this_thread::yield();
                firstSawCancel.count_down();
                releaseFirst.wait();
                log.Add("first ends");
            });
        }));
    firstBegan.wait();

    std::atomic<bool> secondResult{false};
    std::thread starter([&] {
        secondResult = StartJob(
            job,
            [&](WorkerJob& j) {
                log.Add("second assigns");
                j.title = "second";
            },
            [&](WorkerJob& j) {
                RunWorker(j, kJobBegan, [&](WorkerJob&) { log.Add("second runs"); });
            });
    });

    // The cancel bit came from the starter; the first worker is held, so the starter can only
    // be waiting: nothing of the second job may have happened yet.
    firstSawCancel.wait();
    EXPECT_EQ(GetJobState(job), kJobStarted | kJobBegan | kJobCancel);
    EXPECT_EQ(GetJobTitle(job), "first");
    EXPECT_TRUE(log.events().empty());

    releaseFirst.count_down();
    starter.join();
    EXPECT_TRUE(secondResult.load());
    AwaitJob(job);
    EXPECT_EQ(log.events(),
              (std::vector<std::string>{"first ends", "second assigns", "second runs"}));
    EXPECT_EQ(GetJobState(job), kJobStarted | kJobBegan | kJobFinished);
    EXPECT_EQ(GetJobTitle(job), "second");
}

TEST(WorkerJob, CancelAndAwaitOnABusyJob) {
    WorkerJob job;
    std::latch began(1);
    ASSERT_TRUE(StartJob(job, nullptr, [&](WorkerJob& j) {
        RunWorker(j, kJobBegan, [&](WorkerJob& w) {
            began.count_down();
            while ((GetJobState(w) & kJobCancel) == 0)
                std::this_thread::yield();
        });
    }));
    began.wait();
    CancelAndAwait(job);
    EXPECT_EQ(GetJobState(job), kJobStarted | kJobBegan | kJobCancel | kJobFinished);
    CancelAndAwait(job); // idle now: returns at once, adds nothing
    EXPECT_EQ(GetJobState(job), kJobStarted | kJobBegan | kJobCancel | kJobFinished);
}

TEST(WorkerJob, DestroyingARecordStopsItsWorkerAtTheNextEntry) {
    std::latch began(1);
    std::atomic<std::uint32_t> lastSeen{0};
    {
        WorkerJob job;
        ASSERT_TRUE(StartJob(job, nullptr, [&](WorkerJob& j) {
            RunWorker(j, kJobBegan, [&](WorkerJob& w) {
                began.count_down();
                while (((lastSeen = GetJobState(w)) & kJobCancel) == 0)
                    std::this_thread::yield();
            });
        }));
        began.wait();
    }
    EXPECT_NE(lastSeen.load() & kJobCancel, 0u);
}

TEST(WorkerJob, AThreadThatCannotBeCreatedLeavesTheWordZero) {
    WorkerJob job;
    std::atomic<bool> ran{false};
    job.failNextThreadStart = true;
    EXPECT_FALSE(StartJob(
        job, [](WorkerJob& j) { j.title = "t"; },
        [&](WorkerJob& j) {
            ran = true;
            RunWorker(j, kJobBegan, nullptr);
        }));
    EXPECT_EQ(GetJobState(job), 0u);
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(job.thread.joinable());

    // Nothing to wait for: the next start goes ahead at once and runs.
    EXPECT_TRUE(StartJob(job, nullptr, [&](WorkerJob& j) {
        RunWorker(j, kJobBegan, [&](WorkerJob&) { ran = true; });
    }));
    AwaitJob(job);
    EXPECT_TRUE(ran.load());
}

} // namespace
} // namespace orv
