#include "filesvc/WorkerJob.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <latch>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orv {
namespace {

// Workers lower their priority through the platform; most tests here watch the record alone.
// It outlives every record, as the platform does in the program.
FakePlatform& AnyPlatform() {
    static FakePlatform platform;
    return platform;
}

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
        AnyPlatform(), job, [](WorkerJob& j) { j.title = "Docs"; },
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
    ASSERT_TRUE(StartJob(AnyPlatform(), job, nullptr, [&](WorkerJob& j) {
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
        AnyPlatform(), job, [](WorkerJob& j) { j.title = "first"; },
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
            AnyPlatform(), job,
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
    ASSERT_TRUE(StartJob(AnyPlatform(), job, nullptr, [&](WorkerJob& j) {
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
        ASSERT_TRUE(StartJob(AnyPlatform(), job, nullptr, [&](WorkerJob& j) {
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
        AnyPlatform(), job, [](WorkerJob& j) { j.title = "t"; },
        [&](WorkerJob& j) {
            ran = true;
            RunWorker(j, kJobBegan, nullptr);
        }));
    EXPECT_EQ(GetJobState(job), 0u);
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(job.thread.joinable());

    // Nothing to wait for: the next start goes ahead at once and runs.
    EXPECT_TRUE(StartJob(AnyPlatform(), job, nullptr, [&](WorkerJob& j) {
        RunWorker(j, kJobBegan, [&](WorkerJob&) { ran = true; });
    }));
    AwaitJob(job);
    EXPECT_TRUE(ran.load());
}

// --- a background program is polite -----------------------------------------------------------

TEST(WorkerJob, AWorkerLowersItsPriorityBeforeItsWork) {
    FakePlatform platform;
    WorkerJob job; // after the platform: a worker uses it until the record joins it
    std::thread::id worker;
    std::vector<std::thread::id> loweredBeforeWork;
    ASSERT_TRUE(StartJob(platform, job, nullptr, [&](WorkerJob& j) {
        worker = std::this_thread::get_id();
        loweredBeforeWork = platform.LoweredThreads();
        RunWorker(j, kJobBegan, nullptr);
    }));
    AwaitJob(job);
    EXPECT_EQ(loweredBeforeWork, std::vector<std::thread::id>{worker});
    EXPECT_NE(worker, std::this_thread::get_id());
}

// I/O priority classes as the kernel numbers them.
constexpr int kRealTime = 1;
constexpr int kBestEffort = 2;
constexpr int kIdle = 3;

struct Priorities {
    int nice = 0;
    int ioClass = 0;
    int ioLevel = 0;
    bool operator==(const Priorities&) const = default;
};

void PrintTo(const Priorities& p, std::ostream* os) {
    *os << "nice " << p.nice << ", I/O class " << p.ioClass << " level " << p.ioLevel;
}

// The calling thread's own priorities, read on its thread id.
Priorities ReadPriorities() {
    const pid_t thread = gettid();
    errno = 0;
    Priorities p;
    p.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    const long io = syscall(SYS_ioprio_get, 1, thread);
    p.ioClass = io < 0 ? -1 : static_cast<int>(io >> 13);
    p.ioLevel = io < 0 ? -1 : static_cast<int>(io & 7);
    return p;
}

// Sets the calling thread's priorities; false (errno set) where this process may not.
bool SetPriorities(const Priorities& p) {
    const pid_t thread = gettid();
    return setpriority(PRIO_PROCESS, static_cast<id_t>(thread), p.nice) == 0 &&
           syscall(SYS_ioprio_set, 1, thread, (p.ioClass << 13) | p.ioLevel) == 0;
}

struct PriorityCase {
    const char* name;
    Priorities started; // of the thread that starts the worker, which the worker inherits
    Priorities atWork;
};

void PrintTo(const PriorityCase& c, std::ostream* os) {
    *os << c.name;
}

const PriorityCase kPriorityCases[] = {
    {"NormalIsLoweredToBackground", {0, kBestEffort, 4}, {10, kBestEffort, 7}},
    {"NiceAndIdleAlreadyLowerAreKept", {15, kIdle, 0}, {15, kIdle, 0}},
    {"LowestBestEffortIsKept", {5, kBestEffort, 7}, {10, kBestEffort, 7}},
    {"NicerThanBackgroundKeepsItsNice", {12, kBestEffort, 0}, {12, kBestEffort, 7}},
    {"RealTimeIsLoweredToBestEffort", {0, kRealTime, 0}, {10, kBestEffort, 7}},
};

class WorkerPriorityTest : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(WorkerPriorityTest, WorkerRunsNoHigherThanBackground) {
    const PriorityCase& c = GetParam();
    LinuxPlatform platform;
    WorkerJob job;
    Priorities atWork;
    Priorities ofItsThread;
    int setUpError = -1;
    // A thread of its own takes the starting priorities, so that no other test inherits them;
    // its worker inherits them as the program's threads do from `nice` and `ionice`.
    std::thread starter([&] {
        if (!SetPriorities(c.started)) {
            setUpError = errno;
            return;
        }
        setUpError = 0;
        EXPECT_TRUE(StartJob(platform, job, nullptr, [&](WorkerJob& j) {
            atWork = ReadPriorities();
            // A thread the worker starts (the read-ahead of a walk) works as low.
            std::thread([&] { ofItsThread = ReadPriorities(); }).join();
            RunWorker(j, kJobBegan, nullptr);
        }));
        AwaitJob(job);
    });
    starter.join();
    if (setUpError != 0)
        GTEST_SKIP() << "the starting priorities cannot be set here: errno " << setUpError;
    EXPECT_EQ(atWork, c.atWork);
    EXPECT_EQ(ofItsThread, c.atWork);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerPriorityTest, ::testing::ValuesIn(kPriorityCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv
