// Running one feature to the end of one run, and telling the endings apart.

#include "app/AppState.h"
#include "app/RunDriver.h"
#include "forgets/RecordingEvents.h"
#include "platform/fake/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These are nanosecond units; entry ages are counted back from kNow, the fake's default clock.
constexpr std::int64_t kSecondNs = 1000000000;
constexpr std::int64_t kDayNs = 86400 * kSecondNs;
constexpr std::int64_t kNow = FakePlatform::kDefaultNowNs;

// A Forgets folder on a 1000-byte drive: the default 20 % gives a threshold of 200 bytes.
struct ForgetsRig {
    ForgetsRig() {
        FakeVolume volume;
        volume.label = "DATA";
        volume.totalBytes = 1000;
        platform.AddMount("/vol", volume);
        platform.AddFolder("/vol/forgets");
        state.forgets.enabled = 1;
        state.forgets.intervalChoice = 3; // an hour: only "due at once" makes the first tick act
        state.forgets.folder = "/vol/forgets";
    }

    // Writes a file of `size` bytes, with both of its time arguments set to birthNs.
    void AddEntry(const std::string& name, std::int64_t birthNs, std::size_t size = 100) {
        platform.AddFile(Path("/vol/forgets") / name, std::string(size, 'x'), birthNs, birthNs);
    }

    // Returns the file names of the trashed items, in the order the fake lists them.
    std::vector<std::string> TrashedNames() {
        std::vector<std::string> names;
        for (const TrashedItem& item : platform.Trashed())
            names.push_back(item.originalPath.filename().string());
        return names;
    }

    FakePlatform platform;
    RecordingEvents events;
    AppState state{platform, events};
};

// Three 100-byte entries. The two oldest go, a and then b, and the third check deletes nothing,
// which ends the run.
TEST(ForgetsRun, RunsUntilAStepDeletesNothing) {
    ForgetsRig rig;
    rig.AddEntry("b", kNow - 2 * kDayNs);
    rig.AddEntry("a", kNow - 3 * kDayNs);
    rig.AddEntry("c", kNow - 1 * kDayNs);

    const RunOutcome outcome = RunToCompletion(rig.state, RunFeature::Forgets);
    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(outcome.deletions, 2u);
    // Each check measures on one tick and acts on the next: ticks 1-2, 4-5 and 7-8.
    EXPECT_EQ(outcome.ticks, 8u);
    EXPECT_THAT(rig.TrashedNames(), ElementsAre("a", "b"));
}

// Each entry is one byte, so what goes is chosen by age: the 5-day and 4-day entries are past the
// 3-day period, and the 1-day entry is not.
TEST(ForgetsRun, TheRetentionCheckIsDueAtOnceToo) {
    ForgetsRig rig;
    rig.state.forgets.retentionOn = 1;
    rig.state.forgets.retentionPeriod = 3;
    rig.AddEntry("old1", kNow - 5 * kDayNs, 1);
    rig.AddEntry("young", kNow - 1 * kDayNs, 1);
    rig.AddEntry("old2", kNow - 4 * kDayNs, 1);

    RunOptions options;
    options.onTick = [&rig](AppState&, std::uint64_t) {
        // This call is already explained by its own comment, so it needs nothing further.
        rig.platform.Advance(1); // each retention check needs a later instant than the last
        return true;
    };
    const RunOutcome outcome = RunToCompletion(rig.state, RunFeature::Forgets, options);
    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_THAT(rig.TrashedNames(), ElementsAre("old1", "old2"));
}

TEST(ForgetsRun, Endings) {
    // In each case, ticks is the tick count of the outcome, and trashed is the number of items in
    // the fake's trash afterwards.
    struct Case {
        const char* name;
        void (*setUp)(ForgetsRig&, RunOptions&);
        RunEnding ending;
        std::uint64_t ticks;
        std::size_t trashed;
    };
    const Case cases[] = {
        {"feature off", [](ForgetsRig& r, RunOptions&) { r.state.forgets.enabled = 0; },
         RunEnding::DeclinedFeatureOff, 0, 0},
        {"volume name differs",
         [](ForgetsRig& r, RunOptions&) {
             // The volume check is on, and the stored name is not the mount's label DATA. The run
             // declines after one tick with nothing trashed.
             r.state.general.volumeCheck = 1;
             r.state.forgets.volumeName = "OTHER";
         },
         RunEnding::DeclinedVolumeMismatch, 1, 0},
        {"trash fails",
         [](ForgetsRig& r, RunOptions&) { r.platform.FailOn(FakeOp::MoveToTrash, "", EIO); },
         RunEnding::DeletionFailed, 2, 0},
        {"caller stops",
         [](ForgetsRig&, RunOptions& o) {
             // Ticks below 3 go on. The one deletion made before tick 3 stands, and the run stops
             // at tick 3.
             o.onTick = [](AppState&, std::uint64_t tick) { return tick < 3; };
         },
         RunEnding::StoppedByCaller, 3, 1},
        {"tick limit", [](ForgetsRig&, RunOptions& o) { o.maxTicks = 2; },
         RunEnding::TickLimitReached, 2, 1},
    };
    // Each case builds a fresh rig, so no trash or settings carry over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetsRig rig;
        // Eight 100-byte entries: e0 is the oldest at 10 days, and e7 is 3 days old.
        for (int i = 0; i < 8; ++i)
            rig.AddEntry("e" + std::to_string(i), kNow - (10 - i) * kDayNs);
        RunOptions options;
        c.setUp(rig, options);

        const RunOutcome outcome = RunToCompletion(rig.state, RunFeature::Forgets, options);
        EXPECT_EQ(outcome.ending, c.ending);
        EXPECT_EQ(outcome.ticks, c.ticks);
        EXPECT_EQ(rig.platform.Trashed().size(), c.trashed);
    }
}

// With the folder gone, the first tick posts kMsgForgetsFolderMissing. That message both ends the
// run and reaches the events.
TEST(ForgetsRun, AMissingFolderStopsTheRunWithItsMessage) {
    ForgetsRig rig;
    rig.platform.RemoveTree("/vol/forgets");
    const RunOutcome outcome = RunToCompletion(rig.state, RunFeature::Forgets);
    EXPECT_EQ(outcome.ending, RunEnding::StoppedByMessage);
    EXPECT_EQ(outcome.message, kMsgForgetsFolderMissing);
    EXPECT_EQ(outcome.ticks, 1u);
    EXPECT_THAT(rig.events.messages, ElementsAre(kMsgForgetsFolderMissing));
}

// --- Mirror and Twin, through their own steps ------------------------------------------------

class StateMachineRunTest : public ::testing::Test {
protected:
    // Mirror copies the source Docs from /home/me/docs to a volume whose label matches the stored
    // name BACKUP. Twin is on, but it has no pairs until a test sets them.
    StateMachineRunTest() {
        FakeVolume volume;
        volume.label = "BACKUP";
        platform.AddMount("/backup", volume);
        platform.AddFolder("/backup/mirror");
        platform.AddFile("/home/me/docs/note.txt", "hello");
        state.mirror.enabled = 1;
        state.mirror.folder = "/backup/mirror";
        state.mirror.volumeName = "BACKUP";
        state.mirror.sources = {{"Docs", "/home/me/docs"}};
        state.twin.enabled = 1;
    }

    FakePlatform platform;
    RecordingEvents events;
    AppState state{platform, events};
};

TEST_F(StateMachineRunTest, AMirrorRunCompletes) {
    const RunOutcome outcome = RunToCompletion(state, RunFeature::Mirror);
    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(state.mirror.runState, MirrorRunState::Idle);
    // The copy lands under 移身 in a folder named after the source folder, docs, not after its
    // display name Docs.
    EXPECT_EQ(platform.ReadContent("/backup/mirror/移身/docs/note.txt"), "hello");
}

TEST_F(StateMachineRunTest, AMirrorRunStopsOnAMissingFolder) {
    platform.RemoveTree("/backup/mirror");
    const RunOutcome outcome = RunToCompletion(state, RunFeature::Mirror);
    EXPECT_EQ(outcome.ending, RunEnding::StoppedByMessage);
    EXPECT_EQ(outcome.message, kMsgMirrorFolderMissing);
    // Mirror reports the missing folder on its second tick.
    EXPECT_EQ(outcome.ticks, 2u);
}

TEST_F(StateMachineRunTest, AMirrorRunDeclinesOnAnotherVolumeName) {
    state.general.volumeCheck = 1;
    state.mirror.volumeName = "OTHER";
    const RunOutcome outcome = RunToCompletion(state, RunFeature::Mirror);
    EXPECT_EQ(outcome.ending, RunEnding::DeclinedVolumeMismatch);
    // The run declines on its second tick, before the 移身 folder exists.
    EXPECT_EQ(outcome.ticks, 2u);
    EXPECT_FALSE(platform.Exists("/backup/mirror/移身"));
}

TEST_F(StateMachineRunTest, AMirrorRunThatLosesItsVolumeMidwayIsToldApart) {
    state.general.volumeCheck = 1;
    RunOptions options;
    // Relabels the mount as soon as the run leaves Idle, so the volume name stops matching midway
    // through the run.
    options.onTick = [this](AppState& s, std::uint64_t) {
        if (s.mirror.runState != MirrorRunState::Idle)
            platform.SetVolumeLabel("/backup", "SWAPPED");
        return true;
    };
    const RunOutcome outcome = RunToCompletion(state, RunFeature::Mirror, options);
    EXPECT_EQ(outcome.ending, RunEnding::DeclinedVolumeMismatch);
    // The run state is left where the mismatch found it, not at Idle. This is what tells the case
    // apart from a decline at the start.
    EXPECT_NE(state.mirror.runState, MirrorRunState::Idle);
}

TEST_F(StateMachineRunTest, ATwinRunCompletesBackToItsIdleState) {
    // With the interval 0 (by hand only) the step keeps its counter at 0 while it waits for a
    // job, which must not read as a refusal.
    for (std::uint32_t hours : {6u, 0u}) {
        SCOPED_TRACE(hours);
        const std::string pair = "docs" + std::to_string(hours);
        // The elder is the docs folder and the younger is /backup/<pair>. Both sides carry the
        // pair's name, so the two lists agree.
        state.twin.pairs = {{pair, {"/home/me/docs", ""}, pair, {"/backup/" + pair, ""}}};
        state.twin.intervalHours = hours;
        const RunOutcome outcome = RunToCompletion(state, RunFeature::Twin);
        EXPECT_EQ(outcome.ending, RunEnding::Completed);
        // With interval 0 the run ends at ByHandOnly; with any other interval it ends at Idle.
        EXPECT_EQ(state.twin.runState, hours == 0 ? TwinRunState::ByHandOnly : TwinRunState::Idle);
        EXPECT_EQ(platform.ReadContent("/backup/" + pair + "/note.txt"), "hello");
    }
}

TEST_F(StateMachineRunTest, AMirrorRunWithTheIntervalZeroCompletes) {
    state.mirror.intervalHours = 0;
    EXPECT_EQ(RunToCompletion(state, RunFeature::Mirror).ending, RunEnding::Completed);
    EXPECT_EQ(platform.ReadContent("/backup/mirror/移身/docs/note.txt"), "hello");
}

TEST_F(StateMachineRunTest, ATwinRunStopsWhenThePairListsDisagree) {
    // The elder name "one" and the younger name "two" differ, and that is what makes the pair
    // lists disagree.
    state.twin.pairs = {{"one", {"/home/me/docs", ""}, "two", {"/backup/docs", ""}}};
    const RunOutcome outcome = RunToCompletion(state, RunFeature::Twin);
    EXPECT_EQ(outcome.ending, RunEnding::StoppedByMessage);
    EXPECT_EQ(outcome.message, kMsgTwinListsInvalid);
    EXPECT_THAT(events.messages, ElementsAre(kMsgTwinListsInvalid));
}

// Declining because a feature is off posts no message.
TEST_F(StateMachineRunTest, FeaturesThatAreOffDecline) {
    state.mirror.enabled = 0;
    state.twin.enabled = 0;
    EXPECT_EQ(RunToCompletion(state, RunFeature::Mirror).ending, RunEnding::DeclinedFeatureOff);
    EXPECT_EQ(RunToCompletion(state, RunFeature::Twin).ending, RunEnding::DeclinedFeatureOff);
    EXPECT_THAT(events.messages, IsEmpty());
}

} // namespace
} // namespace orv::test
