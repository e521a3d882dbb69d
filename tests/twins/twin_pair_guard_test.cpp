// Pairs a run must not take: a folder that is the root folder, or one that lies inside the
// Mirror or Forgets folder while that feature is on (their removals would act on Twin data); a
// pair holding one of them runs around it; and pairs
// skipped for their drive's volume name or a folder that cannot be made, which the user hears of.

#include "twins/TwinFakeFixture.h"

#include <algorithm>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct RefusedPairCase {
    const char* name;
    const char* elder;
    const char* younger;
    const char* mirrorFolder;
    const char* forgetsFolder;
    ReportCode code;
    const char* reported; // the folder the report names
};

void PrintTo(const RefusedPairCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedPairTest : public TwinFakeTest,
                        public ::testing::WithParamInterface<RefusedPairCase> {};

TEST_P(RefusedPairTest, NothingIsTouchedAndThePairIsReported) {
    const RefusedPairCase& c = GetParam();
    platform.AddFile("/t/inner/a.txt", "a", kT0);
    platform.AddFile("/u/b.txt", "b", kT0);
    state.mirror.folder = c.mirrorFolder;
    state.mirror.enabled = 1;
    state.forgets.folder = c.forgetsFolder;
    state.forgets.enabled = 1;
    AddPair("P", c.elder, c.younger);
    const Tree before = platform.Tree("/");

    RunNow();

    EXPECT_EQ(platform.Tree("/"), before);
    EXPECT_THAT(events.reports, ElementsAre(ReportIs(c.code, "P", c.reported)));
}

const RefusedPairCase kRefusedPairCases[] = {
    {"ElderIsTheRoot", "/", "/u", "", "", ReportCode::PairFolderIsRoot, "/"},
    {"YoungerIsTheRoot", "/u", "/", "", "", ReportCode::PairFolderIsRoot, "/"},
    {"InsideTheMirrorFolder", "/t/inner", "/u", "/t", "", ReportCode::PairInsideMirrorFolder,
     "/t/inner"},
    {"BeingTheMirrorFolder", "/t/inner", "/u", "/t/inner/", "", ReportCode::PairInsideMirrorFolder,
     "/t/inner"},
    {"InsideTheForgetsFolder", "/t/inner", "/u", "", "/t", ReportCode::PairInsideForgetsFolder,
     "/t/inner"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPairTest, ::testing::ValuesIn(kRefusedPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwinFakeTest, MirrorAndForgetsFoldersBesideThePairLeaveItAlone) {
    platform.AddFile("/t/a.txt", "a", kT0);
    state.mirror.folder = "/m";
    state.forgets.folder = "/f";

    AddPair("P", "/t", "/u");
    RunNow();

    EXPECT_EQ(platform.Tree("/u"), Tree{"a.txt"});
    EXPECT_THAT(events.reports, IsEmpty());
}

TEST_F(TwinFakeTest, APairHoldingTheMirrorAndForgetsFoldersRunsAroundThem) {
    platform.AddFile("/t/a.txt", "a", kT0);
    platform.AddFile("/t/forgets/old.txt", "o", kT0);
    platform.AddFile("/t/mirror/移身/copy.txt", "c", kT0);
    state.mirror.folder = "/t/mirror";
    state.mirror.enabled = 1;
    state.forgets.folder = "/t/forgets";
    state.forgets.enabled = 1;

    AddPair("P", "/t", "/u");
    RunNow();

    EXPECT_EQ(platform.Tree("/u"), Tree{"a.txt"});
    EXPECT_THAT(events.reports, IsEmpty());
}

TEST_F(TwinFakeTest, FoldersOfFeaturesThatAreOffDoNotStopAPair) {
    platform.AddFile("/t/inner/a.txt", "a", kT0);
    state.mirror.folder = "/t";
    state.forgets.folder = "/t";

    AddPair("P", "/t/inner", "/u");
    RunNow();

    EXPECT_EQ(platform.Tree("/u"), Tree{"a.txt"});
}

// --- pairs skipped for their drive or their folders are reported, once a run ------------------

using SkippedPairReportTest = TwinFakeTest;

TEST_F(SkippedPairReportTest, AnotherVolumeNameIsReportedEachRunAndTheRightOneIsQuiet) {
    FakeVolume volume;
    volume.label = "DATA";
    platform.AddMount("/usb", volume);
    platform.AddFile("/e/a.txt", "a", kT0);
    state.general.volumeCheck = 1;
    state.twin.pairs = {{"P", {"/e", ""}, "P", {"/usb/y", "OTHER"}}};

    RunNow();
    ASSERT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::PairVolumeMismatch, "P", "/usb/y")));
    EXPECT_EQ(events.reports[0].detail, "OTHER");
    EXPECT_FALSE(platform.Exists("/usb/y"));
    RunNow();
    EXPECT_EQ(events.reports.size(), 2u);

    state.twin.pairs[0].younger.volumeName = "DATA";
    RunNow();
    EXPECT_EQ(events.reports.size(), 2u);
    EXPECT_EQ(platform.Tree("/usb/y"), Tree{"a.txt"});
}

TEST_F(SkippedPairReportTest, FolderThatCannotBeCreatedIsReportedOnce) {
    platform.AddFile("/e/a.txt", "a", kT0);
    platform.AddFile("/blocker", "not a folder");
    AddPair("P", "/e", "/blocker/y");

    RunNow();

    ASSERT_THAT(events.reports,
                ElementsAre(ReportIs(ReportCode::PairFolderNotCreated, "P", "/blocker/y")));
    EXPECT_NE(events.reports[0].error, 0);
    EXPECT_EQ(platform.Tree("/e"), Tree{"a.txt"});
}

} // namespace
} // namespace orv::test
