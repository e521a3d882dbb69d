// The line codec every record of ours goes through, and the file helper over it: any bytes a
// field holds come back exactly, and what cannot be read is never taken for an empty record.

#include "platform/fake/FakePlatform.h"
#include "records/RecordCodec.h"
#include "records/RecordFile.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using namespace std::string_literals;

// One hostile case; name labels it in test names and failure output, since value may hold bytes
// that print badly.
struct HostileValue {
    const char* name;
    std::string value;
};

void PrintTo(const HostileValue& c, std::ostream* os) {
    *os << c.name;
}

// Each value goes through both parameterized tests: the separators, the escape mark wherever a
// decoder could misread it, bytes that are not valid text, and a value equal to the header word,
// which must stay a field. The nul row needs the s suffix, or the string would end at its first
// NUL.
const HostileValue kHostile[] = {
    {"empty", ""},
    {"tab", "a\tb"},
    {"line feed", "a\nb"},
    {"carriage return", "a\r\nb"},
    {"escape mark", "100%"},
    {"escape mark before hex", "%41%2"},
    {"lone escape mark at end", "a%"},
    {"invalid utf8 byte", "caf\xE9"},
    {"lone continuation byte", "\x80tail"},
    {"truncated sequence", "\xE3\x81"},
    {"overlong slash", "\xC0\xAF"},
    {"surrogate half", "\xED\xA0\x80"},
    {"beyond unicode", "\xF4\x90\x80\x80"},
    {"nul and controls", "a\0b\x01\x7F"s},
    {"valid japanese", "忘却フォルダ/移身"},
    {"header word", "orvanta-record"},
    {"only separators", "\t\t\n\n"},
};

class RecordCodecTest : public ::testing::TestWithParam<HostileValue> {};

TEST_P(RecordCodecTest, AFieldComesBackExactlyAndKeepsItsLineWhole) {
    const std::string& value = GetParam().value;
    const std::string encoded = EncodeField(value);
    EXPECT_EQ(DecodeField(encoded), value);
    // Nothing in the stored text breaks a line or a field, or fails to read as text.
    for (const char c : encoded) {
        // Cast first: where char is signed, bytes from 0x80 up would compare as negative and pass
        // for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL must all be escaped, so a tab or line feed in a value can never
        // split a field or a line.
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << static_cast<int>(byte);
    }
    // Among other fields, empty ones included, in a line of a file of several lines.
    const RecordFields fields{"", value, "plain", value, ""};
    const std::string text = EncodeLine({"first"}) + EncodeLine(fields) + EncodeLine({value});
    const std::vector<std::string_view> lines = SplitLines(text);
    // Exactly three: no value adds a line break, and a line holding one empty field still counts
    // as a line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(DecodeLine(lines[1]), fields);
    EXPECT_EQ(DecodeLine(lines[2]), RecordFields{value});
}

TEST_P(RecordCodecTest, ARecordFileGivesBackWhatWasStored) {
    FakePlatform fake;
    const RecordPlace place{.file = "/data/Orvanta/ann/test.txt"};
    const std::vector<RecordFields> lines{{"key", GetParam().value}, {GetParam().value}};
    ASSERT_EQ(WriteStoredRecord(fake, place, "test", lines), 0);
    auto stored = ReadStoredRecord(fake, place, "test");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->form, StoredRecord::Form::Current);
    EXPECT_EQ(stored->lines, lines);
}

INSTANTIATE_TEST_SUITE_P(Hostile, RecordCodecTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return test::CaseName(info.param.name); });

TEST(RecordCodec, ValidTextIsStoredAsItIs) {
    EXPECT_EQ(EncodeField("/home/ann/忘却フォルダ/a b.txt"), "/home/ann/忘却フォルダ/a b.txt");
    // Tab, the escape mark and a byte that is not valid text each become the mark and two hex
    // digits; the line above shows valid text, spaces included, passing unchanged.
    EXPECT_EQ(EncodeField("a\tb%\xFF"), "a%09b%25%FF");
}

TEST(RecordCodec, AMalformedFieldIsRefusedNotGuessed) {
    // Refused, not read leniently: a lone mark, one hex digit, a non-hex digit, two marks, and raw
    // tab, line feed or carriage return, which encoding never leaves.
    for (const char* text : {"%", "%4", "a%G1", "%%", "a\tb", "a\nb", "a\rb"})
        EXPECT_EQ(DecodeField(text), std::nullopt) << text;
    EXPECT_EQ(DecodeLine("ok\t%zz"), std::nullopt);
    // Both cases of hex digits, as earlier versions and other tools may write them.
    EXPECT_EQ(DecodeField("%e3%81%82"), "\xE3\x81\x82");
}

TEST(RecordCodec, NumbersAreWholeOrNothing) {
    EXPECT_EQ(ParseNumber<std::int64_t>("-12"), -12);
    // Whole or nothing: empty text, trailing letters, a space on either side and a value past the
    // int64 range all fail instead of giving part of a number.
    for (const char* text : {"", "1x", " 1", "1 ", "99999999999999999999"})
        EXPECT_EQ(ParseNumber<std::int64_t>(text), std::nullopt) << text;
    EXPECT_EQ(ParseNumber<std::uint64_t>("-1"), std::nullopt);
}

// A record of a few numbers, each on a line of its own, for the file helper's tests.
using Numbers = std::vector<int>;

// Current form: each line must be one field holding an int; any other line refuses the whole
// record, which the file tests below see as damage.
std::optional<Numbers> ParseNumbers(const std::vector<RecordFields>& lines) {
    Numbers numbers;
    for (const RecordFields& fields : lines) {
        const auto n = fields.size() == 1 ? ParseNumber<int>(fields[0]) : std::nullopt;
        if (!n)
            return std::nullopt;
        numbers.push_back(*n);
    }
    return numbers;
}

// Earlier versions wrote the numbers separated by commas.
std::optional<Numbers> ParseEarlierNumbers(std::string_view text) {
    Numbers numbers;
    // Trace for "1,2": start 0 finds the comma at 1 and takes "1"; start 2 finds none, so the
    // piece runs to size 3 and gives "2"; start becomes 4 and the loop ends. Empty text gives an
    // empty list.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        // Two commas in a row give an empty piece, which ParseNumber refuses; one trailing comma
        // just ends the loop and is accepted.
        const auto n = ParseNumber<int>(text.substr(start, comma - start));
        if (!n)
            return std::nullopt;
        numbers.push_back(*n);
        start = comma + 1;
    }
    return numbers;
}

std::vector<RecordFields> FormatNumbers(const Numbers& numbers) {
    std::vector<RecordFields> lines;
    for (int n : numbers)
        lines.push_back({std::to_string(n)});
    return lines;
}

constexpr RecordFormat<Numbers> kNumbers{"numbers", ParseNumbers, ParseEarlierNumbers,
                                         FormatNumbers};

class RecordFileTest : public ::testing::Test {
protected:
    // Seconds times 10^9 gives nanoseconds, well inside int64; a fixed clock makes anything taken
    // from now the same on every run.
    RecordFileTest() { fake.SetNow(1'765'860'900LL * 1'000'000'000); }
    // Returning true tells UpdateRecord the record changed; the first test's update returns false
    // for a change that changes nothing.
    ErrorCode Add(int n) {
        return UpdateRecord<Numbers>(fake, place, kNumbers, [n](Numbers& numbers) {
            numbers.push_back(n);
            return true;
        });
    }
    FakePlatform fake;
    const Path file = "/data/numbers.txt";
    const Path earlier = "/data/old-numbers.txt";
    const RecordPlace place{.file = file, .earlierFile = earlier};
};

TEST_F(RecordFileTest, AnEarlierFormUnderAnEarlierNameIsReadOnceAndWrittenAnew) {
    fake.AddFile(earlier, "1,2");
    EXPECT_EQ(*LoadRecord(fake, place, kNumbers), (Numbers{1, 2}));
    // Even a change that changes nothing brings it to the current form and name.
    ASSERT_EQ(UpdateRecord<Numbers>(fake, place, kNumbers, [](Numbers&) { return false; }), 0);
    EXPECT_FALSE(fake.ReadContent(earlier).has_value());
    EXPECT_EQ(fake.ReadContent(file), "orvanta-record\tnumbers\t1\n1\n2\n");
    ASSERT_EQ(Add(3), 0);
    EXPECT_EQ(*LoadRecord(fake, place, kNumbers), (Numbers{1, 2, 3}));
}

TEST_F(RecordFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    fake.AddFile(file, "orvanta-record\tnumbers\t1\n7\n");
    fake.FailOn(FakeOp::ReadWholeFile, file, EIO);
    EXPECT_EQ(LoadRecord(fake, place, kNumbers).error(), EIO);
    // The update must read before writing, so it fails with the same error and never replaces the
    // unreadable file by a record of just 8.
    EXPECT_EQ(Add(8), EIO);
    fake.ClearFailures();
    EXPECT_EQ(*LoadRecord(fake, place, kNumbers), Numbers{7});
}

TEST_F(RecordFileTest, ADamagedFileIsKeptAsideAndTheRecordStartsAfresh) {
    // Lines not of the record, lines that do not decode, another record's header.
    for (const std::string damaged :
         {"orvanta-record\tnumbers\t1\n7\nseven\n", "orvanta-record\tnumbers\t1\n7\n%zz\n",
          "orvanta-record\tholds\t1\n7\n", "orvanta-record\tnumbers\n7\n"}) {
        // Clears the previous round's record and set-aside copy so each damaged text is judged
        // alone.
        fake.RemoveTree("/data");
        fake.AddFile(file, damaged);
        EXPECT_EQ(LoadRecord(fake, place, kNumbers).error(), kRecordDamaged) << damaged;
        // Damage does not block the next change: it starts from an empty record, so only 8
        // remains.
        ASSERT_EQ(Add(8), 0) << damaged;
        EXPECT_EQ(*LoadRecord(fake, place, kNumbers), Numbers{8});
        EXPECT_EQ(fake.ReadContent("/data/numbers.txt.damaged-20251216T045500"), damaged);
    }
}

TEST_F(RecordFileTest, AnotherKindOrALaterFormIsNotTakenForThisRecord) {
    fake.AddFile(file, "orvanta-record\tholds\t1\n7\n");
    EXPECT_EQ(LoadRecord(fake, place, kNumbers).error(), kRecordDamaged);
    fake.AddFile(file, "orvanta-record\tnumbers\t2\n7\tseven\n");
    // Form 2 is a later version's, reported with its own code rather than as damage.
    EXPECT_EQ(LoadRecord(fake, place, kNumbers).error(), kRecordOfLaterForm);
    // Unlike damage, a later form is not set aside: the update refuses and the file keeps every
    // byte.
    EXPECT_EQ(Add(8), kRecordOfLaterForm);
    EXPECT_EQ(fake.ReadContent(file), "orvanta-record\tnumbers\t2\n7\tseven\n");
}

TEST_F(RecordFileTest, NoFileIsTheEmptyRecordAndAnEmptyRecordLeavesNoFile) {
    EXPECT_EQ(*LoadRecord(fake, place, kNumbers), Numbers{});
    ASSERT_EQ(Add(1), 0);
    ASSERT_EQ(UpdateRecord<Numbers>(fake, place, kNumbers,
                                    [](Numbers& numbers) {
                                        numbers.clear();
                                        return true;
                                    }),
              0);
    // Clearing the last number removes the file rather than leaving a bare header.
    EXPECT_FALSE(fake.ReadContent(file).has_value());
    EXPECT_EQ(LoadRecord(fake, RecordPlace{}, kNumbers).error(), ENOENT); // folder not known
}

} // namespace
} // namespace orv
