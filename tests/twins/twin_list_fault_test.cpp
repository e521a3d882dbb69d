// A pair's list, or the change times beside it, that is there but cannot be read whole at some
// point of a run: the pair stops there for this run, says why, and neither copies back a file
// the user deleted nor carries anything over.

#include "twins/TwinFakeFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

enum class Point : std::uint8_t { Survey, SyncPass, AdditionsOnlyCopy };

struct ListFault {
    const char* name;
    Point point;
    // Sets the fault up on the list `list` of a settled pair; may install a hook.
    std::function<void(FakePlatform&, const Path& list, AppState&)> arrange;
    bool stays = false; // the damage is still there at the next run
};

void PrintTo(const ListFault& fault, std::ostream* os) {
    *os << fault.name;
}

// Each operation `op` on `file` while the Twin job carries `flags` (0: any time) fails.
void FailWhile(FakePlatform& platform, AppState& state, FakeOp op, const Path& file,
               std::uint32_t flags, ErrorCode error) {
    platform.SetHook([&platform, &state, op, file, flags, error](FakeOp met, const Path& path) {
        if (met == op && path == file && (flags == 0 || (GetJobState(state.twinJob) & flags)))
            platform.FailOn(op, file, error, 1);
    });
}

// The list's bytes with its third line (the first entry record) no longer UTF-16.
std::string WithDamagedRecord(const std::string& list) {
    std::string bytes = list;
    std::size_t at = 0;
    for (int lf = 0; lf < 2; ++lf)
        at = bytes.find(std::string("\n\0", 2), at) + 2;
    bytes.replace(at + 2, 2, std::string("\x00\xD8", 2)); // a lone surrogate
    return bytes;
}

const ListFault kFaults[] = {
    {"OpenAtTheSurvey", Point::Survey,
     [](FakePlatform& p, const Path& list, AppState&) { p.FailOn(FakeOp::OpenInput, list, EIO); },
     false},
    {"OpenAtTheSyncPass", Point::SyncPass,
     [](FakePlatform& p, const Path& list, AppState& s) {
         FailWhile(p, s, FakeOp::OpenInput, list, kJobTwinSync, EIO);
     },
     false},
    {"ReadAtTheSyncPass", Point::SyncPass,
     [](FakePlatform& p, const Path& list, AppState& s) {
         FailWhile(p, s, FakeOp::InputRead, list, kJobTwinSync, EIO);
     },
     false},
    {"ChangeTimesRead", Point::SyncPass,
     [](FakePlatform& p, const Path& list, AppState& s) {
         FailWhile(p, s, FakeOp::InputRead, ChangeTimesFileOf(list), kJobTwinSync, EIO);
     },
     false},
    {"DamagedRecord", Point::SyncPass,
     [](FakePlatform& p, const Path& list, AppState&) {
         p.AddFile(list, WithDamagedRecord(*p.ReadContent(list)));
     },
     true},
    {"CutShort", Point::SyncPass,
     [](FakePlatform& p, const Path& list, AppState&) {
         const std::string bytes = *p.ReadContent(list);
         p.AddFile(list, bytes.substr(0, bytes.size() - 7));
     },
     true},
    {"FolderInItsPlace", Point::Survey,
     [](FakePlatform& p, const Path& list, AppState&) {
         p.RemoveTree(list);
         p.AddFolder(list);
     },
     true},
    {"OpenAtAnAdditionsOnlyCopy", Point::AdditionsOnlyCopy,
     [](FakePlatform& p, const Path& list, AppState& s) {
         FailWhile(p, s, FakeOp::OpenInput, list, kJobTwinCopy, EIO);
     },
     false},
};

class TwinListFaultTest : public TwinFakeTest, public ::testing::WithParamInterface<ListFault> {};

TEST_P(TwinListFaultTest, ThePairStopsAndNoDeletionIsUndone) {
    const ListFault& fault = GetParam();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        platform.AddFile(Path("/e") / name, name, kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    ASSERT_TRUE(platform.Exists("/y/a.txt"));
    // The user deletes one file and makes another since.
    platform.RemoveTree("/y/a.txt");
    platform.AddFile("/e/new.txt", "new", kT0);
    if (fault.point == Point::AdditionsOnlyCopy) { // history cannot be used: additions only
        platform.RemoveTree("/hist");
        platform.AddFile("/hist", "not a folder");
    }
    fault.arrange(platform, ListOf("P"), state);
    events.reports.clear();
    RunNow();
    platform.SetHook({});
    platform.ClearFailures();

    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::PairListUnreadable, "P")));
    EXPECT_FALSE(platform.Exists("/y/a.txt")) << "the user's deletion was undone";
    EXPECT_TRUE(platform.Exists("/e/a.txt")) << "carried over from a list that was not read";
    EXPECT_FALSE(platform.Exists("/y/new.txt")) << "the pair went on";
    EXPECT_TRUE(platform.Exists(ListOf("P"))) << "the list was dropped";

    // Once it can be read again, the deletion is carried over.
    if (fault.stays)
        return;
    if (fault.point == Point::AdditionsOnlyCopy)
        platform.RemoveTree("/hist");
    events.reports.clear();
    RunNow();
    EXPECT_THAT(events.reports, Not(Contains(ReportIs(ReportCode::PairListUnreadable, "P"))));
    EXPECT_FALSE(platform.Exists("/e/a.txt"));
    EXPECT_TRUE(platform.Exists("/y/new.txt"));
}

INSTANTIATE_TEST_SUITE_P(AtEachPoint, TwinListFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Change times that are not ours are set aside and reported; the survivors they would have
// judged are kept and copied back rather than judged without them.
TEST_F(TwinFakeTest, DamagedChangeTimesKeepTheSurvivors) {
    for (const char* name : {"a.txt", "b.txt"})
        platform.AddFile(Path("/e") / name, name, kT0);
    AddPair("P", "/e", "/y");
    RunNow();
    const Path times = ChangeTimesFileOf(ListOf("P"));
    ASSERT_TRUE(platform.Exists(times));
    platform.AddFile(times, "garbage\n");
    platform.RemoveTree("/y/a.txt");
    events.reports.clear();
    RunNow();
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::RecordDamaged, "P", times.native())));
    EXPECT_THAT(events.reports, Contains(ReportIs(ReportCode::SurvivorChanged, "P")));
    EXPECT_TRUE(platform.Exists("/e/a.txt"));
    EXPECT_TRUE(platform.Exists("/y/a.txt")) << "kept, so copied back";
    EXPECT_FALSE(platform.Tree(times.parent_path()).empty());
    bool keptAside = false;
    for (const std::string& name : platform.Tree(times.parent_path()))
        keptAside = keptAside || name.find(".ctime.damaged-") != std::string::npos;
    EXPECT_TRUE(keptAside);
}

} // namespace
} // namespace orv::test
