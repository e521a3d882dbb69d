/*
 * Tests SettingsStore on FakePlatform with a home folder: what loading gives from an empty,
 * partial, damaged or unreadable file, and what saving writes. Each Load call fills one settings
 * group from its section, and LoadGeneralSettings also returns the stored "Registry" marker. Each
 * Save rewrites one section and leaves the rest of the file as it was. Mirror sources and Twin
 * pairs are stored as numbered values that the Clear calls remove before a save renumbers them. A
 * file cut inside a line is recorded as a readProblem and set aside whole at the next save.
 */
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"

#include "support/ListTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <variant>

#include <string>

namespace orv {
namespace {

const Path kHome = "/home/ann";
const Path kStoreFile = "/home/ann/.config/Pelmoro/Orvanta.reg";

// Drops every message and report, for AppState objects that need an AppEvents but whose messages
// no test here checks.
class NullEvents : public AppEvents {
public:
    void PostAppMessage(AppMessage) override {}
    void Report(const orv::Report&) override {}
};

// Gives the fake a home folder before the store looks at it.
FakePlatform& WithHome(FakePlatform& fake) {
    // Returns the same object so it can be used inline in store's initializer; fake is declared
    // before store, so it is built first.
    fake.SetSpecialFolder(SpecialFolder::Home, kHome);
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, kHome / ".config");
    fake.AddFolder(kHome);
    return fake;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // Gives "<missing>" for an absent file, so a failed comparison prints readable text.
    std::string Stored() { return fake.ReadContent(kStoreFile).value_or("<missing>"); }
    // Places raw text as the store file without going through the store.
    void Store(const std::string& text) { fake.AddFile(kStoreFile, text); }

    FakePlatform fake;
    NullEvents events;
    SettingsStore store{WithHome(fake)};
};

TEST_F(SettingsStoreTest, EmptyStoreGivesEveryDefaultAndNoMarker) {
    // The file sits under ConfigHome, not directly under Home.
    EXPECT_EQ(store.file(), kStoreFile);
    AppState s(fake, events);
    // 0 is the marker for a file that was never saved.
    EXPECT_EQ(store.LoadGeneralSettings(s.general), 0u);
    store.LoadForgetsSettings(s.forgets);
    store.LoadMirrorSettings(s.mirror);
    store.LoadTwinSettings(s.twin);

    EXPECT_EQ(s.general.startupLink, 0u);
    EXPECT_EQ(s.general.animation, 1u);
    EXPECT_EQ(s.general.volumeCheck, 0u);
    EXPECT_EQ(s.general.doubleClick, 0u);

    const ForgetsSettings& f = s.forgets;
    EXPECT_EQ(f.enabled, 0u);
    EXPECT_EQ(f.capacityPercent, 20u);
    EXPECT_EQ(f.retentionPeriod, 14u);
    EXPECT_EQ(f.intervalChoice, 3u);
    EXPECT_EQ(f.periodInDays, 1u);
    EXPECT_EQ(f.retentionOn, 0u);
    EXPECT_EQ(f.keepVisible, 0u);
    EXPECT_EQ(f.desktopLink, 0u);
    EXPECT_EQ(f.deleteDirect, 0u);
    EXPECT_EQ(f.favouritesLink, 1u);
    // Folder defaults are built under the home folder.
    EXPECT_EQ(f.folder, "/home/ann/$$忘却フォルダ");
    EXPECT_EQ(f.name, "忘却");
    EXPECT_EQ(f.volumeName, "");

    const MirrorSettings& m = s.mirror;
    EXPECT_EQ(m.enabled, 0u);
    EXPECT_EQ(m.intervalHours, 6u);
    EXPECT_EQ(m.shadowOn, 0u);
    EXPECT_EQ(m.keepCount, 10u);
    EXPECT_EQ(m.folder, "/home/ann/Orvanta");
    EXPECT_EQ(m.copyName, "移身");
    EXPECT_EQ(m.shadowName, "影身");
    EXPECT_EQ(m.shadowPrefix, "影");
    EXPECT_EQ(m.name4, "元身");
    EXPECT_TRUE(m.sources.empty());

    const TwinSettings& t = s.twin;
    EXPECT_EQ(t.enabled, 0u);
    EXPECT_EQ(t.intervalHours, 6u);
    EXPECT_EQ(t.historyOn, 0u);
    EXPECT_EQ(t.keepCount, 10u);
    // Twin's folder default is empty, unlike the Forgets and Mirror folders.
    EXPECT_EQ(t.folder, "");
    EXPECT_EQ(t.historyPrefix, "弟");
    EXPECT_TRUE(t.pairs.empty());

    // Loading never writes anything.
    EXPECT_FALSE(fake.Exists(kStoreFile));
}

TEST_F(SettingsStoreTest, TheSettingsInMemoryStartFromTheSchemasDefaults) {
    // A settings group that was never loaded (a first start before anything is saved) must
    // hold what a load of an empty store gives; the schema row is the one place that says it.
    const ForgetsSettings forgets;
    const MirrorSettings mirror;
    const TwinSettings twin;
    const GeneralSettings general;
    // Each schema row holds, in a variant, a member pointer to the field it fills. Rows holding
    // monostate have no field and are skipped.
    for (const SettingSpec& spec : SettingSpecs()) {
        SCOPED_TRACE(std::string(spec.section) + " " + std::string(spec.name));
        std::visit(
            [&](auto member) {
                using Member = decltype(member);
                if constexpr (!std::is_same_v<Member, std::monostate>) {
                    const auto& value = [&]() -> const auto& {
                        // Picks the struct the member pointer can be applied to; General is the
                        // remaining case.
                        if constexpr (std::is_invocable_v<Member, const ForgetsSettings&>)
                            return forgets.*member;
                        else if constexpr (std::is_invocable_v<Member, const MirrorSettings&>)
                            return mirror.*member;
                        else if constexpr (std::is_invocable_v<Member, const TwinSettings&>)
                            return twin.*member;
                        else
                            return general.*member;
                    }
                    ();
                    using Value = std::remove_cvref_t<decltype(value)>;
                    if constexpr (std::is_same_v<Value, std::string>) {
                        // Defaults under home are built from the home folder at load, so a
                        // default-constructed struct cannot hold them.
                        if (!spec.defaultUnderHome) {
                            EXPECT_EQ(value, spec.defaultText);
                        }
                    } else {
                        // Numeric fields of any type, bools included, are compared after widening
                        // to 32 bits.
                        EXPECT_EQ(static_cast<std::uint32_t>(value), spec.defaultNumber);
                    }
                }
            },
            spec.field);
    }
}

// A settings file the user made a link of (kept with other dotfiles) stays a link; the
// target takes the new text.
TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkIsWrittenAtItsTarget) {
    // The chain runs from kStoreFile to /dotfiles/link.reg to Orvanta.reg, and that last target is
    // relative to /dotfiles.
    fake.AddFile("/dotfiles/Orvanta.reg", "");
    fake.AddSymlink("/dotfiles/link.reg", "Orvanta.reg");
    fake.AddSymlink(kStoreFile, "/dotfiles/link.reg");
    GeneralSettings g;
    ASSERT_EQ(store.SaveGeneralSettings(g), 0);
    // Both links are still links after the save, so only the final target was replaced.
    EXPECT_TRUE(fake.Info(kStoreFile)->IsSymlink());
    EXPECT_TRUE(fake.Info("/dotfiles/link.reg")->IsSymlink());
    // The saved General section, with its "Registry" marker, landed in the target.
    EXPECT_NE(fake.ReadContent("/dotfiles/Orvanta.reg")->find("Registry"), std::string::npos);
    GeneralSettings again;
    // Reading through the chain finds the marker 100 that the save wrote.
    EXPECT_EQ(store.LoadGeneralSettings(again), 100u);
}

TEST_F(SettingsStoreTest, AnyNonZeroMarkerCountsAsSavedAndSavingWritesOneHundred) {
    Store(
        "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n\"Registry\"=dword:00000007\n");
    GeneralSettings g;
    // The loader returns the marker as stored, 7.
    EXPECT_EQ(store.LoadGeneralSettings(g), 7u);
    g.registry = 0;
    // Saving overwrites whatever marker the struct held (0 here) with 100.
    ASSERT_EQ(store.SaveGeneralSettings(g), 0);
    EXPECT_EQ(g.registry, 100u);
    GeneralSettings again;
    EXPECT_EQ(store.LoadGeneralSettings(again), 100u);
}

TEST_F(SettingsStoreTest, ValuesOfTheWrongTypeGiveTheDefault) {
    Store("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets]\n"
          "\"保持容量(%)\"=\"50\"\n"
          "\"フォルダ\"=dword:00000001\n");
    // A text where a number belongs and a number where a text belongs are both refused, leaving
    // the defaults.
    ForgetsSettings f;
    store.LoadForgetsSettings(f);
    EXPECT_EQ(f.capacityPercent, 20u);
    EXPECT_EQ(f.folder, "/home/ann/$$忘却フォルダ");
}

// Each case: the stored "Mirror" values, the loaded count and list.
struct SourceListCase {
    const char* what;
    std::string stored;
    std::uint32_t count;
    std::string list;
};

// Lets the test framework print a case by its description.
void PrintTo(const SourceListCase& c, std::ostream* os) {
    *os << c.what;
}

class MirrorSourceListTest : public SettingsStoreTest,
                             public ::testing::WithParamInterface<SourceListCase> {};

std::string MirrorSection(const std::string& values) {
    return "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Mirror]\n" + values;
}

// Builds count numbered source values, each "sN;/src/N". With 101 of them, entry 100 lies past the
// cap of 100.
std::string ManySources(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "\"フォルダ" + std::to_string(i) + "\"=\"s" + std::to_string(i) + ";/src/" +
               std::to_string(i) + "\"\n";
    return out;
}

// The expected SourcesText form of the first count sources, each followed by '|'.
std::string ManyList(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "s" + std::to_string(i) + ";/src/" + std::to_string(i) + "|";
    return out;
}

TEST_P(MirrorSourceListTest, Loads) {
    Store(MirrorSection(GetParam().stored));
    MirrorSettings m;
    // A source already in memory shows whether loading replaces the list or leaves it.
    m.sources = {{"old", "/kept"}};
    store.LoadMirrorSettings(m);
    EXPECT_EQ(m.sources.size(), GetParam().count);
    EXPECT_EQ(test::SourcesText(m), GetParam().list);
}

// Entries are read only at numbers below the count, which is capped at 100. Missing or empty
// entries are skipped and the rest closed up. A count of 0 leaves the in-memory list and ignores
// entries, while a count with no entries gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorSourceListTest,
    ::testing::Values(
        SourceListCase{
            "gap closed up",
            "\"リスト数\"=dword:00000003\n\"フォルダ0\"=\"a;/a\"\n\"フォルダ2\"=\"c;/c\"\n", 2,
            "a;/a|c;/c|"},
        SourceListCase{"empty value closed up",
                       "\"リスト数\"=dword:00000002\n\"フォルダ0\"=\"\"\n\"フォルダ1\"=\"b;/b\"\n",
                       1, "b;/b|"},
        SourceListCase{"count zero leaves the list in memory and ignores entries",
                       "\"リスト数\"=dword:00000000\n\"フォルダ0\"=\"a;/a\"\n", 1, "old;/kept|"},
        SourceListCase{"count only up to the count",
                       "\"リスト数\"=dword:00000001\n" + ManySources(3), 1, "s0;/src/0|"},
        SourceListCase{"count above one hundred reads one hundred",
                       "\"リスト数\"=dword:ffffffff\n" + ManySources(101), 100, ManyList(100)},
        SourceListCase{"count with no entries", "\"リスト数\"=dword:00000004\n", 0, ""}),
    [](const auto& info) { return test::CaseName(info.param.what); });

TEST_F(SettingsStoreTest, SaveAfterAGapNumbersTheSourcesAfresh) {
    Store(MirrorSection("\"リスト数\"=dword:00000003\n\"フォルダ0\"=\"a;/a\"\n"
                        "\"フォルダ2\"=\"c;/c\"\n"));
    MirrorSettings m;
    store.LoadMirrorSettings(m);
    // Clears numbered values below the count held in memory, 2: entry 0 goes, entry 2 does not.
    ASSERT_EQ(store.ClearMirrorSourceValues(m), 0);
    // The save writes the two sources as numbers 0 and 1, with a count of 2.
    ASSERT_EQ(store.SaveMirrorSettings(m), 0);

    const SettingsDocument doc = store.Read();
    const std::string key = SettingsSectionKey(kSectionMirror);
    EXPECT_EQ(doc.Find(key, "リスト数")->number, 2u);
    EXPECT_EQ(doc.Find(key, "フォルダ0")->text, "a;/a");
    EXPECT_EQ(doc.Find(key, "フォルダ1")->text, "c;/c");
    // Beyond the count held nothing is cleared: the old third entry stays, unread.
    EXPECT_EQ(doc.Find(key, "フォルダ2")->text, "c;/c");
    MirrorSettings again;
    store.LoadMirrorSettings(again);
    // The reload reads only entries 0 and 1, so the leftover third entry is never seen.
    EXPECT_EQ(test::SourcesText(again), "a;/a|c;/c|");
}

TEST_F(SettingsStoreTest, TwinPairWithoutYoungerSideLeavesTheListsOutOfStep) {
    // Pairs use number 100+N for the elder side and 200+N for the younger; each text is
    // name;path;volume.
    Store("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Sync]\n"
          "\"リスト数\"=dword:00000003\n"
          "\"データ100\"=\"p;/e0;\"\n\"データ200\"=\"p;/y0;\"\n"
          "\"データ101\"=\"q;/e1;VOL\"\n"
          "\"データ202\"=\"r;/y2;\"\n"); // no elder side: the pair is skipped
    TwinSettings t;
    // Pair 0 is whole, pair 1 has only an elder side, and pair 2 has only a younger side.
    store.LoadTwinSettings(t);
    EXPECT_EQ(test::ElderText(t), "p;/e0;|q;/e1;VOL|");
    // Pair 1 gets a blank younger entry ";;", which keeps both lists the same length.
    EXPECT_EQ(test::YoungerText(t), "p;/y0;|;;|"); // the second pair's names disagree: a run stops
}

TEST_F(SettingsStoreTest, ClearingPairsRemovesOnlyNumbersBelowTheCountHeld) {
    Store("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Sync]\n"
          "\"データ100\"=\"p;/e;\"\n\"データ200\"=\"p;/y;\"\n"
          "\"データ101\"=\"q;/e;\"\n\"データ201\"=\"q;/y;\"\n");
    TwinSettings t;
    // The count held is 1, so only number 0 of each side is cleared; the file needs no count value
    // for this.
    t.pairs.resize(1);
    ASSERT_EQ(store.ClearTwinPairValues(t), 0);
    const SettingsDocument doc = store.Read();
    const std::string key = SettingsSectionKey(kSectionSync);
    EXPECT_EQ(doc.Find(key, "データ100"), nullptr);
    EXPECT_EQ(doc.Find(key, "データ200"), nullptr);
    EXPECT_NE(doc.Find(key, "データ101"), nullptr);
    EXPECT_NE(doc.Find(key, "データ201"), nullptr);
}

// Every stored value set away from its default, texts with characters the file must escape.
void FillNonDefault(AppState& s) {
    // Aggregate initialization sets General's leading fields in declaration order; the guard
    // percent is then set to 0 on its own.
    s.general = {true, false, true, 4, 0, ""};
    s.general.deletionGuardPercent = 0;
    s.forgets.enabled = 1;
    s.forgets.capacityPercent = 55;
    s.forgets.retentionPeriod = 7;
    s.forgets.intervalChoice = 0;
    s.forgets.periodInDays = 0;
    s.forgets.retentionOn = 1;
    s.forgets.keepVisible = 1;
    s.forgets.desktopLink = 1;
    s.forgets.deleteDirect = 1;
    s.forgets.favouritesLink = 0;
    // A quote, a backslash and invalid UTF-8 in a path, and a newline in a name, must survive
    // escaping.
    s.forgets.folder = "/data/\"quoted\" \\ and \xff\xfe bytes";
    s.forgets.name = "名前\nwith a line break";
    s.forgets.volumeName = "UUID=1234-ABCD";
    s.mirror.enabled = 1;
    s.mirror.intervalHours = 24;
    s.mirror.shadowOn = 1;
    s.mirror.keepCount = 30;
    s.mirror.folder = "/mnt/backup/Orvanta";
    s.mirror.copyName = "copy";
    s.mirror.shadowName = "shadow";
    s.mirror.shadowPrefix = "s";
    s.mirror.name4 = "four";
    s.mirror.volumeName = "BACKUP";
    s.mirror.sources = {
        {"Docs", "/home/ann/Documents"}, {"", "/no/name"}, {"Music", "/home/ann/Music"}};
    s.twin.enabled = 1;
    s.twin.intervalHours = 0;
    s.twin.historyOn = 1;
    s.twin.keepCount = 2;
    s.twin.folder = "/hist";
    s.twin.volumeName = "H";
    s.twin.historyPrefix = "h";
    // Each pair holds a name, the elder path and volume, a name, and the younger path and volume;
    // each pair has a volume on one side only.
    s.twin.pairs = {{"p", {"/a/e", "VOL"}, "p", {"/a/y", ""}},
                    {"q", {"/b/e", ""}, "q", {"/b/y", "VOL2"}}};
}

TEST_F(SettingsStoreTest, SaveThenLoadGivesBackEveryValueAndASecondSaveTheSameBytes) {
    AppState saved(fake, events);
    FillNonDefault(saved);
    ASSERT_EQ(store.SaveForgetsSettings(saved.forgets), 0);
    ASSERT_EQ(store.SaveMirrorSettings(saved.mirror), 0);
    ASSERT_EQ(store.SaveTwinSettings(saved.twin), 0);
    ASSERT_EQ(store.SaveGeneralSettings(saved.general), 0);
    // Kept to compare with a second save made from the reloaded values.
    const std::string first = Stored();

    AppState loaded(fake, events);
    EXPECT_EQ(store.LoadGeneralSettings(loaded.general), 100u);
    store.LoadForgetsSettings(loaded.forgets);
    store.LoadMirrorSettings(loaded.mirror);
    store.LoadTwinSettings(loaded.twin);

    // Each lambda gathers one group's stored fields into a tuple, so one comparison covers them
    // all.
    auto general = [](const GeneralSettings& g) {
        return std::tuple(g.startupLink, g.animation, g.volumeCheck, g.doubleClick, g.registry);
    };
    auto forgets = [](const ForgetsSettings& f) {
        return std::tuple(f.enabled, f.capacityPercent, f.retentionPeriod, f.intervalChoice,
                          f.periodInDays, f.retentionOn, f.keepVisible, f.desktopLink,
                          f.deleteDirect, f.favouritesLink, f.folder, f.name, f.volumeName);
    };
    auto mirror = [](const MirrorSettings& m) {
        return std::tuple(m.enabled, m.intervalHours, m.shadowOn, m.keepCount, m.folder, m.copyName,
                          m.shadowName, m.shadowPrefix, m.name4, m.volumeName, m.sources);
    };
    auto twin = [](const TwinSettings& t) {
        return std::tuple(t.enabled, t.intervalHours, t.historyOn, t.keepCount, t.folder,
                          t.volumeName, t.historyPrefix, t.pairs);
    };
    EXPECT_EQ(general(loaded.general), general(saved.general));
    EXPECT_EQ(forgets(loaded.forgets), forgets(saved.forgets));
    // The source with an empty display name keeps its place.
    EXPECT_EQ(mirror(loaded.mirror), mirror(saved.mirror));
    EXPECT_EQ(twin(loaded.twin), twin(saved.twin));

    ASSERT_EQ(store.SaveForgetsSettings(loaded.forgets), 0);
    ASSERT_EQ(store.SaveMirrorSettings(loaded.mirror), 0);
    ASSERT_EQ(store.SaveTwinSettings(loaded.twin), 0);
    ASSERT_EQ(store.SaveGeneralSettings(loaded.general), 0);
    // Identical bytes show that loading loses nothing and that saving writes in a fixed order.
    EXPECT_EQ(Stored(), first);
}

TEST_F(SettingsStoreTest, SaveWritesItsSectionInOrderAndKeepsEverythingElse) {
    // The file holds a comment line, an unknown value "extra", and a value written out of schema
    // order before the save.
    Store("; a note of the user's\n"
          "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets]\n"
          "\"使用\"=dword:00000001\n"
          "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n"
          "\"extra\"=\"kept\"\n"
          "\"アニメーション\"=dword:00000000\n"
          "\"Execute File\"=\"/usr/bin/orvanta\"\n");
    GeneralSettings g;
    g.startupLink = 1;
    ASSERT_EQ(store.SaveGeneralSettings(g), 0);
    const std::string text = Stored();
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets]\n"
                        "\"使用\"=dword:00000001\n"),
              std::string::npos)
        << text;
    // Values already there keep their places and take the struct's numbers. "Execute File" is left
    // as stored, so this save does not write it. The values the file lacked follow in schema
    // order, ending with the marker 0x64, which is 100.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Setting]\n"
                        "\"extra\"=\"kept\"\n"
                        "\"アニメーション\"=dword:00000001\n"
                        "\"Execute File\"=\"/usr/bin/orvanta\"\n"
                        "\"スタートアップ\"=dword:00000001\n"
                        "\"ボリューム\"=dword:00000000\n"
                        "\"ダブルクリック\"=dword:00000000\n"
                        "\"削除確認\"=dword:00000032\n"
                        "\"言語\"=dword:00000000\n"
                        "\"Registry\"=dword:00000064\n"),
              std::string::npos)
        << text;
}

// A file cut at a line's end cannot be told from a shorter one and reads as it is; cut within
// a line it is damaged: nothing of it is loaded, and the next save sets it aside unchanged.
TEST_F(SettingsStoreTest, AFileCutAtAnyByteIsReadToALineEndOrKeptAsideWhole) {
    AppState full(fake, events);
    FillNonDefault(full);
    ASSERT_EQ(store.SaveForgetsSettings(full.forgets), 0);
    ASSERT_EQ(store.SaveMirrorSettings(full.mirror), 0);
    ASSERT_EQ(store.SaveTwinSettings(full.twin), 0);
    ASSERT_EQ(store.SaveGeneralSettings(full.general), 0);
    const std::string whole = Stored();
    const SettingsDocument wholeDoc = SettingsDocument::Parse(whole);
    // The end of the header line: cuts up to here leave at most part of the header.
    const std::size_t headerEnd = whole.find('\n');

    // Tries every prefix length, from the empty file to the whole file.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string part = whole.substr(0, cut);
        Store(part);
        AppState loaded(fake, events);
        store.LoadGeneralSettings(loaded.general);
        store.LoadForgetsSettings(loaded.forgets);
        store.LoadMirrorSettings(loaded.mirror);
        store.LoadTwinSettings(loaded.twin);

        // A cut counts as clean at the start of a line, just before a line's newline, or inside
        // the header line. A cut right before a '\n' leaves a complete line without its end, and
        // the test expects that line to be taken.
        const bool atLineEnd = cut == 0 || whole[cut - 1] == '\n' ||
                               (cut < whole.size() && whole[cut] == '\n') || cut <= headerEnd;
        if (atLineEnd) {
            // Not damaged; the odd bytes of the Forgets folder make a value its row refuses.
            const auto& problem = store.readProblem();
            ASSERT_TRUE(!problem || problem->WrongValues()) << problem->Describe();
            // Every value whose line is in the part is taken, unchanged.
            std::size_t valueLines = 0;
            // Counts the lines of the part that start with a quote, which are the value lines,
            // including a last line with no newline.
            for (std::size_t pos = 0; pos < part.size();) {
                if (part[pos] == '"')
                    ++valueLines;
                const std::size_t end = part.find('\n', pos);
                if (end == std::string::npos)
                    break;
                pos = end + 1;
            }
            std::size_t taken = 0;
            const SettingsDocument read = store.Read();
            for (const SettingsKey& key : read.keys()) {
                for (const SettingValue& value : key.values) {
                    ++taken;
                    // Each value read must exist in the whole file's document with the same
                    // content.
                    const SettingValue* original = wholeDoc.Find(key.path, value.name);
                    ASSERT_NE(original, nullptr);
                    EXPECT_EQ(*original, value);
                }
            }
            ASSERT_EQ(taken, valueLines);
            continue;
        }
        ASSERT_TRUE(store.readProblem().has_value());
        EXPECT_EQ(store.readProblem()->line,
                  static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n')) + 1);
        EXPECT_NE(store.readProblem()->what.find("cut short"), std::string::npos);
        // Nothing of the damaged file is loaded, so every group keeps its defaults, marker 0
        // included.
        EXPECT_EQ(loaded.general.registry, 0u);
        EXPECT_EQ(loaded.forgets.enabled, 0u);
        EXPECT_TRUE(loaded.mirror.sources.empty());
        EXPECT_TRUE(loaded.twin.pairs.empty());
        // The save that follows keeps the part, byte for byte, under a name of its own.
        ASSERT_EQ(store.SaveForgetsSettings(full.forgets), 0);
        // The save moved the damaged part to its own file, which holds the bytes unchanged.
        ASSERT_TRUE(store.setAside().has_value());
        EXPECT_EQ(fake.ReadContent(*store.setAside()), part);
        // The new file holds only the Forgets section this save wrote.
        EXPECT_EQ(store.Read(), [&] {
            SettingsDocument only;
            for (const SettingValue& v :
                 wholeDoc.FindKey(SettingsSectionKey(kSectionForgets))->values)
                only.Set(SettingsSectionKey(kSectionForgets), v);
            return only;
        }());
        // Removed so the next cut starts with no set-aside file.
        ASSERT_EQ(fake.RemoveFile(*store.setAside()), 0);
    }
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeReadIsNeverReplaced) {
    Store("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets]\n\"使用\"=dword:00000001\n");
    // Every read of the store file fails with EIO until ClearFailures.
    fake.FailOn(FakeOp::ReadWholeFile, kStoreFile, EIO);
    ForgetsSettings f;
    store.LoadForgetsSettings(f);
    EXPECT_EQ(f.enabled, 0u); // unreadable: defaults
    // The save returns the read error instead of writing over a file it could not read.
    EXPECT_EQ(store.SaveForgetsSettings(f), EIO);
    fake.ClearFailures();
    store.LoadForgetsSettings(f);
    // The file was untouched, so its stored value now loads.
    EXPECT_EQ(f.enabled, 1u);
}

TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
    Store("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets]\n\"使用\"=dword:00000001\n");
    const std::string before = Stored();
    fake.FailOn(FakeOp::WriteFileAtomic, kStoreFile, ENOSPC);
    ForgetsSettings f;
    EXPECT_EQ(store.SaveForgetsSettings(f), ENOSPC);
    // The old text is still there, byte for byte.
    EXPECT_EQ(Stored(), before);
}

TEST_F(SettingsStoreTest, ExecutablePathIsWrittenOnlyWhenItChanged) {
    GeneralSettings g;
    ASSERT_EQ(store.RecordExecutablePath(g, "/opt/orvanta/orvanta"), 0);
    EXPECT_EQ(g.executeFile, "/opt/orvanta/orvanta");
    // The write count after the first call, which did write the path.
    const int writes = fake.CallCount(FakeOp::WriteFileAtomic);
    ASSERT_EQ(store.RecordExecutablePath(g, "/opt/orvanta/orvanta"), 0);
    // Recording the same path again writes nothing.
    EXPECT_EQ(fake.CallCount(FakeOp::WriteFileAtomic), writes);
    ASSERT_EQ(store.RecordExecutablePath(g, "/usr/bin/orvanta"), 0);
    EXPECT_EQ(fake.CallCount(FakeOp::WriteFileAtomic), writes + 1);
    EXPECT_EQ(store.Read().Find(SettingsSectionKey(kSectionSetting), "Execute File")->text,
              "/usr/bin/orvanta");
    // Recording the path is no save of the general settings.
    EXPECT_EQ(store.LoadGeneralSettings(g), 0u);
}

} // namespace
} // namespace orv
