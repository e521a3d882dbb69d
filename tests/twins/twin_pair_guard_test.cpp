// Pairs a run must not take: a folder that is the root folder, or one that lies inside the
// Mirror or Forgets folder or holds it (their removals would act on Twin data); and the pair's
// own folders met again through another path inside the pair.

#include "twins/TwinFakeFixture.h"

namespace orv::test {
namespace {

struct RefusedPairCase {
    const char* name;
    const char* elder;
    const char* younger;
    const char* mirrorFolder;
    const char* forgetsFolder;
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
    state.forgets.folder = c.forgetsFolder;
    AddPair("P", c.elder, c.younger);
    const Tree before = platform.Tree("/");

    RunNow();

    EXPECT_EQ(platform.Tree("/"), before);
    EXPECT_TRUE(events.Reported("Twin folders P: ")) << ::testing::PrintToString(events.reports);
}

const RefusedPairCase kRefusedPairCases[] = {
    {"ElderIsTheRoot", "/", "/u", "", ""},
    {"YoungerIsTheRoot", "/u", "/", "", ""},
    {"InsideTheMirrorFolder", "/t/inner", "/u", "/t", ""},
    {"HoldingTheMirrorFolder", "/u", "/t", "/t/inner", ""},
    {"BeingTheMirrorFolder", "/t/inner", "/u", "/t/inner/", ""},
    {"InsideTheForgetsFolder", "/t/inner", "/u", "", "/t"},
    {"HoldingTheForgetsFolder", "/t", "/u", "", "/t/inner"},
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
    EXPECT_TRUE(events.reports.empty()) << ::testing::PrintToString(events.reports);
}

} // namespace
} // namespace orv::test
