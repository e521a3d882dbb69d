// Names the list's format cannot hold (a line feed, a carriage return, ";", bytes that are not
// UTF-8) are kept in the record beside it, so that deleting such a file on one side of a settled
// pair is carried over like any other deletion, in either direction.

#include "twins/TwinFakeFixture.h"

#include <gmock/gmock.h>

#include <string>

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

struct NameCase {
    const char* name;
    std::string file;
};

const NameCase kNames[] = {
    {"LineFeed", "a\nb.txt"}, {"CarriageReturn", "a\rb.txt"}, {"Semicolon", "a;b.txt"},
    {"Bar", "a|b.txt"},       {"NotUtf8", "caf\xe9.txt"},     {"InAFolderSoNamed", "d;ir/x.txt"},
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinUnlistableNameTest : public TwinFakeTest,
                               public ::testing::WithParamInterface<NameCase> {};

TEST_P(TwinUnlistableNameTest, ItsDeletionIsCarriedOverIntoHistory) {
    const std::string& name = GetParam().file;
    for (const bool fromElder : {false, true}) {
        SCOPED_TRACE(fromElder ? "deleted on the elder side" : "deleted on the younger side");
        const std::string pair = fromElder ? "Q" : "P";
        const std::string elder = "/e" + pair + "/";
        const std::string younger = "/y" + pair + "/";
        const auto root = [](const std::string& side) { return side.substr(0, side.size() - 1); };
        platform.AddFile(elder + "keep.txt", "k", kT0);
        platform.AddFile(elder + name, "odd", kT0);
        AddPair(pair, root(elder), root(younger));
        RunNow();
        ASSERT_EQ(platform.ReadContent(younger + name), "odd");

        platform.RemoveTree((fromElder ? elder : younger) + name);
        events.reports.clear();
        RunNow();
        EXPECT_FALSE(platform.Exists(elder + name)) << "copied back";
        EXPECT_FALSE(platform.Exists(younger + name)) << "copied back";
        EXPECT_THAT(platform.Tree("/hist"), Contains(::testing::EndsWith(name)));
        EXPECT_THAT(events.reports, Not(Contains(ReportIs(ReportCode::EntryNotRecorded, pair))));
        RunNow(); // settled: it stays deleted
        EXPECT_FALSE(platform.Exists(younger + name));
        EXPECT_TRUE(platform.Exists(younger + "keep.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TwinUnlistableNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the record beside the list cannot be saved, the user hears which entry's deletion will
// not be carried over.
TEST_F(TwinFakeTest, ANameThatCannotBeRecordedIsToldOf) {
    platform.AddFile("/e/a;b.txt", "odd", kT0);
    AddPair("P", "/e", "/y");
    platform.FailOn(FakeOp::WriteFileAtomic, ListNamesFileOf(ListOf("P")), ENOSPC);
    RunNow();
    EXPECT_THAT(events.reports,
                Contains(ReportIs(ReportCode::EntryNotRecorded, "P", "/e/a;b.txt")));
}

} // namespace
} // namespace orv::test
