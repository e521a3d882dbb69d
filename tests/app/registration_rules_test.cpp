// The rules for registering a Mirror source or a Twin pair, shared by the settings dialogs and
// orvanta-cli: each refusal with what it names, folders compared through links, missing folders
// accepted with a warning, and an edited row never in conflict with itself.

#include "settings/RegistrationRules.h"

#include "platform/fake/FakePlatform.h"
#include "settings/SettingsSchema.h"
#include "support/CaseName.h"

#include <string>

#include <gtest/gtest.h>

namespace orv {
namespace {

using RC = RegistrationConflict;

// Sets up the registered settings: Forgets at /f, Mirror at /srv/mirror with the sources Docs and
// Pics, and one Twin pair Work between /w/a and /w/b. Every folder the cases treat as existing is
// created, plus one file and one link.
class RegistrationFixture {
public:
    RegistrationFixture() {
        for (const char* folder :
             {"/srv/mirror", "/f", "/home/ann/Docs", "/home/ann/Music", "/home/ann/Pictures",
              "/data/Docs", "/w/a", "/w/b", "/p/a", "/p/b"})
            platform.AddFolder(folder);
        platform.AddFile("/home/ann/file.txt", "x");
        // This link lets a case reach the registered Docs folder under another path.
        platform.AddSymlink("/home/ann/linkdocs", "/home/ann/Docs");
        forgets.enabled = true;
        forgets.folder = "/f";
        mirror.enabled = true;
        mirror.folder = "/srv/mirror";
        mirror.sources = {{"Docs", "/home/ann/Docs"}, {"Pics", "/home/ann/Pictures"}};
        TwinPairRecord work;
        // Both names are Work, so the duplicate-name case can match it.
        work.name = work.youngerName = "Work";
        work.elder.folderText = "/w/a";
        work.younger.folderText = "/w/b";
        twin.pairs = {work};
    }

    // The settings are built anew on each call, so a test that changes a section after
    // construction is checked against that change.
    RegisteredSettings Current() const { return {forgets, mirror, twin}; }

    FakePlatform platform;
    ForgetsSettings forgets;
    MirrorSettings mirror;
    TwinSettings twin;
};

struct SourceCase {
    const char* what;
    const char* name;
    const char* path;
    std::optional<RC> refusal; // the first refusal, or accepted
    const char* named;         // a text the first message must hold
};

// Names each case in the test output by its description.
void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.what;
}

class MirrorSourceRules : public testing::TestWithParam<SourceCase> {};

TEST_P(MirrorSourceRules, RefusesWithAMessageNamingTheConflict) {
    const SourceCase& c = GetParam();
    RegistrationFixture f;
    // No replaced index is passed, so every case is an addition.
    const RegistrationCheck check = CheckMirrorSource(f.platform, {c.name, c.path}, f.Current());
    if (!c.refusal) {
        // gtest builds the streamed message only when the expectation fails, so front() is read
        // only when a refusal exists.
        EXPECT_TRUE(check.Accepted()) << RegistrationMessage(check.refusals.front());
        return;
    }
    ASSERT_FALSE(check.Accepted());
    // Only the first refusal is compared; other refusals may follow it.
    EXPECT_EQ(check.refusals.front().conflict, *c.refusal)
        << RegistrationMessage(check.refusals.front());
    // The named text is usually the rejected path or the path of the entry it clashes with.
    EXPECT_NE(RegistrationMessage(check.refusals.front()).find(c.named), std::string::npos)
        << RegistrationMessage(check.refusals.front());
}

// A trailing slash and a link both resolve to the registered Docs path. /data/Docs clashes only
// because its last name matches that of the registered Docs source. An empty display name is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorSourceRules,
    testing::Values(
        SourceCase{"a new folder", "Music", "/home/ann/Music", std::nullopt, ""},
        SourceCase{"an empty display name", "", "/home/ann/Music", std::nullopt, ""},
        SourceCase{"empty path", "X", "", RC::EmptyFolder, "empty"},
        SourceCase{"semicolon", "X", "/home/ann/a;b", RC::ReservedCharacter, "/home/ann/a;b"},
        SourceCase{"vertical bar", "X", "/home/ann/a|b", RC::ReservedCharacter, "a|b"},
        SourceCase{"line break", "X", "/home/ann/a\nb", RC::ReservedCharacter, "line break"},
        SourceCase{"relative path", "X", "home/ann/Music", RC::NotAbsolute, "home/ann/Music"},
        SourceCase{"name with a semicolon", "a;b", "/home/ann/Music", RC::BadName, "a;b"},
        SourceCase{"a file", "X", "/home/ann/file.txt", RC::NotAFolder, "file.txt"},
        SourceCase{"the root", "X", "/", RC::NoFolderName, "\"/\""},
        SourceCase{"the Mirror folder", "X", "/srv/mirror", RC::SourceInMirror, "/srv/mirror"},
        SourceCase{"inside the Mirror folder", "X", "/srv/mirror/移身/Docs", RC::SourceInMirror,
                   "/srv/mirror"},
        SourceCase{"holding the Mirror folder", "X", "/srv", RC::SourceHoldsMirror, "/srv/mirror"},
        SourceCase{"registered with a trailing slash", "X", "/home/ann/Docs/", RC::DuplicateSource,
                   "Docs"},
        SourceCase{"registered through a link", "X", "/home/ann/linkdocs", RC::DuplicateSource,
                   "/home/ann/Docs"},
        SourceCase{"inside a registered source", "X", "/home/ann/Docs/Sub", RC::InsideSource,
                   "/home/ann/Docs"},
        SourceCase{"holding a registered source", "X", "/home/ann", RC::HoldsSource,
                   "/home/ann/Docs"},
        SourceCase{"same copy folder name", "X", "/data/Docs", RC::CopyFolderTaken, "Docs"},
        SourceCase{"duplicate display name", "Docs", "/home/ann/Music", RC::DuplicateName, "Docs"}),
    [](const testing::TestParamInfo<SourceCase>& info) { return test::CaseName(info.param.what); });

// A folder that does not exist still passes, with one FolderMissing warning, and the returned
// source path loses its trailing slash.
TEST(MirrorSourceRulesMore, AMissingFolderIsAcceptedWithAWarning) {
    RegistrationFixture f;
    const auto check =
        CheckMirrorSource(f.platform, {"Stick", "/media/stick/Photos/"}, f.Current());
    EXPECT_TRUE(check.Accepted());
    ASSERT_EQ(check.warnings.size(), 1u);
    EXPECT_EQ(check.warnings[0].conflict, RC::FolderMissing);
    EXPECT_EQ(check.source.path, "/media/stick/Photos");
    EXPECT_NE(RegistrationMessage(check.warnings[0]).find("/media/stick/Photos"),
              std::string::npos);
}

// Row 0 is Docs. Unchanged, it is accepted. Renamed to Pics, it clashes by name with the other
// row, but its own path is no duplicate because row 0 is skipped.
TEST(MirrorSourceRulesMore, AnEditedRowDoesNotConflictWithItselfButWithTheOthers) {
    RegistrationFixture f;
    EXPECT_TRUE(
        CheckMirrorSource(f.platform, {"Docs", "/home/ann/Docs"}, f.Current(), 0).Accepted());
    const auto renamedOnto =
        CheckMirrorSource(f.platform, {"Pics", "/home/ann/Docs"}, f.Current(), 0);
    EXPECT_TRUE(renamedOnto.Refused(RC::DuplicateName));
    EXPECT_FALSE(renamedOnto.Refused(RC::DuplicateSource));
}

// 99 sources leave room for one more. At 100, an addition is refused with ListFull and its message
// names 100, while an edit of row 5 adds no row and is accepted.
TEST(MirrorSourceRulesMore, TheHundredthEntryIsTheLast) {
    RegistrationFixture f;
    f.mirror.sources.clear();
    // The names are empty and the paths are distinct, so no two sources clash with each other.
    for (int i = 0; i < 99; ++i)
        f.mirror.sources.push_back({"", "/s/n" + std::to_string(i)});
    EXPECT_TRUE(CheckMirrorSource(f.platform, {"", "/home/ann/Music"}, f.Current()).Accepted());
    f.mirror.sources.push_back({"", "/s/n99"});
    const auto full = CheckMirrorSource(f.platform, {"", "/home/ann/Music"}, f.Current());
    EXPECT_TRUE(full.Refused(RC::ListFull));
    // The limit is looked for in the last refusal's message.
    EXPECT_NE(RegistrationMessage(full.refusals.back()).find("100"), std::string::npos);
    EXPECT_TRUE(CheckMirrorSource(f.platform, {"", "/home/ann/Music"}, f.Current(), 5).Accepted());
}

// "docs" and the registered "Docs" differ only in case. The path is accepted on the default mount
// and refused once the Mirror folder sits on a case-folding vfat mount.
TEST(MirrorSourceRulesMore, CopyFolderNamesDifferingInCaseClashOnlyWhereTheDriveFoldsCase) {
    RegistrationFixture f;
    f.platform.AddFolder("/x/docs");
    EXPECT_TRUE(CheckMirrorSource(f.platform, {"", "/x/docs"}, f.Current()).Accepted());
    f.platform.AddMount("/srv/mirror", FakeVolume{.label = "",
                                                  .fsType = "vfat",
                                                  .driveType = kDriveFixed,
                                                  .totalBytes = std::uint64_t{1} << 40,
                                                  .foldsCase = true});
    EXPECT_TRUE(
        CheckMirrorSource(f.platform, {"", "/x/docs"}, f.Current()).Refused(RC::CopyFolderTaken));
}

struct PairCase {
    const char* what;
    const char* name;
    const char* elder;
    const char* younger;
    std::optional<RC> refusal;
    const char* named;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.what;
}

class TwinPairRules : public testing::TestWithParam<PairCase> {};

TEST_P(TwinPairRules, RefusesWithAMessageNamingTheConflict) {
    const PairCase& c = GetParam();
    RegistrationFixture f;
    // No replaced index is passed, so every case is an addition.
    const RegistrationCheck check =
        CheckTwinPair(f.platform, c.name, c.elder, c.younger, f.Current());
    if (!c.refusal) {
        EXPECT_TRUE(check.Accepted()) << RegistrationMessage(check.refusals.front());
        return;
    }
    ASSERT_FALSE(check.Accepted());
    EXPECT_EQ(check.refusals.front().conflict, *c.refusal)
        << RegistrationMessage(check.refusals.front());
    EXPECT_NE(RegistrationMessage(check.refusals.front()).find(c.named), std::string::npos)
        << RegistrationMessage(check.refusals.front());
}

// Swapping Work's two folders is not a duplicate pair. /p/a and /p/a/ count as one folder, and
// /w/b/ matches Work's younger folder once the slash is dropped. A carriage return is reserved
// like a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwinPairRules,
    testing::Values(
        PairCase{"a new pair", "New", "/p/a", "/p/b", std::nullopt, ""},
        PairCase{"the folders of a pair swapped", "Back", "/w/b", "/w/a", std::nullopt, ""},
        PairCase{"empty elder", "New", "", "/p/b", RC::EmptyFolder, "elder"},
        PairCase{"empty younger", "New", "/p/a", "", RC::EmptyFolder, "younger"},
        PairCase{"semicolon", "New", "/p/a;x", "/p/b", RC::ReservedCharacter, "/p/a;x"},
        PairCase{"carriage return", "New", "/p/a", "/p/b\r", RC::ReservedCharacter, "younger"},
        PairCase{"name with a colon", "a:b", "/p/a", "/p/b", RC::BadName, "a:b"},
        PairCase{"one folder twice", "New", "/p/a", "/p/a/", RC::SameFolders, "/p/a"},
        PairCase{"younger inside elder", "New", "/p/a", "/p/a/in", RC::NestedFolders, "/p/a/in"},
        PairCase{"elder inside younger", "New", "/p/b/in", "/p/b", RC::NestedFolders, "/p/b/in"},
        PairCase{"inside the Mirror folder", "New", "/srv/mirror/x", "/p/b", RC::InsideMirrorFolder,
                 "/srv/mirror"},
        PairCase{"inside the Forgets folder", "New", "/p/a", "/f/x", RC::InsideForgetsFolder, "/f"},
        PairCase{"the same folders as a pair", "Other", "/w/a", "/w/b/", RC::DuplicatePair, "Work"},
        PairCase{"the name of a pair", "Work", "/p/a", "/p/b", RC::DuplicateName, "Work"}),
    [](const testing::TestParamInfo<PairCase>& info) { return test::CaseName(info.param.what); });

// With both features off, folders inside the Mirror and Forgets folders are accepted.
TEST(TwinPairRulesMore, FeatureFoldersCountOnlyWhileTheirFeatureIsOn) {
    RegistrationFixture f;
    f.mirror.enabled = false;
    f.forgets.enabled = false;
    EXPECT_TRUE(CheckTwinPair(f.platform, "New", "/srv/mirror/x", "/f/x", f.Current()).Accepted());
}

// Two missing folders give two warnings, elder first, and the elder path comes back without its
// trailing slash.
TEST(TwinPairRulesMore, MissingFoldersAreAcceptedWithAWarningEach) {
    RegistrationFixture f;
    const auto check = CheckTwinPair(f.platform, "Stick", "/media/a/x/", "/media/b/x", f.Current());
    EXPECT_TRUE(check.Accepted());
    ASSERT_EQ(check.warnings.size(), 2u);
    EXPECT_EQ(check.warnings[0].side, RegistrationSide::Elder);
    EXPECT_EQ(check.warnings[1].side, RegistrationSide::Younger);
    EXPECT_EQ(check.elder, "/media/a/x");
}

// Work unchanged is accepted as an edit of row 0. After 99 more pairs (100 in all), an addition is
// refused with ListFull, but the same edit still passes.
TEST(TwinPairRulesMore, AnEditedPairKeepsItsNameAndFolders) {
    RegistrationFixture f;
    EXPECT_TRUE(CheckTwinPair(f.platform, "Work", "/w/a", "/w/b", f.Current(), 0).Accepted());
    for (int i = 0; i < 99; ++i) {
        TwinPairRecord pair;
        pair.name = pair.youngerName = "P" + std::to_string(i);
        f.twin.pairs.push_back(pair);
    }
    EXPECT_TRUE(
        CheckTwinPair(f.platform, "New", "/p/a", "/p/b", f.Current()).Refused(RC::ListFull));
    EXPECT_TRUE(CheckTwinPair(f.platform, "Work", "/w/a", "/w/b", f.Current(), 0).Accepted());
}

// Adding Work's own name and folders again gives both DuplicatePair and DuplicateName. This lets a
// caller such as TwinPairRefusal pass over one kind of refusal and still see the rest.
TEST(TwinPairRulesMore, EveryConflictIsListedSoACallerMayPassOverOne) {
    RegistrationFixture f;
    const auto check = CheckTwinPair(f.platform, "Work", "/w/a", "/w/b", f.Current());
    EXPECT_TRUE(check.Refused(RC::DuplicatePair));
    EXPECT_TRUE(check.Refused(RC::DuplicateName));
}

} // namespace
} // namespace orv
