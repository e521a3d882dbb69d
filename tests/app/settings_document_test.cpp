/*
 * Checks SettingsDocument, an ordered list of keys that each hold named number and text values. It
 * also checks the document's text form, with a bracketed line per key and one "name"=value line
 * per value. A round trip must keep any byte in names and texts. Parsing drops each incomplete or
 * malformed line instead of failing, and Set, Remove and RemoveKey edit values where they stand.
 */
#include "settings/SettingsDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orv {
namespace {

constexpr std::string_view kKey = "HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Mirror";

TEST(SettingsDocument, KeepsEveryTextAndNumberThroughTheFile) {
    // Quotes, backslashes, a newline, a tab, a control byte, invalid UTF-8 and non-ASCII text must
    // all come back unchanged.
    const std::string awkward =
        std::string("C:\\a \"quoted\" name\nsecond\tline\x01") + "\xff\xfe not UTF-8 " + "日本語";
    SettingsDocument doc;
    doc.Set(kKey, SettingValue::Number("使用", 1));
    doc.Set(kKey, SettingValue::Number("big", 0xFFFFFFFFu));
    doc.Set(kKey, SettingValue::Text("フォルダ", awkward));
    doc.Set(kKey, SettingValue::Text("a \"name\" \\ too", ""));

    const std::string text = doc.Serialize();
    // Numbers are written as dword: with eight lowercase hex digits, so 0xFFFFFFFF gives ffffffff.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Mirror]\n"
                        "\"使用\"=dword:00000001\n"
                        "\"big\"=dword:ffffffff\n"),
              std::string::npos)
        << text;
    // One value, one line: nothing written breaks a line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;
    // Parsing the serialized text yields a document equal to the one built by hand.
    EXPECT_EQ(SettingsDocument::Parse(text), doc);
}

TEST(SettingsDocument, TakesOnlyCompleteWellFormedLines) {
    // Lines may end in CRLF or LF. Kept: "good", "short" (fewer than eight hex digits are
    // accepted, 0x1f = 31) and the last "same". Dropped: a value before any key, nine digits, a
    // non-hex digit, an unclosed text, trailing junk, an unknown escape and the final line with no
    // end. The damaged key line takes "lost" with it, up to the next good key line.
    const std::string text = "Windows Registry Editor Version 5.00\r\n"
                             "\"orphan\"=dword:00000001\n" // before any key
                             "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets]\r\n"
                             "\"good\"=dword:0000000a\r\n"
                             "\"short\"=dword:1f\n"
                             "\"toolong\"=dword:000000001\n"
                             "\"nothex\"=dword:0000000g\n"
                             "\"open\"=\"no end\n"
                             "\"trail\"=\"x\" junk\n"
                             "\"badescape\"=\"a\\qb\"\n"
                             "\"same\"=dword:00000001\n"
                             "\"same\"=dword:00000002\n"
                             "[HKEY_CURRENT_USER\\Software\\Pel\n" // damaged key line
                             "\"lost\"=dword:00000005\n"
                             "[HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Sync]\n"
                             "\"text\"=\"ok\"\n"
                             "\"cut\"=dword:000";
    const SettingsDocument doc = SettingsDocument::Parse(text);
    const std::string forgets = "HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Forgets";
    const std::string sync = "HKEY_CURRENT_USER\\Software\\Pelmoro\\Orvanta\\Sync";
    // Only the two well-formed keys exist; the damaged key line made none.
    ASSERT_EQ(doc.keys().size(), 2u);
    EXPECT_EQ(doc.FindKey(forgets)->values,
              (std::vector<SettingValue>{SettingValue::Number("good", 10),
                                         SettingValue::Number("short", 0x1f),
                                         SettingValue::Number("same", 2)}));
    EXPECT_EQ(doc.FindKey(sync)->values,
              (std::vector<SettingValue>{SettingValue::Text("text", "ok")}));
}

TEST(SettingsDocument, RemovesValuesAndKeys) {
    SettingsDocument doc;
    doc.Set(kKey, SettingValue::Number("a", 1));
    doc.Set(kKey, SettingValue::Number("b", 2));
    doc.Set(kKey, SettingValue::Number("a", 3)); // replaced where it stands
    EXPECT_EQ(doc.FindKey(kKey)->values.front(), SettingValue::Number("a", 3));
    // Remove reports whether the value was there: true the first time, false once it is gone.
    EXPECT_TRUE(doc.Remove(kKey, "a"));
    EXPECT_FALSE(doc.Remove(kKey, "a"));
    EXPECT_EQ(doc.Find(kKey, "a"), nullptr);
    // Removing the key also drops value "b".
    EXPECT_TRUE(doc.RemoveKey(kKey));
    EXPECT_TRUE(doc.keys().empty());
}

} // namespace
} // namespace orv
