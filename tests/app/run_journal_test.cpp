// The runs a scheduler has due, and the journal that keeps the records of its runs.

#include "app/RunJournal.h"
#include "app/ScheduledRuns.h"
#include "app/Scheduler.h"
#include "platform/fake/FakePlatform.h"
#include "records/RunRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// State folder given to both the report log and the run-record file, so everything the journal
// writes and everything the tests read back lies under one root on the fake platform.
const Path kState = "/home/ann/.local/state/Orvanta";
// Fixed clock in whole seconds. RunJournalTest converts it to nanoseconds for the fake platform,
// and every expected due, start and end time is an offset from it.
constexpr std::int64_t kNowS = 1'765'860'900; // 2025-12-16 04:55:00 UTC

// Events sink that only stores what it receives, in order, so a test can check which reports and
// messages reached it.
class RecordingEvents : public AppEvents {
public:
    void PostAppMessage(AppMessage message) override { messages.push_back(message); }
    void Report(const orv::Report& report) override { reports.push_back(report); }
    void FeatureRunEnded(ReportFeature feature) override { ended.push_back(feature); }
    std::vector<AppMessage> messages;
    std::vector<orv::Report> reports;
    std::vector<ReportFeature> ended;
};

// Enables Forgets, Mirror and Twin on a fake platform. No scheduler is armed until a test calls
// ArmScheduler, so ScheduledRuns starts out empty.
class ScheduledRunsTest : public ::testing::Test {
protected:
    ScheduledRunsTest() {
        state.forgets.enabled = 1;
        state.forgets.intervalChoice = 2; // 10 minutes
        state.mirror.enabled = 1;
        state.mirror.intervalHours = 6;
        state.twin.enabled = 1;
        state.twin.intervalHours = 2;
    }
    FakePlatform fake;
    RecordingEvents events;
    AppState state{fake, events};
};

TEST_F(ScheduledRunsTest, FollowTheTickCountersOfTheArmedScheduler) {
    EXPECT_TRUE(ScheduledRuns(state, kNowS, "daemon").empty()); // not armed
    ArmScheduler(state, false, false);
    // Armed: the Forgets folder is checked after one interval, the Mirror folder runs 300 s
    // and the Twin folders 600 s after arming.
    std::vector<NextRun> runs = ScheduledRuns(state, kNowS, "daemon");
    ASSERT_EQ(runs.size(), 3u);
    // Forgets is due one interval after arming and carries that interval (600) as its third field.
    // Mirror and Twin carry 0 there.
    EXPECT_EQ(runs[0], (NextRun{ReportFeature::Forgets, kNowS + 600, 600, "daemon"}));
    EXPECT_EQ(runs[1], (NextRun{ReportFeature::Mirror, kNowS + 300, 0, "daemon"}));
    EXPECT_EQ(runs[2], (NextRun{ReportFeature::Twin, kNowS + 600, 0, "daemon"}));

    // Twin folders by hand only have no next run; an armed run-now is due at once.
    state.twin.intervalHours = 0;
    ArmScheduler(state, true, false);
    runs = ScheduledRuns(state, kNowS, "tray");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].feature, ReportFeature::Mirror);
    EXPECT_EQ(runs[1].dueS, kNowS);
    EXPECT_EQ(runs[1].by, "tray");
}

// The journal as a scheduler's owner uses it: ticks whose busy word rises and falls, reports
// between, on a fixture clock.
class RunJournalTest : public ::testing::Test {
protected:
    // The clock starts at kNowS. Because Mirror is enabled and the scheduler armed before any test
    // body runs, a test can call journal.Armed or Tick at once. Every ended run lands in `ended`
    // through onRunEnded.
    RunJournalTest() {
        fake.SetNow(kNowS * 1'000'000'000);
        state.mirror.enabled = 1;
        state.mirror.intervalHours = 6;
        ArmScheduler(state, false, false);
        journal.onRunEnded = [this](const LastRun& run) { ended.push_back(run); };
    }
    // Reads the report log and splits it at each newline. A missing log reads as empty and yields
    // no lines.
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        const std::string text = fake.ReadContent(log.file()).value_or("");
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t end = text.find('\n', pos);
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        return lines;
    }
    // The clock moves before AfterTick, so the journal stamps a run with the time of the tick
    // where its busy bit rises and of the tick where it falls. Example: Tick(kBusyMirror) at
    // kNowS, Tick(kBusyMirror, 30), then Tick(0, 30) gives startedS kNowS and endedS kNowS + 60.
    void Tick(std::uint32_t busy, std::int64_t seconds = 0, bool stopped = false) {
        fake.SetNow(fake.NowNs() + seconds * 1'000'000'000);
        state.busyWord = busy;
        state.mirror.tickCounter = 0;
        journal.AfterTick(state, stopped);
    }

    FakePlatform fake;
    RecordingEvents inner;
    ReportLog log{fake, kState};
    // The journal forwards to `inner`, writes lines to `log` and records under kState.
    // Runner::Daemon is what appears as "(daemon)" in the log lines and as `by` in the records.
    RunJournal journal{fake, inner, &log, RunRecordFile(kState), Runner::Daemon};
    // The state's events are the journal itself, so each report passes through the journal before
    // reaching `inner`.
    AppState state{fake, journal};
    std::vector<LastRun> ended;
};

TEST_F(RunJournalTest, LogsEachRunsStartAndResultAndKeepsItsRecord) {
    // Arming alone writes Mirror's next due time, 300 s ahead, to the record file before any tick.
    journal.Armed(state);
    EXPECT_EQ(LoadRunRecords(fake, RunRecordFile(kState))->NextOf(ReportFeature::Mirror)->dueS,
              kNowS + 300);

    Tick(kBusyMirror);
    Act copy;
    copy.kind = ActKind::Copy;
    journal.acts().Record(copy);
    const Report failed{.code = ReportCode::EntryNotCopied,
                        .feature = ReportFeature::Mirror,
                        .subject = "Docs",
                        .path = "/home/ann/Docs/a.txt",
                        .error = EIO};
    state.events.Report(failed);
    state.events.Report(Report{.code = ReportCode::SourceShadowUnavailable,
                               .feature = ReportFeature::Mirror,
                               .subject = "Docs"});
    // While Mirror's bit stays set, acts and reports keep adding to the same run. It ends only at
    // the next tick, where the busy word falls to 0.
    Tick(kBusyMirror, 30);
    Tick(0, 30);

    EXPECT_EQ(inner.reports.size(), 2u); // passed on
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "2025-12-16 04:55:00 Mirror folder: run started (daemon)",
                  "2025-12-16 04:56:00 Mirror folder: run ended with failures "
                  "(daemon); 1 copied, 0 replaced, 0 removed, 0 moved, 0 held, 1 holds, "
                  "0 skipped, 1 failed"}));
    const RunRecords records = LoadRunRecords(fake, RunRecordFile(kState)).value();
    const LastRun* last = records.LastOf(ReportFeature::Mirror);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->startedS, kNowS);
    EXPECT_EQ(last->endedS, kNowS + 60);
    EXPECT_EQ(last->result, RunResult::Failures);
    EXPECT_EQ(last->by, "daemon");
    EXPECT_EQ(last->Count("failed"), 1u);
    EXPECT_EQ(last->Count("held"), 0u);
    EXPECT_EQ(last->Count("holds"), 1u);
    // The next run counts from the end of this one.
    EXPECT_EQ(records.NextOf(ReportFeature::Mirror)->dueS, kNowS + 60 + 6 * 3600);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], *last);

    // The next run starts afresh: its result is its own.
    Tick(kBusyMirror, 10);
    Tick(0, 10);
    EXPECT_EQ(LoadRunRecords(fake, RunRecordFile(kState))->LastOf(ReportFeature::Mirror)->result,
              RunResult::Completed);
    EXPECT_EQ(LogLines().back(),
              "2025-12-16 04:56:20 Mirror folder: run completed (daemon); 0 "
              "copied, 0 replaced, 0 removed, 0 moved, 0 held, 0 holds, 0 skipped, 0 "
              "failed");
}

TEST_F(RunJournalTest, ARunStoppedOrEndedWithTheSchedulerSaysSo) {
    // Two features are busy at once, so the stopped tick ends both runs, each with Stopped.
    Tick(kBusyMirror | kBusyTwin);
    Tick(kBusyMirror | kBusyTwin, 5, true); // a step posted its message
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].result, RunResult::Stopped);

    // Mirror's bit rises again here. Ended, called with the timer no longer running, closes this
    // run as Interrupted and leaves no next runs in the record file.
    Tick(kBusyMirror, 5);
    state.timerRunning = false;
    journal.Ended(state);
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[2].result, RunResult::Interrupted);
    EXPECT_TRUE(LoadRunRecords(fake, RunRecordFile(kState))->next.empty());
}

// The failure is reported while no busy bit is set. The next idle tick closes it as a Forgets
// round of its own, and a further idle tick ends nothing more.
TEST_F(RunJournalTest, AForgetsDeletionThatFailedAtOnceIsARoundOfItsOwn) {
    state.events.Report(Report{.code = ReportCode::ForgetsTrashFailed,
                               .feature = ReportFeature::Forgets,
                               .path = "/home/ann/forgets/old",
                               .error = EACCES});
    Tick(0);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].feature, ReportFeature::Forgets);
    EXPECT_EQ(ended[0].result, RunResult::Failures);
    Tick(0);
    EXPECT_EQ(ended.size(), 1u);
}

// A round that sends entries to the trash counts them, whatever else runs meanwhile.
TEST_F(RunJournalTest, AForgetsRoundCountsWhatItTrashed) {
    // Forgets' bit falls at the next tick while Mirror's stays. The Forgets round therefore holds
    // only its two trashes and has no "copied" count at all. The copy goes to Mirror's run, which
    // ends when its bit falls.
    Tick(kBusyForgets | kBusyMirror);
    Act trashed;
    trashed.feature = ReportFeature::Forgets;
    trashed.kind = ActKind::Trash;
    journal.acts().Record(trashed);
    journal.acts().Record(trashed);
    Act copied;
    copied.kind = ActKind::Copy;
    journal.acts().Record(copied);
    Tick(kBusyMirror, 10);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].Count("trashed"), 2u);
    EXPECT_EQ(ended[0].Count("copied"), std::nullopt);
    EXPECT_EQ(LogLines().back(), "2025-12-16 04:55:10 Forgets folder: run completed (daemon); 2 "
                                 "trashed, 0 held, 0 holds, 0 skipped, 0 failed");
    Tick(0, 10);
    EXPECT_EQ(ended[1].Count("copied"), 1u);
}

} // namespace
} // namespace orv
