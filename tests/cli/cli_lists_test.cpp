// The command line's own face in-process, on the fake platform: English keys and word values,
// unset keeping dependent values in range, the list commands with their refusals, and what they
// store read back by the settings list and by the store's loading code the dialogs use.

#include "cli/Cli.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <sstream>

namespace orv::cli {
namespace {

// A ProcessControl that never reports a stop or reload request and whose Wait returns at once.
// Commands run in-process here therefore never pause or end early on a signal.
class NoSignals : public ProcessControl {
public:
    bool StopRequested() override { return false; }
    bool TakeReload() override { return false; }
    void Wait(std::chrono::milliseconds) override {}
};

// Keeps one fake platform for a whole test, so what one Cli call writes is what the next call and
// the Stored and StoreText readers see.
class CliFace {
public:
    CliFace() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::RuntimeDir, "/run/user/1000");
        // Only these folders exist on the fake. Other paths, such as those under /media/stick, are
        // absent, and the list tests rely on that for the missing-folder warning and the (missing)
        // marks.
        for (const char* folder : {"/home/ann/Docs", "/home/ann/Music", "/data/Docs", "/srv/mirror",
                                   "/run/user/1000", "/w/a", "/w/b", "/f"})
            fake.AddFolder(folder);
    }

    // Both streams are emptied before each command, so afterwards out and err hold only this
    // call's output.
    int Cli(std::vector<std::string> args) {
        out.str("");
        err.str("");
        CliContext context{fake, out, err, signals};
        return RunCli(args, context);
    }

    std::string Stored(std::string_view section, std::string_view name) {
        const SettingsDocument doc = SettingsStore(fake).Read();
        const SettingValue* v = doc.Find(SettingsSectionKey(section), name);
        if (!v)
            return "<none>";
        return v->kind == SettingKind::Number ? std::to_string(v->number) : v->text;
    }

    std::string StoreText() {
        return fake.ReadContent("/home/ann/.config/Pelmoro/Orvanta.reg").value_or("<none>");
    }

    FakePlatform fake;
    NoSignals signals;
    std::ostringstream out;
    std::ostringstream err;
};

// For each schema row, the key info must exist and start with its section keyword and a dot. The
// key made from a reference must then find the same row and index: numbered rows are tried at
// index 7, unnumbered ones at -1.
TEST(SettingKeys, EverySchemaRowHasOneKeyAndEachKeyFindsItsRow) {
    for (const SettingSpec& spec : SettingSpecs()) {
        const SettingKeyInfo* info = KeyInfoOf(spec);
        ASSERT_NE(info, nullptr) << spec.section << " " << spec.name;
        EXPECT_TRUE(info->key.starts_with(std::string(SectionKeyword(spec.section)) + "."))
            << info->key;
        const SettingRef ref{&spec, spec.numbering == SettingNumbering::None ? -1 : 7};
        auto found = FindSettingByKey(SettingKeyOf(ref));
        ASSERT_TRUE(found) << SettingKeyOf(ref);
        EXPECT_EQ(found->spec, &spec) << SettingKeyOf(ref);
        EXPECT_EQ(found->index, ref.index);
    }
}

// One settings set case. stored is the value expected in the store when status is 0, or a piece of
// the error text when the command is refused.
struct ValueCase {
    const char* what;
    std::vector<std::string> args; // after "settings set"
    int status;
    const char* section; // where the value is stored
    const char* name;
    const char* stored; // what is stored, or the message for a refusal
};

// Lets gtest name a failing parameter by its description rather than by the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.what;
}

class SettingsByKey : public testing::TestWithParam<ValueCase> {};

// Each case starts from an empty store. A refused set must leave no store file at all, and its
// message must contain the case's stored text.
TEST_P(SettingsByKey, TakeEnglishKeysAndWords) {
    const ValueCase& c = GetParam();
    CliFace f;
    std::vector<std::string> args{"settings", "set"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(f.Cli(args), c.status) << f.err.str();
    if (c.status == 0) {
        EXPECT_EQ(f.Stored(c.section, c.name), c.stored);
    } else {
        EXPECT_NE(f.err.str().find(c.stored), std::string::npos) << f.err.str();
        EXPECT_EQ(f.StoreText(), "<none>");
    }
}

// Word values are stored as codes: 10min as 2, months as 0, run-mirror as 2 and en as 2. on and
// YES become 1, a trailing slash is dropped from /h/, and refused numbers are quoted back, as
// "-3".
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsByKey,
    testing::Values(
        ValueCase{"key and on", {"mirror.shadows", "on"}, 0, "Mirror", "影身設定", "1"},
        ValueCase{"key and yes", {"twins.history", "YES"}, 0, "Sync", "弟設定", "1"},
        ValueCase{"key and 0", {"forgets.bookmark", "0"}, 0, "Forgets", "お気に入り", "0"},
        ValueCase{
            "section and key name", {"Mirror", "shadows", "off"}, 0, "Mirror", "影身設定", "0"},
        ValueCase{
            "English section and stored name", {"twins", "使用", "on"}, 0, "Sync", "使用", "1"},
        ValueCase{
            "interval word", {"forgets.check-interval", "10min"}, 0, "Forgets", "処理間隔", "2"},
        ValueCase{"unit word", {"forgets.expire-unit", "months"}, 0, "Forgets", "日月設定", "0"},
        ValueCase{"double click word",
                  {"general.double-click", "run-mirror"},
                  0,
                  "Setting",
                  "ダブルクリック",
                  "2"},
        ValueCase{"guard off", {"general.deletion-question", "off"}, 0, "Setting", "削除確認", "0"},
        ValueCase{"language word", {"general.language", "en"}, 0, "Setting", "言語", "2"},
        ValueCase{"language out of range", {"general.language", "3"}, 2, "", "", "auto"},
        ValueCase{"history folder", {"twins.history-folder", "/h/"}, 0, "Sync", "フォルダ", "/h"},
        ValueCase{"numbered key",
                  {"mirror.source.2", "D;/home/ann/Docs"},
                  0,
                  "Mirror",
                  "フォルダ2",
                  "D;/home/ann/Docs"},
        ValueCase{"negative number by key", {"forgets.expire-after", "-3"}, 2, "", "", "\"-3\""},
        ValueCase{"negative number by name", {"Mirror", "保持回数", "-1"}, 2, "", "", "\"-1\""},
        ValueCase{"unknown word",
                  {"mirror.shadows", "maybe"},
                  2,
                  "",
                  "",
                  "mirror.shadows (影身設定) takes on or off"},
        ValueCase{"interval out of words",
                  {"forgets.check-interval", "5"},
                  2,
                  "",
                  "",
                  "10s (10 seconds, 0), 1min (1 minute, 1), 10min (10 minutes, 2) or 1h"},
        ValueCase{"unit out of words",
                  {"forgets.expire-unit", "2"},
                  2,
                  "",
                  "",
                  "days (the retention period counts days, 1) or months"},
        ValueCase{
            "unknown key", {"mirror.shadow", "on"}, 2, "", "", "no setting \"mirror.shadow\""},
        ValueCase{"unknown section", {"Mirrors", "影身設定", "1"}, 2, "", "", "no section"}),
    [](const testing::TestParamInfo<ValueCase>& info) { return test::CaseName(info.param.what); });

// Both halves check that unset never leaves the period outside the range of the unit in force.
// They also check that a converted value is reported on err even though the command succeeds.
TEST(SettingsUnset, RestoresTheDefaultAndBringsTheDependentValueIntoRange) {
    CliFace f;
    ASSERT_EQ(f.Cli({"settings", "set", "forgets.expire-unit", "months"}), 0);
    ASSERT_EQ(f.Cli({"settings", "set", "forgets.expire-after", "1"}), 0);
    // Back to days: one month becomes 30 days, not one day.
    ASSERT_EQ(f.Cli({"settings", "unset", "forgets.expire-unit"}), 0) << f.err.str();
    EXPECT_EQ(f.Stored("Forgets", "日月設定"), "<none>");
    EXPECT_EQ(f.Stored("Forgets", "保持期間"), "30");
    EXPECT_NE(f.err.str().find("is now 30 days"), std::string::npos) << f.err.str();

    // The default period (14) does not fit months: it is brought to the highest month count.
    ASSERT_EQ(f.Cli({"settings", "set", "forgets.expire-unit", "months"}), 0);
    ASSERT_EQ(f.Cli({"settings", "unset", "Forgets", "保持期間"}), 0);
    EXPECT_EQ(f.Stored("Forgets", "保持期間"), "12");
}

// describe on one key prints the stored name, each word with its meaning and code, the default,
// and whether the current value is the default. Without a key it covers all settings, with
// numbered ones written using N.
TEST(SettingsDescribe, GivesUnitRangeDefaultAndTheCodesInWords) {
    CliFace f;
    ASSERT_EQ(f.Cli({"settings", "describe", "forgets.check-interval"}), 0);
    const std::string text = f.out.str();
    for (const char* part : {"stored as 処理間隔", "10s (10 seconds, 0)", "1h (1 hour, 3)",
                             "default: 1h", "now: the default"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    ASSERT_EQ(f.Cli({"settings", "describe", "mirror.shadow-count"}), 0);
    EXPECT_NE(f.out.str().find("range: 1 to 30"), std::string::npos) << f.out.str();
    ASSERT_EQ(f.Cli({"settings", "describe"}), 0);
    EXPECT_NE(f.out.str().find("twins.elder.N"), std::string::npos);
}

// Turning a feature on records the marker Registry as 100 and writes the general values at the
// same time; turning it off writes no marker.
TEST(SetUp, TurningAFeatureOnRecordsTheFirstRunMarker) {
    CliFace f;
    ASSERT_EQ(f.Cli({"settings", "set", "mirror.enabled", "off"}), 0);
    EXPECT_EQ(f.Stored("Setting", "Registry"), "<none>");
    ASSERT_EQ(f.Cli({"settings", "set", "mirror.enabled", "on"}), 0);
    EXPECT_EQ(f.Stored("Setting", "Registry"), "100");
    EXPECT_EQ(f.Stored("Setting", "アニメーション"), "1"); // the general values with it
}

// One refused list command, with a piece of the error text it must produce.
struct ListCase {
    const char* what;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.what;
}

class ListRefusals : public testing::TestWithParam<ListCase> {};

// A fixture with the Mirror and Forgets folders on, one source and one pair registered.
void Prepare(CliFace& f) {
    // The Mirror and Forgets folders are set before the adds so the refusals about lying in them
    // have folders to check against. The Docs source and the Work pair give the duplicate cases
    // something to clash with.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"settings", "set", "mirror.folder", "/srv/mirror"},
                                               {"settings", "set", "mirror.enabled", "on"},
                                               {"settings", "set", "forgets.folder", "/f"},
                                               {"settings", "set", "forgets.enabled", "on"},
                                               {"mirror", "add", "/home/ann/Docs"},
                                               {"twins", "add", "Work", "/w/a", "/w/b"}})
        ASSERT_EQ(f.Cli(args), 0) << args[0] << " " << args[1] << ": " << f.err.str();
}

// The store text is captured after Prepare and compared afterwards, so any partial write by a
// refused command fails the test.
TEST_P(ListRefusals, StatusTwoAMessageNamingTheConflictAndNothingStored) {
    const ListCase& c = GetParam();
    CliFace f;
    Prepare(f);
    const std::string before = f.StoreText();
    EXPECT_EQ(f.Cli(c.args), 2);
    EXPECT_NE(f.err.str().find(c.message), std::string::npos) << f.err.str();
    EXPECT_EQ(f.StoreText(), before);
}

// A trailing slash makes no new folder: /p and /p/ are one folder, and /home/ann/Docs/ counts as
// the registered Docs. /data/Docs is refused because its last component, Docs, is a copy folder
// name already taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRefusals,
    testing::Values(
        ListCase{"semicolon", {"mirror", "add", "/home/a;b"}, "\"/home/a;b\" holds \";\""},
        ListCase{"vertical bar", {"twins", "add", "P", "/x|y", "/z"}, "\"/x|y\" holds"},
        ListCase{"line break", {"mirror", "add", "/home/a\nb"}, "line break"},
        ListCase{"relative", {"mirror", "add", "Docs"}, "not an absolute path"},
        ListCase{"equal pair folders", {"twins", "add", "P", "/p", "/p/"}, "are one folder"},
        ListCase{"nested pair folders",
                 {"twins", "add", "P", "/p", "/p/q"},
                 "lies inside the other folder of the pair"},
        ListCase{"pair in the Mirror folder",
                 {"twins", "add", "P", "/srv/mirror/x", "/q"},
                 "lies in the Mirror folder \"/srv/mirror\""},
        ListCase{"pair in the Forgets folder",
                 {"twins", "add", "P", "/q", "/f/x"},
                 "lies in the Forgets folder \"/f\""},
        ListCase{"source holding the Mirror folder",
                 {"mirror", "add", "/srv"},
                 "holds the Mirror folder"},
        ListCase{"source in the Mirror folder",
                 {"mirror", "add", "/srv/mirror/a"},
                 "is the Mirror folder \"/srv/mirror\" or lies in it"},
        ListCase{"copy folder name taken",
                 {"mirror", "add", "/data/Docs"},
                 "the copy folder name \"Docs\" is taken"},
        ListCase{"duplicate source", {"mirror", "add", "/home/ann/Docs/"}, "is registered already"},
        ListCase{"duplicate pair name",
                 {"twins", "add", "Work", "/p", "/q"},
                 "the name \"Work\" is taken"},
        ListCase{"duplicate pair",
                 {"twins", "add", "Other", "/w/a", "/w/b"},
                 "a pair with these two folders is registered already"},
        ListCase{"unknown source", {"mirror", "remove", "Nothing"}, "no source is named"},
        ListCase{"unknown pair", {"twins", "remove", "Nothing"}, "no pair is named"}),
    [](const testing::TestParamInfo<ListCase>& info) { return test::CaseName(info.param.what); });

// Prepare registers one source and the loop adds 99 more, n1 to n99, filling the list to 100; the
// next add is refused with status 2.
TEST(ListCommands, TheHundredthSourceIsTheLast) {
    CliFace f;
    Prepare(f);
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(f.Cli({"mirror", "add", "/s/n" + std::to_string(i)}), 0) << i << f.err.str();
    EXPECT_EQ(f.Cli({"mirror", "add", "/s/last"}), 2);
    EXPECT_NE(f.err.str().find("holds 100 entries already"), std::string::npos) << f.err.str();
}

TEST(ListCommands, WhatTheyStoreReadsBackThroughTheListAndTheStoresLoading) {
    CliFace f;
    Prepare(f);
    // A drive not plugged in: stored with a warning.
    ASSERT_EQ(f.Cli({"mirror", "add", "/media/stick/Photos", "--name", "Stick"}), 0);
    // A missing source folder is only a warning: the add still succeeds with status 0.
    EXPECT_NE(f.err.str().find("warning: the source folder \"/media/stick/Photos\" does not exist"),
              std::string::npos)
        << f.err.str();
    ASSERT_EQ(f.Cli({"twins", "add", "Music", "/home/ann/Music", "/media/stick/Music"}), 0);

    // The newest entry first, as the dialogs store a row added at the end of their list.
    MirrorSettings mirror;
    TwinSettings twin;
    SettingsStore store(f.fake);
    store.LoadMirrorSettings(mirror);
    store.LoadTwinSettings(twin);
    // Loaded newest first: Stick, added last, is at index 0 and Docs from Prepare is at 1.
    ASSERT_EQ(mirror.sources.size(), 2u);
    EXPECT_EQ(mirror.sources[0], (MirrorSource{"Stick", "/media/stick/Photos"}));
    EXPECT_EQ(mirror.sources[1], (MirrorSource{"Docs", "/home/ann/Docs"}));
    ASSERT_EQ(twin.pairs.size(), 2u);
    EXPECT_EQ(twin.pairs[0].name, "Music");
    EXPECT_EQ(twin.pairs[0].youngerName, "Music");
    EXPECT_EQ(twin.pairs[0].elder.folderText, "/home/ann/Music");
    EXPECT_EQ(twin.pairs[0].younger.folderText, "/media/stick/Music");
    EXPECT_EQ(twin.pairs[1].name, "Work");

    ASSERT_EQ(f.Cli({"settings", "list", "mirror"}), 0);
    // settings list prints the numbered key, the stored text and, in parentheses, the stored name,
    // with index 0 holding the newest source.
    EXPECT_NE(f.out.str().find("mirror.source.0 = Stick;/media/stick/Photos  (フォルダ0)\n"
                               "mirror.source.1 = Docs;/home/ann/Docs  (フォルダ1)\n"),
              std::string::npos)
        << f.out.str();
    EXPECT_NE(f.out.str().find("mirror.source-count = 2 sources"), std::string::npos);
    ASSERT_EQ(f.Cli({"mirror", "list"}), 0);
    // mirror list shows each name and folder and marks folders that do not exist on the fake.
    EXPECT_EQ(f.out.str(), "Stick: /media/stick/Photos  (missing)\nDocs: /home/ann/Docs\n");
    ASSERT_EQ(f.Cli({"twins", "list"}), 0);
    EXPECT_EQ(f.out.str(), "Music: /home/ann/Music <-> /media/stick/Music  (missing)\n"
                           "Work: /w/a <-> /w/b\n");

    // Removing by name and by folder closes the numbering up.
    ASSERT_EQ(f.Cli({"mirror", "remove", "/media/stick/Photos/"}), 0) << f.err.str();
    ASSERT_EQ(f.Cli({"twins", "remove", "Work"}), 0) << f.err.str();
    // Docs moves from フォルダ1 to フォルダ0 and the count drops to 1. The Music pair's row stays at
    // データ100, with nothing left at データ101 or データ201.
    EXPECT_EQ(f.Stored("Mirror", "フォルダ0"), "Docs;/home/ann/Docs");
    EXPECT_EQ(f.Stored("Mirror", "フォルダ1"), "<none>");
    EXPECT_EQ(f.Stored("Mirror", "リスト数"), "1");
    EXPECT_EQ(f.Stored("Sync", "データ100"), "Music;/home/ann/Music;");
    EXPECT_EQ(f.Stored("Sync", "データ101"), "<none>");
    EXPECT_EQ(f.Stored("Sync", "データ201"), "<none>");
}

// An add while Mirror is off stores the source without the marker and names on err the command
// that turns Mirror on.
TEST(ListCommands, AnAddWhileTheFeatureIsOnSetsItUp) {
    CliFace f;
    ASSERT_EQ(f.Cli({"mirror", "add", "/home/ann/Docs"}), 0);
    EXPECT_EQ(f.Stored("Setting", "Registry"), "<none>"); // Mirror is off
    EXPECT_NE(f.err.str().find("mirror.enabled on"), std::string::npos) << f.err.str();
    // Removing the store file makes the following settings start from nothing.
    f.fake.RemoveTree("/home/ann/.config/Pelmoro/Orvanta.reg");
    // Mirror on but not set up (as a hand-edited file may leave it): the add sets it up.
    ASSERT_EQ(f.Cli({"settings", "set", "Mirror", "使用", "1"}), 0);
    ASSERT_EQ(f.Cli({"settings", "set", "general.set-up", "0"}), 0);
    ASSERT_EQ(f.Cli({"mirror", "add", "/home/ann/Music"}), 0);
    EXPECT_EQ(f.Stored("Setting", "Registry"), "100");
}

// A small strict JSON reader for the test: every scalar under its dotted path ("mirror.sources.0.
// path"), strings unescaped, others as written. Nothing when the text is not one JSON value.
class FlatJson {
public:
    // The root value is read under the empty path. The comma expression then skips trailing
    // whitespace before comparing the position with the length, so any text after the value makes
    // the read fail.
    static std::optional<std::map<std::string, std::string>> Read(std::string_view text) {
        FlatJson reader(text);
        if (!reader.Value("") || (reader.Skip(), reader.at_ != text.size()))
            return std::nullopt;
        return reader.values_;
    }

private:
    explicit FlatJson(std::string_view text) : text_(text) {}
    void Skip() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    bool Eat(char c) {
        Skip();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::optional<std::string> String() {
        if (!Eat('"'))
            return std::nullopt;
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c == '\\') {
                if (at_ >= text_.size())
                    return std::nullopt;
                c = text_[at_++];
                if (c == 'u') {
                    if (at_ + 4 > text_.size())
                        return std::nullopt;
                    out += static_cast<char>(
                        std::stoi(std::string(text_.substr(at_, 4)), nullptr, 16));
                    at_ += 4;
                    continue;
                }
                if (c != '"' && c != '\\' && c != '/')
                    return std::nullopt;
            }
            out += c;
        }
        if (!Eat('"'))
            return std::nullopt;
        return out;
    }
    // Records each scalar under its dotted path: object members extend the path with their key,
    // array elements with their index from 0.
    bool Value(const std::string& path) {
        Skip();
        const std::string prefix = path.empty() ? "" : path + ".";
        if (Eat('{')) {
            // An empty object or array returns before anything is recorded, so it leaves no entry,
            // not even a count.
            if (Eat('}'))
                return true;
            do {
                auto key = String();
                if (!key || !Eat(':') || !Value(prefix + *key))
                    return false;
            } while (Eat(','));
            return Eat('}');
        }
        if (Eat('[')) {
            if (Eat(']'))
                return true;
            int n = 0;
            do {
                if (!Value(prefix + std::to_string(n++)))
                    return false;
            } while (Eat(','));
            // The element count goes under path.count, so three elements give count 3 beside the
            // keys 0 to 2.
            values_[prefix + "count"] = std::to_string(n);
            return Eat(']');
        }
        if (at_ < text_.size() && text_[at_] == '"') {
            auto text = String();
            if (!text)
                return false;
            values_[path] = *text;
            return true;
        }
        // Anything else is a bare word of letters, digits, minus signs and dots. Only true, false,
        // null or a run of digits and minus signs is accepted, so 1.5 or 1e3 fails.
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                      text_[at_] == '-' || text_[at_] == '.'))
            ++at_;
        const std::string word(text_.substr(start, at_ - start));
        if (word != "true" && word != "false" && word != "null" &&
            (word.empty() || word.find_first_not_of("-0123456789") != std::string::npos))
            return false;
        values_[path] = word;
        return true;
    }

    // text_ is only a view, so the text given to Read must outlive the reader. at_ is the read
    // position shared by all the parsing methods.
    std::string_view text_;
    std::size_t at_ = 0;
    std::map<std::string, std::string> values_;
};

// A fresh store reports not set up and names the set-up command. After Prepare and an add, the
// output must still parse strictly and list each kind of entry newest first.
TEST(StatusJson, ParsesAndCarriesTheFoldersListsAndSetUp) {
    CliFace f;
    ASSERT_EQ(f.Cli({"status", "--json"}), 0);
    auto fresh = FlatJson::Read(f.out.str());
    ASSERT_TRUE(fresh) << f.out.str();
    EXPECT_EQ((*fresh)["setUp"], "false");
    EXPECT_EQ((*fresh)["setUpCommand"], "orvanta-cli settings set mirror.enabled on");

    Prepare(f);
    // The quotes and backslash in this path test JSON escaping end to end through the reader's
    // unescaping.
    ASSERT_EQ(f.Cli({"mirror", "add", "/media/stick/\"Quoted\" \\ name"}), 0) << f.err.str();
    ASSERT_EQ(f.Cli({"status", "--json"}), 0);
    auto status = FlatJson::Read(f.out.str());
    ASSERT_TRUE(status) << f.out.str();
    auto& v = *status;
    EXPECT_EQ(v["setUp"], "true");
    EXPECT_EQ(v["setUpCommand"], "null");
    EXPECT_EQ(v["runningInstance"], "null");
    EXPECT_EQ(v["mirror.enabled"], "true");
    EXPECT_EQ(v["mirror.folder"], "/srv/mirror");
    EXPECT_EQ(v["mirror.folderExists"], "true");
    EXPECT_EQ(v["mirror.sources.count"], "2");
    EXPECT_EQ(v["mirror.sources.0.path"], "/media/stick/\"Quoted\" \\ name");
    EXPECT_EQ(v["mirror.sources.0.exists"], "false");
    EXPECT_EQ(v["mirror.sources.1.name"], "Docs");
    EXPECT_EQ(v["twins.pairs.0.name"], "Work");
    EXPECT_EQ(v["twins.pairs.0.younger"], "/w/b");
    EXPECT_EQ(v["twins.pairs.0.listsAgree"], "true");
    EXPECT_EQ(v["forgets.checkInterval"], "1 hour");
    // An empty string means no recentReports.count entry exists. The reader records none for an
    // empty array, and the map's operator[] yields an empty value for an absent key.
    EXPECT_EQ(v["recentReports.count"], "");
}

} // namespace
} // namespace orv::cli
