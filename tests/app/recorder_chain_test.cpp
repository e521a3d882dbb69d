// The recorders the tray program, the daemon and orvanta-cli run put before their own events:
// each report reaches the program once and the log once, and the records land beside the log.

#include "app/RecorderChain.h"
#include "platform/fake/FakePlatform.h"
#include "records/AdditionsOnlyRecord.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orv {
namespace {

// This is the state folder handed to the ReportLog; the run records are read back from the run
// record file under it.
const Path kState = "/home/ann/.local/state/Orvanta";

// Stores every event the chain passes on to the inner events, so a test can count how many reached
// the program.
class CountingEvents : public AppEvents {
public:
    void PostAppMessage(AppMessage message) override { messages.push_back(message); }
    void Report(const orv::Report& report) override { reports.push_back(report); }
    void FeatureRunEnded(ReportFeature feature) override { ended.push_back(feature); }
    std::vector<AppMessage> messages;
    std::vector<orv::Report> reports;
    std::vector<ReportFeature> ended;
};

class RecorderChainTest : public ::testing::Test {
protected:
    RecorderChainTest() {
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
        fake.SetLogonName("ann");
    }
    // Reads the log and drops the first 20 characters of each line, which are the time stamp. An
    // absent file gives no lines.
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::istringstream in(fake.ReadContent(log.file()).value_or(""));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(20)); // without the time stamp
        return lines;
    }
    FakePlatform fake;
    CountingEvents inner;
    ReportLog log{fake, kState};
    // A Mirror report with a path; it is checked once as a log line and once as the additions-only
    // entry it leaves.
    const Report shadowless{.code = ReportCode::SourceShadowUnavailable,
                            .feature = ReportFeature::Mirror,
                            .subject = "Docs",
                            .path = "/m/影身"};
};

TEST_F(RecorderChainTest, AReportReachesTheProgramAndTheLogOnceAndKeepsTheRecords) {
    // The chain is made with no log, so the first report reaches only the program.
    RecorderChain chain(fake, inner, Runner::Tray, nullptr);
    chain.events().Report(shadowless);
    EXPECT_FALSE(fake.Exists(log.file())) << "no log before it is known";

    // From here on, events go to the log as well.
    chain.SetLog(&log);
    chain.journal().RunStarted(ReportFeature::Mirror);
    chain.events().Report(shadowless);
    chain.events().PostAppMessage(kMsgMirrorFolderMissing); // the tray logs its own boxes
    chain.events().FeatureRunEnded(ReportFeature::Mirror);
    RunCounts counts;
    counts.holds = 1;
    // A held run with one hold. Only the start of its log line is checked, because the rest
    // depends on the counts.
    chain.journal().RunEnded(ReportFeature::Mirror, RunResult::Held, counts, false, {});

    // There are two reports here, since the one sent before the log was set still reached the
    // program.
    EXPECT_EQ(inner.reports.size(), 2u);
    EXPECT_EQ(inner.messages.size(), 1u);
    EXPECT_EQ(inner.ended, std::vector<ReportFeature>{ReportFeature::Mirror});
    const std::vector<std::string> lines = LogLines();
    // The message adds no line, because this chain was made with no function that gives a message
    // its log line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Mirror folder: run started (tray)");
    EXPECT_EQ(lines[1], RenderReportEnglish(shadowless));
    EXPECT_EQ(lines[2].find("Mirror folder: run ended with work held back (tray); "), 0u)
        << lines[2];
    const auto entries = LoadAdditionsOnly(fake);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().path, "/m/影身");
    // The run record sits under kState and names the runner as tray.
    const auto records = LoadRunRecords(fake, RunRecordFile(kState));
    ASSERT_TRUE(records);
    ASSERT_NE(records->LastOf(ReportFeature::Mirror), nullptr);
    EXPECT_EQ(records->LastOf(ReportFeature::Mirror)->by, "tray");
}

TEST_F(RecorderChainTest, AMessageIsLoggedWhereTheProgramGivesItsLine) {
    // A daemon chain that has the log from the start and a function turning each message into its
    // log line.
    RecorderChain chain(fake, inner, Runner::Daemon, &log,
                        [](AppMessage m) { return "message " + std::to_string(m); });
    chain.events().PostAppMessage(kMsgMirrorFolderMissing);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"message " + std::to_string(kMsgMirrorFolderMissing)});
    EXPECT_EQ(inner.messages.size(), 1u);
}

} // namespace
} // namespace orv
