#pragma once

// Shared by the Mirror and Twin engine tests: a recorder of what the engines tell the user, a
// progress dialog stand-in, the real platform with a clock and time zone of the test's own, and
// a driver that ticks a step through one run, awaiting each job so that every poll is decided.

#include "filesvc/WorkerJob.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ForwardingPlatform.h"
#include "support/ReportMatchers.h"
#include "sync/CopyEngine.h"
#include "sync/FeatureEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orv::test {

inline constexpr std::int64_t kSecond = 1000000000;
inline constexpr std::int64_t kMinute = 60 * kSecond;
inline constexpr std::int64_t kT0 = FakePlatform::kDefaultNowNs; // 2024-01-01 00:00 UTC

class EventRecorder final : public AppEvents {
public:
    void PostAppMessage(AppMessage message) override { messages.push_back(message); }
    void Report(const orv::Report& report) override { reports.push_back(report); }

    bool Reported(ReportCode code) const { return CountOf(reports, code) > 0; }

    std::vector<AppMessage> messages;
    std::vector<orv::Report> reports;
};

class ProgressStub final : public ProgressDialogLink {
public:
    explicit ProgressStub(ProgressMode m) : mode(m) {}
    ProgressMode Mode() const override { return mode; }
    void RequestClose() override { ++closeRequests; }

    ProgressMode mode;
    int closeRequests = 0;
};

// A copy walk's context on the fake platform, as a job of the given flags would give it;
// what the walk reports is kept in `reports`.
class CopyEngineTest : public ::testing::Test {
protected:
    CopyContext Context(std::uint32_t flags) {
        job.flags = kJobStarted | kJobBegan | flags;
        CopyContext context(platform, job);
        context.createBelow = "/";
        context.report = [this](orv::Report report) { reports.push_back(std::move(report)); };
        return context;
    }

    FakePlatform platform;
    WorkerJob job;
    std::vector<orv::Report> reports;
};

// The Linux platform with the clock and the UTC offset set by the test.
class ClockedLinuxPlatform final : public ForwardingPlatform {
public:
    ClockedLinuxPlatform() : ForwardingPlatform(real) {}

    std::int64_t nowNs = kT0;
    std::int32_t utcOffset = 0;
    Path dataHome;
    Path home;

    Path GetSpecialFolder(SpecialFolder which) override {
        if (which == SpecialFolder::Home)
            return home;
        return which == SpecialFolder::DataHome ? dataHome : Path();
    }
    std::string LogonName() override { return "tester"; }
    Path ProgramPath() override { return "/usr/bin/orvanta"; }
    std::vector<UserAccount> ListUsers() override { return {}; }
    std::int64_t NowNs() override { return nowNs; }
    std::int32_t UtcOffsetAt(std::int64_t) override { return utcOffset; }

private:
    LinuxPlatform real;
};

// Sets a real file's last-write time.
inline void SetMtime(const std::filesystem::path& path, std::int64_t ns) {
    timespec times[2];
    times[0].tv_sec = ns / kSecond;
    times[0].tv_nsec = ns % kSecond;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

struct Transition {
    std::uint64_t tick;
    std::uint32_t to;
};

struct DrivenRun {
    std::vector<Transition> transitions; // every change of the run state
    int lastResult = 1;                  // what the step returned on the last tick
    std::uint64_t ticks = 0;
};

// A run state as the number the transitions record.
template <typename RunState> constexpr std::uint32_t U(RunState state) {
    return static_cast<std::uint32_t>(state);
}

// Idle for both state machines: 0, or the Twin step's by-hand value.
inline bool IsIdleState(std::uint32_t runState) {
    return runState == 0 || runState == 0xF000;
}

// Ticks `step` until the run state is idle again after having left it, the step returns 0, or
// `limit` ticks have passed. The job is awaited after every tick.
template <typename State, typename RunState>
DrivenRun DriveRun(State& state, int (*step)(State&), const RunState& runStateRef, WorkerJob& job,
                   std::uint64_t limit = 200000) {
    DrivenRun run;
    bool left = false;
    while (run.ticks < limit) {
        const std::uint32_t before = U(runStateRef);
        ++run.ticks;
        run.lastResult = step(state);
        AwaitJob(job);
        const std::uint32_t runState = U(runStateRef);
        if (runState != before)
            run.transitions.push_back({run.ticks, runState});
        if (run.lastResult == 0)
            break;
        if (!IsIdleState(runState))
            left = true;
        else if (left)
            break;
    }
    return run;
}

inline std::vector<std::uint32_t> StatesOf(const DrivenRun& run) {
    std::vector<std::uint32_t> states;
    for (const Transition& t : run.transitions)
        states.push_back(t.to);
    return states;
}

} // namespace orv::test
