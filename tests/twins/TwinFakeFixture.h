#pragma once

// Twin folders on the fake platform: pairs registered in the state, history folder on, list
// files under /data, and a run driven tick by tick to its end.

#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "sync/EngineTestSupport.h"
#include "twins/ListFile.h"
#include "twins/TwinEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orv::test {

using Tree = std::vector<std::string>;

class TwinFakeTest : public ::testing::Test {
protected:
    TwinFakeTest() {
        platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
        state.twin.enabled = 1;
        state.twin.intervalHours = 1;
        state.twin.historyOn = 1;
        state.twin.folder = "/hist";
        state.twin.keepCount = 3;
    }

    void AddPair(const std::string& name, const std::string& elder, const std::string& younger,
                 const std::string& youngerName = {}) {
        state.twin.pairs.push_back(
            {name, {elder, ""}, youngerName.empty() ? name : youngerName, {younger, ""}});
    }

    DrivenRun RunNow() {
        ArmTwin(state, true);
        DrivenRun run = DriveRun(state, TwinTimerStep, state.twin.runState, state.twinJob);
        platform.Advance(kMinute);
        return run;
    }

    Path ListOf(const std::string& name) { return GetListFilePath(platform, name); }
    Path DraftOf(const std::string& name) { return ListDraftOf(ListOf(name)); }

    // A run whose copy job is stopped, as at exit, when it starts its `n`th copy.
    void RunStoppedAtCopy(int n) {
        int copies = 0;
        platform.SetHook([&](FakeOp op, const Path&) {
            if (op == FakeOp::CopyToTemporary && (GetJobState(state.twinJob) & kJobTwinCopy) != 0 &&
                ++copies == n)
                AddJobFlags(state.twinJob, kJobCancel);
        });
        RunNow();
        platform.SetHook({});
        ASSERT_GE(copies, n) << "the run made fewer copies";
    }

    // A run during which `lose` happens once: at the first operation for which `when` holds,
    // given the Twin job's flags. Returns whether it happened.
    bool RunLosingOnce(const std::function<bool(FakeOp, std::uint32_t)>& when,
                       const std::function<void()>& lose) {
        bool lost = false;
        platform.SetHook([&](FakeOp op, const Path&) {
            if (lost || !when(op, GetJobState(state.twinJob)))
                return;
            lost = true;
            lose();
        });
        RunNow();
        platform.SetHook({});
        return lost;
    }

    FakePlatform platform;
    EventRecorder events;
    AppState state{platform, events};
};

} // namespace orv::test
