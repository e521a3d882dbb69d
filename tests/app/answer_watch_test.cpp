// Answers given elsewhere and runs handed over by orvanta-cli reach the instance that runs the
// schedule: it starts the feature's run at once, also for a pair that runs by hand only.

#include "app/AnswerWatch.h"
#include "app/Scheduler.h"
#include "forgets/RecordingEvents.h"
#include "platform/fake/FakePlatform.h"
#include "records/HoldRecords.h"
#include "records/RunRequestRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orv::test {
namespace {

struct WatchCase {
    const char* name;
    std::function<void(Platform&, const Hold&)> ask;
};

void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.name;
}

class AnswerWatchTest : public ::testing::TestWithParam<WatchCase> {
protected:
    AnswerWatchTest() {
        platform.SetSpecialFolder(SpecialFolder::DataHome, "/data");
        platform.SetSpecialFolder(SpecialFolder::ConfigHome, "/config");
        platform.SetLogonName("ann");
        state.twin.enabled = true;
        state.twin.intervalHours = 0; // by hand only
        ArmTwin(state, false);
    }

    // Looks as often as the watch needs to look once; whether it started a run.
    bool LookOnce() {
        bool started = false;
        for (std::uint32_t i = 0; i < kAnswerWatchTicks; ++i)
            started = RunAnsweredHolds(state) || started;
        return started;
    }

    FakePlatform platform;
    RecordingEvents events;
    AppState state{platform, events};
};

TEST_P(AnswerWatchTest, StartsTheRunOnceAtTheNextLook) {
    const Hold hold{.feature = ReportFeature::Twin,
                    .key = "P",
                    .first = "/e",
                    .second = "/y",
                    .sinceNs = 7,
                    .entries = {{HeldSide::Younger, "/a"}},
                    .movedFrom = {}};
    ASSERT_EQ(StoreHold(platform, hold.feature, hold.key, hold), 0);
    EXPECT_FALSE(LookOnce()) << "nothing asked yet";
    ASSERT_EQ(state.twin.runState, TwinRunState::ByHandOnly);

    GetParam().ask(platform, hold);
    EXPECT_TRUE(LookOnce());
    EXPECT_EQ(state.twin.runState, TwinRunState::Idle) << "armed to run at once";
    EXPECT_FALSE(RunRequested(platform, ReportFeature::Twin)) << "a request is taken";

    ArmTwin(state, false);
    EXPECT_FALSE(LookOnce()) << "the same answer starts no second run";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AnswerWatchTest,
    ::testing::Values(WatchCase{"AnAnswer",
                                [](Platform& p, const Hold& h) {
                                    ASSERT_EQ(WriteHoldDecision(p, h, HoldDecision::Confirm), 0);
                                }},
                      WatchCase{"ARunHandedOver",
                                [](Platform& p, const Hold&) {
                                    ASSERT_EQ(WriteRunRequest(p, ReportFeature::Twin, 42), 0);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::test
