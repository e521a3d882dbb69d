// A settings file that cannot be read: what counts as damage and what does not, where it is
// said to be, and that the file is kept, set aside only by a save.

#include "platform/fake/FakePlatform.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace orv {
namespace {

// The fixtures point the ConfigHome special folder at this home's .config, and the tests expect
// SettingsStore to read and write kStoreFile beneath it. The Forgets "home folder" wrong-value
// case also uses this path.
const Path kHome = "/home/ann";
const Path kStoreFile = "/home/ann/.config/Pelmoro/Orvanta.reg";
// The Forgets section header without a line end, so cases that start with it add "\n" themselves.
const std::string kForgetsKey = "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets]";
// A settings text as the store writes it, with the Forgets folder on.
const std::string kGood = "; Orvanta settings\n\n" + kForgetsKey +
                          "\n\"使用\"=dword:00000001\n\"フォルダ\"=\"/home/ann/f\"\n";

struct DamageCase {
    const char* name;
    std::string text;
    std::size_t line; // where the damage is said to be
    const char* what; // part of what is said
};

// Printing only the name keeps gtest from dumping texts that hold NUL bytes or invalid UTF-8.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// The first and third texts give their lengths explicitly, because their embedded NUL bytes would
// end a string built from a plain literal.
const DamageCase kDamaged[] = {
    {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n", 17), 1,
     "not a key or value line"},
    {"zeroes left by a crash", std::string(64, '\0'), 1, "binary data"},
    {"UTF-16 with its mark", std::string("\xFF\xFE[\0H\0K\0]\0\n\0", 12), 1, "UTF-16"},
    {"value name in Shift_JIS", kForgetsKey + "\n\"\x8e\x67\x97\x70\"=dword:00000001\n", 2,
     "not UTF-8"},
    {"key in Latin-1", "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\F\xf6rgets]\n", 1,
     "not UTF-8"},
    {"cut in a text value", kGood + "\"名前\"=\"忘", 6, "cut short"},
    {"cut in a number", kGood + "\"期間設定\"=dword:000", 6, "cut short"},
    {"cut in a key line", kGood + "[HKEY_CURRENT_USER\\Soft", 6, "cut short"},
    {"damaged number", kGood + "\"期間設定\"=dword:zz\n", 6, "damaged value line"},
    {"text without its closing quote", kGood + "\"名前\"=\"open\n", 6, "damaged value line"},
    {"stray words", kGood + "forgets.enabled = on\n", 6, "not a key or value line"},
    {"value before any key", "\"使用\"=dword:00000001\n" + kGood, 1, "outside any key"},
};

// This fixture gives the fake platform a home folder and a config folder, so the store finds
// kStoreFile. Its fixed clock supplies the time in set-aside file names, and SettingsSetAsideTest
// reuses the same setup.
class SettingsDamageTest : public ::testing::TestWithParam<DamageCase> {
protected:
    SettingsDamageTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, kHome);
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, kHome / ".config");
        fake.AddFolder(kHome);
        fake.SetNow(1'765'860'900LL * 1'000'000'000); // 2025-12-16 04:55:00 UTC
    }
    FakePlatform fake;
};

// Damage is checked twice. The parser is checked alone first, then the store must report the same
// line, the file path and no error code, and it must load nothing.
TEST_P(SettingsDamageTest, IsFoundWhereItIsAndLoadsNothingFromTheFile) {
    const DamageCase& c = GetParam();
    const CheckedSettings checked = SettingsDocument::ParseChecked(c.text);
    ASSERT_TRUE(checked.damage.has_value());
    // Streaming the message means a wrong line number also shows what the parser said.
    EXPECT_EQ(checked.damage->line, c.line) << checked.damage->what;
    EXPECT_NE(checked.damage->what.find(c.what), std::string::npos) << checked.damage->what;

    // The same text goes into the file, so the store's report can be compared with the parser's.
    fake.AddFile(kStoreFile, c.text);
    SettingsStore store(fake);
    GeneralSettings general;
    ForgetsSettings forgets;
    store.LoadGeneralSettings(general);
    store.LoadForgetsSettings(forgets);
    ASSERT_TRUE(store.readProblem().has_value());
    EXPECT_EQ(store.readProblem()->file, kStoreFile);
    EXPECT_EQ(store.readProblem()->line, c.line);
    EXPECT_EQ(store.readProblem()->error, 0);
    // The position must be exactly 0: "path, line N: " has to begin the description, not merely
    // appear somewhere in it.
    EXPECT_EQ(store.readProblem()->Describe().find(kStoreFile.string() + ", line " +
                                                   std::to_string(c.line) + ": "),
              0u)
        << store.readProblem()->Describe();
    // Nothing salvaged: the Forgets folder stays off even where its line survived.
    EXPECT_EQ(forgets.enabled, 0u);
    // Here "nothing salvaged" means both settings structs still hold their initial values.
    EXPECT_EQ(general.registry, 0u);
}

// Calls that only read leave the damaged file as it is. The first save then moves it aside
// unchanged before writing the new file.
TEST_P(SettingsDamageTest, IsKeptAsItIsUntilASaveSetsItAside) {
    const DamageCase& c = GetParam();
    fake.AddFile(kStoreFile, c.text);
    SettingsStore store(fake);
    // Reading, checking and recording the program's path change nothing.
    store.Read();
    // Check reports the damage again and repairs nothing.
    EXPECT_TRUE(store.Check().has_value());
    GeneralSettings general;
    // This call succeeds, yet the file below must be unchanged, so with a damaged file it writes
    // nothing.
    ASSERT_EQ(store.RecordExecutablePath(general, "/usr/bin/orvanta"), 0);
    EXPECT_EQ(fake.ReadContent(kStoreFile), c.text);
    EXPECT_TRUE(store.SetAsideFiles().empty());

    ForgetsSettings forgets;
    forgets.enabled = 1;
    forgets.folder = "/home/ann/new";
    // This save sets the file aside. The aside name is the store path plus ".unreadable-" and the
    // fake clock's time to the second.
    ASSERT_EQ(store.SaveForgetsSettings(forgets), 0);
    const Path aside = kStoreFile.string() + ".unreadable-20251216T045500";
    ASSERT_EQ(store.setAside(), aside);
    EXPECT_EQ(fake.ReadContent(aside), c.text); // byte for byte
    // Exactly one file has been set aside, and it is the one just made.
    EXPECT_EQ(store.SetAsideFiles(), std::vector<Path>{aside});
    // The new file holds the saved section alone, and reads cleanly.
    EXPECT_FALSE(store.Check().has_value());
    ForgetsSettings loaded;
    store.LoadForgetsSettings(loaded);
    EXPECT_EQ(loaded.enabled, 1u);
    EXPECT_EQ(loaded.folder, "/home/ann/new");
    // The new file holds only the saved Forgets section, so there is one key.
    EXPECT_EQ(store.Read().keys().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damaged, SettingsDamageTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return test::CaseName(info.param.name); });

// A tolerable text must parse with no damage. Every case except the empty one holds the Forgets
// key with 使用 set to 1. A short number with its line end ("dword:1\n") is fine, but "dword:000"
// cut off at the end of the file counts as damage.
struct TolerableCase {
    const char* name;
    std::string text;
};

void PrintTo(const TolerableCase& c, std::ostream* os) {
    *os << c.name;
}

// What a hand edit or another tool may leave that loses nothing: read as it is.
const TolerableCase kTolerable[] = {
    {"comments and blank lines", "; mine\n\n   \n\t\n" + kGood + "; the end\n"},
    {"CR LF line ends", "; Orvanta\r\n" + kForgetsKey + "\r\n\"使用\"=dword:00000001\r\n"},
    {"an editor's UTF-8 mark", "\xEF\xBB\xBF" + kGood},
    {"an unknown key", "[HKEY_CURRENT_USER\\Software\\Other]\n\"x\"=dword:00000005\n" + kGood},
    {"an unknown value name", kGood + "\"新しい値\"=\"?\"\n"},
    {"a value of the wrong type", kGood + "\"期間設定\"=\"on\"\n"},
    {"a whole last line without its end", kGood + "\"期間設定\"=dword:00000001"},
    {"a short number on a line of its own", kGood + "\"期間設定\"=dword:1\n"},
    {"raw bytes that are not UTF-8 in a path", kGood + "\"名前\"=\"caf\xe9\"\n"},
    {"a registry export's first line", "Windows Registry Editor Version 5.00\n" + kGood},
    {"an empty file", ""},
};

// This suite has no fixture, because only the parser is tested.
class SettingsTolerableTest : public ::testing::TestWithParam<TolerableCase> {};

TEST_P(SettingsTolerableTest, ReadsWithoutComplaint) {
    const CheckedSettings checked = SettingsDocument::ParseChecked(GetParam().text);
    // The streamed line and message are read only when the expectation fails, which is the case
    // where damage exists.
    EXPECT_FALSE(checked.damage.has_value()) << checked.damage->line << checked.damage->what;
    // The empty file has no sections, so it skips the lookup. Every other case must keep 使用 = 1,
    // which shows the tolerated oddity dropped nothing.
    if (!GetParam().text.empty()) {
        const SettingValue* use =
            checked.document.Find(SettingsSectionKey(kSectionForgets), "使用");
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(use->number, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerable, SettingsTolerableTest, ::testing::ValuesIn(kTolerable),
                         [](const auto& info) { return test::CaseName(info.param.name); });

// A value present and outside what its row allows, each for a value that guards data: the file
// reads, but cannot be used until the value is mended; a save keeps it aside first.
struct WrongValueCase {
    const char* name;
    std::string lines; // the keys and values that follow kGood; the last line is the wrong one
    const char* what;  // part of what is said
};

void PrintTo(const WrongValueCase& c, std::ostream* os) {
    *os << c.name;
}

// Unlike kForgetsKey, these headers end in a newline, so value lines follow them directly.
const std::string kSyncKey = "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Sync]\n";
const std::string kMirrorKey = "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Mirror]\n";
const std::string kGeneralKey = "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n";

// Each case's last line holds the wrong value. The "two pairs" case is reported on its third value
// line, not its second.
const WrongValueCase kWrongValues[] = {
    {"history switch stored as text", kSyncKey + "\"弟設定\"=\"yes\"\n", "twins.history"},
    {"history switch of 2", kSyncKey + "\"弟設定\"=dword:00000002\n", "twins.history"},
    {"shadow switch stored as text", kMirrorKey + "\"影身設定\"=\"1\"\n", "mirror.shadows"},
    {"deletion question of 200 per cent", kGeneralKey + "\"削除確認\"=dword:000000c8\n",
     "general.deletion-question"},
    {"no shadow generation kept", kMirrorKey + "\"保持回数\"=dword:00000000\n", "1 to 30"},
    {"interval of 4294967295 hours", kSyncKey + "\"処理間隔\"=dword:ffffffff\n", "0 to 24"},
    {"history folder not UTF-8", kSyncKey + "\"フォルダ\"=\"/srv/hist\xff\"\n", "not valid UTF-8"},
    {"relative history folder", kSyncKey + "\"フォルダ\"=\"hist\"\n", "absolute"},
    {"Forgets folder the home folder", kForgetsKey + "\n\"フォルダ\"=\"/home/ann\"\n",
     "home folder"},
    {"pair folder not UTF-8", kSyncKey + "\"データ100\"=\"P;/w/\xc3;\"\n", "not valid UTF-8"},
    {"age beyond its unit",
     kForgetsKey + "\n\"日月設定\"=dword:00000000\n\"保持期間\"=dword:0000000e\n", "months"},
    {"copies and shadows in one folder", kMirrorKey + "\"名前2\"=\"移身\"\n", "must differ"},
    {"two pairs of one name",
     kSyncKey + "\"データ100\"=\"P;/a;\"\n\"データ200\"=\"P;/b;\"\n\"データ101\"=\"P;/c;\"\n",
     "already used"},
};

// This setup matches SettingsDamageTest, so the store path and the set-aside name are the same.
class SettingsWrongValueTest : public ::testing::TestWithParam<WrongValueCase> {
protected:
    SettingsWrongValueTest() {
        fake.SetSpecialFolder(SpecialFolder::Home, kHome);
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, kHome / ".config");
        fake.AddFolder(kHome);
        fake.SetNow(1'765'860'900LL * 1'000'000'000); // 2025-12-16 04:55:00 UTC
    }
    FakePlatform fake;
};

TEST_P(SettingsWrongValueTest, MakesTheSettingsUnusableAndIsKeptBeforeASave) {
    const WrongValueCase& c = GetParam();
    const std::string text = kGood + c.lines;
    // Every case ends with a newline, so counting newlines gives the number of the last line. For
    // example, kGood's five lines plus a header and one value give 7.
    const auto line = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // A wrong value is not damage. The text parses, and only Check's rules for each value object
    // to it.
    ASSERT_FALSE(SettingsDocument::ParseChecked(text).damage.has_value()) << "not damage";
    fake.AddFile(kStoreFile, text);
    SettingsStore store(fake);
    const auto problem = store.Check();
    ASSERT_TRUE(problem.has_value());
    // WrongValues tells this problem apart from damage and from I/O failure. The values list the
    // offending lines, and the last one must be the case's last line.
    ASSERT_TRUE(problem->WrongValues());
    EXPECT_EQ(problem->error, 0);
    EXPECT_EQ(problem->values.back().line, line) << problem->Describe();
    EXPECT_NE(problem->Describe().find(c.what), std::string::npos) << problem->Describe();

    // A save that changes nothing else keeps the file as it was first; the wrong value stays.
    ASSERT_EQ(store.Edit([](SettingsDocument&) {}), 0);
    const Path aside = kStoreFile.string() + ".unreadable-20251216T045500";
    ASSERT_EQ(store.setAside(), aside);
    EXPECT_EQ(fake.ReadContent(aside), text);
    EXPECT_TRUE(store.Check().has_value());
    ForgetsSettings forgets;
    store.LoadForgetsSettings(forgets);
    EXPECT_EQ(forgets.enabled, 1u) << "the other values are kept";
}

INSTANTIATE_TEST_SUITE_P(WrongValues, SettingsWrongValueTest, ::testing::ValuesIn(kWrongValues),
                         [](const auto& info) { return test::CaseName(info.param.name); });

// The damage fixture's platform setup, used here without a parameter.
class SettingsSetAsideTest : public SettingsDamageTest {};

// Values at the edges of what their rows allow pass Check: an empty folder, an interval of 0, a
// deletion question of 0, and two pair rows.
TEST_F(SettingsSetAsideTest, DefaultsAndValuesWithinTheirRowsAreNoProblem) {
    fake.AddFile(kStoreFile, kGood + kSyncKey +
                                 "\"弟設定\"=dword:00000001\n\"フォルダ\"=\"\"\n\"処理間隔\"="
                                 "dword:00000000\n\"データ100\"=\"P;/a;\"\n\"データ200\"=\"P;/b;"
                                 "USB\"\n" +
                                 kGeneralKey + "\"削除確認\"=dword:00000000\n");
    SettingsStore store(fake);
    const auto problem = store.Check();
    EXPECT_FALSE(problem.has_value()) << problem->Describe();
}

// Two saves fall in the same fake second, so the second aside name gets "-2" and the first aside
// file is not overwritten. Each save reads whatever file stands at the store path at that moment.
TEST_F(SettingsSetAsideTest, TwoInOneSecondTakeNumberedNames) {
    SettingsStore store(fake);
    ForgetsSettings forgets;
    fake.AddFile(kStoreFile, "garbage\n");
    ASSERT_EQ(store.SaveForgetsSettings(forgets), 0);
    fake.AddFile(kStoreFile, "more garbage\n");
    ASSERT_EQ(store.SaveForgetsSettings(forgets), 0);
    const std::string stem = kStoreFile.string() + ".unreadable-20251216T045500";
    EXPECT_EQ(store.SetAsideFiles(), (std::vector<Path>{stem, stem + "-2"}));
    EXPECT_EQ(fake.ReadContent(stem), "garbage\n");
    EXPECT_EQ(fake.ReadContent(stem + "-2"), "more garbage\n");
}

TEST_F(SettingsSetAsideTest, AFileThatGivesAnErrorIsToldOfAndNeitherMovedNorReplaced) {
    fake.AddFile(kStoreFile, kGood);
    fake.FailOn(FakeOp::ReadWholeFile, kStoreFile, EIO);
    SettingsStore store(fake);
    ForgetsSettings forgets;
    store.LoadForgetsSettings(forgets);
    ASSERT_TRUE(store.readProblem().has_value());
    EXPECT_EQ(store.readProblem()->error, EIO);
    EXPECT_EQ(store.readProblem()->line, 0u);
    EXPECT_EQ(store.readProblem()->Describe(), kStoreFile.string() + ": " + std::strerror(EIO));
    EXPECT_EQ(store.SaveForgetsSettings(forgets), EIO);
    EXPECT_FALSE(store.setAside().has_value());
    // Clearing the failure lets the test read the file back and see that it is untouched.
    fake.ClearFailures();
    EXPECT_EQ(fake.ReadContent(kStoreFile), kGood);
    EXPECT_TRUE(store.SetAsideFiles().empty());
}

// A missing file is not a problem. Load returns 0, and neither readProblem nor Check reports
// anything.
TEST_F(SettingsSetAsideTest, AMissingFileIsNoProblem) {
    SettingsStore store(fake);
    GeneralSettings general;
    EXPECT_EQ(store.LoadGeneralSettings(general), 0u);
    EXPECT_FALSE(store.readProblem().has_value());
    EXPECT_FALSE(store.Check().has_value());
}

} // namespace
} // namespace orv
