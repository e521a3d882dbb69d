/*
 * Tests the list file kept for a twin pair. WriteListHeader writes a draft next to the list,
 * holding the header line and the roots record. ListWriter::Open takes that draft, Append adds one
 * record per elder and younger pair, Finish completes the draft, and Commit gives it the list's
 * name together with its change-times side file. ListReader reads the list back: it drops the
 * first line, takes the roots from the next, and yields records through Next, while error() and
 * damagedLine() tell whether the whole list was read. The bytes are UTF-16LE with a byte-order
 * mark and CRLF line ends, and each record's tag gives its payload length in UTF-16 code units as
 * four hex digits.
 */
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"
#include "records/RecordFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "twins/ListFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orv {
namespace {

// Nanoseconds per second. The fake keeps times in nanoseconds, while kWrittenAt and kRunAt are
// seconds, hence the products below.
constexpr std::int64_t kSecond = 1000000000;
// UTC offset in seconds for lists written in local time: 15:30 UTC becomes 00:30 on the next day.
constexpr std::int32_t kTokyo = 9 * 3600;
// 2024-03-14 15:30:00 UTC, 2024-03-15 00:30:00 in Tokyo.
constexpr std::int64_t kWrittenAt = 1710430200;
// 2024-12-15 09:30:00 UTC, 18:30 in Tokyo.
constexpr std::int64_t kRunAt = 1734255000;

// UTF-16LE of ASCII text, made without the code under test.
std::string U16(const std::string& ascii) {
    // Each ASCII character followed by a zero byte is its UTF-16LE code unit. Bytes of 0x80 and
    // above would come out wrong, so only ASCII text may go in.
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The UTF-16LE byte-order mark that every list begins with.
const std::string kBom = "\xFF\xFE";

// Calls Next until it returns false and copies each record, so the vector holds every record the
// reader yields, in order.
std::vector<ListRecord> ReadAll(ListReader& reader) {
    std::vector<ListRecord> records;
    ListRecord record;
    while (reader.Next(record))
        records.push_back(record);
    return records;
}

// The relative part of a path 2034 characters long: twenty folders and a file name.
std::string LongRelativePath() {
    // Twenty folders of 99 characters plus a slash make 2000 characters, and the 34-character file
    // name brings the total to 2034. The record payload built from it below is then exactly 4096
    // characters.
    std::string relative;
    for (int i = 0; i < 20; ++i)
        relative += std::string(99, 'd') + "/";
    return relative + std::string(34, 'f');
}

class ListFileTest : public ::testing::Test {
protected:
    // Every test sees /data as the data folder, user1 as the logon name and kRunAt as the current
    // time, which the header's run time comes from.
    void SetUp() override {
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/data");
        fake.SetLogonName("user1");
        fake.SetNow(kRunAt * kSecond);
    }

    // Data folder, a fixed folder, the logon name, then the pair's name inside SyncData(...).
    Path ListPath() const { return "/data/Orvanta/user1/SyncData(Docs).txt"; }

    FakePlatform fake;
};

// Worked tags: the roots payload "/eld;/yng;10100101;0" is 20 characters, tag 0014;
// "/eld/a.txt;/yng/a.txt;20240315003000;5" is 38 characters, tag 0026.
TEST_F(ListFileTest, WrittenFileEqualsTheHandMadeOneAndReadsBack) {
    const std::string longRelative = LongRelativePath();
    fake.AddFile("/eld/a.txt", "hello", kWrittenAt * kSecond);
    fake.AddFolder("/eld/sub");
    fake.AddFile("/eld/" + longRelative, "12345", kWrittenAt * kSecond);
    fake.AddFile("/eld/a;b.txt", "x");
    fake.AddFile("/eld/\xff.txt", "x");
    fake.AddFile("/eld/c.txt", "x");

    // The header and roots go into a draft, but the path returned is the list's own name.
    const Path list = WriteListHeader(fake, "Docs", "/eld", "/yng", kTokyo);
    ASSERT_EQ(list, ListPath());
    auto writer = ListWriter::Open(fake, list, kTokyo);
    ASSERT_TRUE(writer);
    // The stamp is kWrittenAt in Tokyo time, 20240315003000, and the size is the 5 bytes of
    // "hello".
    EXPECT_TRUE(writer->Append("/eld/a.txt", "/yng/a.txt"));
    EXPECT_TRUE(writer->Append("/eld/sub", "/yng/sub"));
    EXPECT_TRUE(writer->Append("/eld/" + longRelative, "/yng/" + longRelative));
    // Kept beside the list, not in it: a ";" or a line end in either path, a name that is not
    // UTF-8. Left out: an entry whose elder side cannot be read.
    EXPECT_TRUE(writer->Append("/eld/a;b.txt", "/yng/a;b.txt"));
    // Accepted and stored beside the list, because the younger path holds a ";".
    EXPECT_TRUE(writer->Append("/eld/c.txt", "/yng/c;d.txt"));
    EXPECT_TRUE(writer->Append("/eld/c.txt", "/yng/c\r\n.txt"));
    EXPECT_TRUE(writer->Append("/eld/\xff.txt", "/yng/\xff.txt"));
    // The elder file does not exist, so it cannot be recorded: Append returns false and the entry
    // is left out.
    EXPECT_FALSE(writer->Append("/eld/vanished.txt", "/yng/vanished.txt"));
    EXPECT_TRUE(writer->Finish());
    EXPECT_TRUE(writer->Commit());

    const std::string longPayload =
        "/eld/" + longRelative + ";/yng/" + longRelative + ";20240315003000;5";
    // 5 + 2034 + 6 + 2034 + 17 = 4096, which gives the tag 1000 expected below.
    ASSERT_EQ(longPayload.size(), 4096u);
    const std::string expected =
        kBom + U16("Orvanta 12/15-18:30\r\n") + U16(":FD0014;/eld;/yng;10100101;0\r\n") +
        U16(":FU0026;/eld/a.txt;/yng/a.txt;20240315003000;5\r\n") +
        U16(":FD001c;/eld/sub;/yng/sub;10100101;0\r\n") + U16(":FU1000;" + longPayload + "\r\n");
    EXPECT_EQ(fake.ReadContent(list), expected);

    auto reader = ListReader::Open(fake, list);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->elderRoot(), "/eld");
    EXPECT_EQ(reader->youngerRoot(), "/yng");
    auto records = ReadAll(*reader);
    // Three records from the list, then four from the names file, in the order they were appended.
    ASSERT_EQ(records.size(), 7u) << "the list's, then those kept beside it";
    EXPECT_TRUE(fake.Exists(ListNamesFileOf(list)));
    EXPECT_EQ(records[3].elderPath, "/eld/a;b.txt");
    EXPECT_EQ(records[4].youngerPath, "/yng/c;d.txt");
    EXPECT_EQ(records[5].youngerPath, "/yng/c\r\n.txt");
    EXPECT_EQ(records[6].elderPath, "/eld/\xff.txt");
    // The single byte "x".
    EXPECT_EQ(records[6].size, 1);
    EXPECT_EQ(reader->error(), 0);
    EXPECT_EQ(records[0].elderPath, "/eld/a.txt");
    EXPECT_EQ(records[0].youngerPath, "/yng/a.txt");
    EXPECT_EQ(records[0].timeStamp, "20240315003000");
    EXPECT_EQ(records[0].size, 5);
    EXPECT_EQ(records[1].elderPath, "/eld/sub");
    // A folder record carries kFolderMark in place of a time stamp, and size 0.
    EXPECT_EQ(records[1].timeStamp, kFolderMark);
    EXPECT_EQ(records[1].size, 0);
    EXPECT_EQ(records[2].elderPath, "/eld/" + longRelative);
    EXPECT_EQ(records[2].youngerPath, "/yng/" + longRelative);
    // Next keeps returning false once the end is reached.
    EXPECT_FALSE(reader->Next(records[0])) << "stays at the end";
}

// "/e/写真;/y/😀;20240101000000;0" is 3 + 2 + 1 + 3 + 2 + 1 + 14 + 1 + 1 = 28 code units, tag 001c,
// although it is 34 bytes of UTF-8.
TEST_F(ListFileTest, TagNumbersCountUtf16CodeUnits) {
    // 写真 is two units (six UTF-8 bytes); the emoji is a surrogate pair (four bytes).
    const std::string record = BuildFileRecord("/e/写真", "/y/😀", "20240101000000", 0);
    EXPECT_EQ(record, ":FU001c;/e/写真;/y/😀;20240101000000;0");
    EXPECT_EQ(BuildFolderRecord("/e", "/y"), ":FD0010;/e;/y;10100101;0");
    // The largest unsigned size gives 2 + 1 + 2 + 1 + 14 + 1 + 20 = 41 characters, tag 0029.
    EXPECT_EQ(BuildFileRecord("/e", "/y", "20240101000000", UINT64_MAX),
              ":FU0029;/e;/y;20240101000000;18446744073709551615");

    // An empty path, a ";", a CR or an LF, or text that is not well-formed UTF-8 (a stray byte, an
    // overlong form, an encoded surrogate) makes either build return an empty string, on either
    // path.
    for (const char* bad : {"", "/a;b", "/a\rb", "/a\nb", "/\xff", "/\xc0\xaf", "/\xed\xa0\x80"}) {
        EXPECT_EQ(BuildFolderRecord(bad, "/y"), "") << bad;
        EXPECT_EQ(BuildFolderRecord("/e", bad), "") << bad;
        EXPECT_EQ(BuildFileRecord("/e", bad, "20240101000000", 1), "") << bad;
    }
    EXPECT_EQ(BuildFileRecord("/e", "/y", "2024;01", 1), "");
    // The explicit length keeps the embedded NUL in the string, and a path holding one is refused
    // too.
    EXPECT_EQ(BuildFolderRecord(std::string("/a\0b", 4), "/y"), "");
}

// With offset 0 the stamp is kWrittenAt in UTC, 20240314153000; a name with a surrogate pair must
// survive the trip through UTF-16.
TEST_F(ListFileTest, NamesOutsideTheBasicPlaneRoundTrip) {
    fake.AddFile("/eld/写真😀.jpg", "jpg", kWrittenAt * kSecond);
    const Path list = WriteListHeader(fake, "Docs", "/eld", "/yng", 0);
    auto writer = ListWriter::Open(fake, list, 0);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->Append("/eld/写真😀.jpg", "/yng/写真😀.jpg"));
    EXPECT_TRUE(writer->Finish());
    EXPECT_TRUE(writer->Commit());
    auto reader = ListReader::Open(fake, list);
    ASSERT_TRUE(reader);
    auto records = ReadAll(*reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].elderPath, "/eld/写真😀.jpg");
    EXPECT_EQ(records[0].timeStamp, "20240314153000");
    EXPECT_EQ(records[0].size, 3);
}

// An empty optional marks UTF-8 text that the conversion must refuse.
struct Utf8Case {
    std::string utf8;
    std::optional<std::string> utf16le;
};

TEST(Utf16, ConversionAcceptsOnlyWellFormedText) {
    const std::vector<Utf8Case> cases = {
        {"", std::string()},
        {"A", std::string("A\0", 2)},
        {"é", std::string("\xE9\x00", 2)},
        {"写", std::string("\x99\x51", 2)},
        {"😀", std::string("\x3D\xD8\x00\xDE", 4)},
        {"\xc0\xaf", std::nullopt},         // overlong "/"
        {"\xe0\x80\xaf", std::nullopt},     // overlong, three bytes
        {"\xed\xa0\x80", std::nullopt},     // a surrogate
        {"\xf4\x90\x80\x80", std::nullopt}, // above U+10FFFF
        {"\xe5\x86", std::nullopt},         // cut short
        {"\x80", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16Le(c.utf8), c.utf16le) << c.utf8;
        // Well-formed text must also convert back to the same bytes.
        if (c.utf16le) {
            EXPECT_EQ(Utf16LeToUtf8(*c.utf16le), c.utf8) << c.utf8;
        }
    }
    // An odd byte count cannot be whole code units, and a surrogate without its partner is refused
    // either way round.
    EXPECT_EQ(Utf16LeToUtf8(std::string("A", 1)), std::nullopt);        // odd length
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x3D\xD8", 2)), std::nullopt); // lone high
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xDE", 2)), std::nullopt); // lone low
    // A high surrogate followed by an ordinary 'A' instead of a low surrogate.
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x3D\xD8\x41\x00", 4)), std::nullopt);
}

// The new list is a draft until its pass is whole: a pass stopped at any point before that
// leaves the last list byte for byte, and no draft or pending change times.
TEST_F(ListFileTest, TheLastListStaysUntilTheNewOneIsWhole) {
    // An earlier list whose content does not matter; only its bytes staying the same does.
    const std::string last = kBom + U16("old\r\n:FD0014;/eld;/yng;10100101;0\r\n:FU...\r\n");
    // The draft lives at the list's name plus ".new".
    const Path draft(ListPath().native() + ".new");
    fake.AddFile("/eld/a.txt", "a", kWrittenAt * kSecond);
    fake.AddFile("/yng/a.txt", "a", kWrittenAt * kSecond);
    fake.AddFile(ListPath(), last);
    const Path list = WriteListHeader(fake, "Docs", "/eld", "/yng", 0);
    ASSERT_EQ(list, ListPath());
    // With offset 0 the header shows kRunAt in UTC, 12/15-09:30.
    EXPECT_EQ(fake.ReadContent(draft),
              kBom + U16("Orvanta 12/15-09:30\r\n:FD0014;/eld;/yng;10100101;0\r\n"));
    EXPECT_EQ(fake.ReadContent(list), last);
    {
        // The writer leaves scope after Finish but without Commit, as a stopped pass would.
        auto writer = ListWriter::Open(fake, list, 0);
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->Append("/eld/a.txt", "/yng/a.txt"));
        EXPECT_TRUE(writer->Finish());
    }
    EXPECT_EQ(fake.ReadContent(list), last);
    // The draft is gone and no side file has appeared; only the old list is left.
    EXPECT_EQ(fake.Tree("/data/Orvanta"),
              (std::vector<std::string>{"user1/", "user1/SyncData(Docs).txt"}));

    // A whole pass with no records reads as no entries.
    auto writer = ListWriter::Open(fake, WriteListHeader(fake, "Docs", "/eld", "/yng", 0), 0);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Finish());
    ASSERT_TRUE(writer->Commit());
    // Commit syncs the output at least once before the list takes its name.
    EXPECT_GE(fake.CallCount(FakeOp::OutputSync), 1);
    EXPECT_FALSE(fake.Exists(draft));
    auto reader = ListReader::Open(fake, list);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->elderRoot(), "/eld");
    EXPECT_TRUE(ReadAll(*reader).empty());
}

TEST_F(ListFileTest, AHeaderThatCannotBeWrittenLeavesNoListAtAll) {
    const std::string old = kBom + U16("old\r\n:FD0014;/eld;/yng;10100101;0\r\n");
    // For each of opening, writing and closing the draft failing with EIO, WriteListHeader returns
    // an empty path and the user's folder must end up empty.
    for (FakeOp op : {FakeOp::OpenOutput, FakeOp::OutputWrite, FakeOp::OutputClose}) {
        fake.ClearFailures();
        fake.AddFile(ListPath(), old);
        fake.FailOn(op, "", EIO);
        EXPECT_EQ(WriteListHeader(fake, "Docs", "/eld", "/yng", 0), Path()) << static_cast<int>(op);
        // Neither the old list (it would pass for this run's) nor a partial new one.
        EXPECT_EQ(fake.Tree("/data/Orvanta/user1"), std::vector<std::string>{})
            << static_cast<int>(op);
    }
    fake.ClearFailures();
    fake.AddFile(ListPath(), old);
    // A root holding ";" cannot be recorded, and the old list is removed in this case too.
    EXPECT_EQ(WriteListHeader(fake, "Docs", "/eld;x", "/yng", 0), Path());
    EXPECT_FALSE(fake.Exists(ListPath()));
}

TEST_F(ListFileTest, ListPathNeedsADataFolderAndPlainNames) {
    // Building the path also creates the user1 folder.
    EXPECT_EQ(GetListFilePath(fake, "Docs"), ListPath());
    EXPECT_TRUE(fake.Info("/data/Orvanta/user1")->IsFolder());
    // A name holding a slash, or equal to "..", is refused, since it would lead out of the folder.
    EXPECT_EQ(GetListFilePath(fake, "a/b"), Path());
    EXPECT_EQ(GetListFilePath(fake, ".."), Path());
    // No logon name, or a data folder that is not absolute, gives no path, and WriteListHeader
    // then fails as well.
    fake.SetLogonName("");
    EXPECT_EQ(GetListFilePath(fake, "Docs"), Path());
    fake.SetLogonName("user1");
    fake.SetSpecialFolder(SpecialFolder::DataHome, "relative");
    EXPECT_EQ(GetListFilePath(fake, "Docs"), Path());
    EXPECT_EQ(WriteListHeader(fake, "Docs", "/eld", "/yng", 0), Path());
}

TEST_F(ListFileTest, WriterNeedsTheDraftAndHoldsItAlone) {
    EXPECT_FALSE(ListWriter::Open(fake, ListPath(), 0)) << "no header written";
    const Path list = WriteListHeader(fake, "Docs", "/eld", "/yng", 0);
    auto writer = ListWriter::Open(fake, list, 0);
    ASSERT_TRUE(writer);
    // While the first writer lives, a second Open on the same list is refused.
    EXPECT_FALSE(ListWriter::Open(fake, list, 0)) << "held by the first writer";
}

TEST_F(ListFileTest, AFailedWriteFailsTheWholePass) {
    fake.AddFile("/eld/a.txt", "a", kWrittenAt * kSecond);
    fake.AddFile("/eld/b.txt", "b", kWrittenAt * kSecond);
    const Path list = WriteListHeader(fake, "Docs", "/eld", "/yng", 0);
    auto writer = ListWriter::Open(fake, list, 0);
    ASSERT_TRUE(writer);
    // From here a write fails with ENOSPC. The Appends' results go unchecked, because Finish has
    // to report the failure.
    fake.FailOn(FakeOp::OutputWrite, "", ENOSPC, 1);
    writer->Append("/eld/a.txt", "/yng/a.txt");
    writer->Append("/eld/b.txt", "/yng/b.txt");
    EXPECT_FALSE(writer->Finish());
    writer.reset();
    // No earlier list was written, so once the writer is gone nothing may carry the list's name.
    EXPECT_FALSE(fake.Exists(list)) << "nothing of the failed pass takes the list's name";
}

// The change times go to a side file as the records are written, not into memory until the
// end; the side file takes its name beside the list only with a whole list.
TEST_F(ListFileTest, ChangeTimesStreamToASideFileNamedOnlyWithAWholeList) {
    const Path list = WriteListHeader(fake, "Docs", "/eld", "/yng", 0);
    // The change times go to the list's name plus ".ctime", written first under ".ctime.new".
    const Path times(list.native() + ".ctime");
    const Path pending(times.native() + ".new");
    // A side file from an earlier run, which must stay as it is until the new list is committed.
    fake.AddFile(times, "an older run's\n");
    // 3000 pairs with 60-character names, enough for the pending file to pass 64 KiB during the
    // pass.
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "/" + std::string(60, 'n') + std::to_string(i);
        fake.AddFile("/eld" + name, "e", kWrittenAt * kSecond);
        fake.AddFile("/yng" + name, "y", kWrittenAt * kSecond);
    }
    {
        auto writer = ListWriter::Open(fake, list, 0);
        ASSERT_TRUE(writer);
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "/" + std::string(60, 'n') + std::to_string(i);
            ASSERT_TRUE(writer->Append("/eld" + name, "/yng" + name));
        }
        EXPECT_GT(fake.ReadContent(pending).value_or("").size(), 64u * 1024)
            << "written as the pass goes";
        EXPECT_EQ(fake.ReadContent(times), "an older run's\n");
        ASSERT_TRUE(writer->Finish());
        EXPECT_EQ(fake.ReadContent(times), "an older run's\n") << "not before the list";
        ASSERT_TRUE(writer->Commit());
    }
    EXPECT_FALSE(fake.Exists(pending));
    const std::string text = fake.ReadContent(times).value_or("");
    // One line per file.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kFiles);
    KeptChangeTimes parsed;
    // AddLines parses the whole text at once; Find looks a record up by its elder path.
    parsed.AddLines(text);
    EXPECT_EQ(parsed.size(), std::size_t{kFiles});
    EXPECT_TRUE(parsed.Find("/eld/" + std::string(60, 'n') + "0"));
    // Read back in pieces, as a run reads it, lines across the pieces' bounds included.
    EXPECT_EQ(KeptChangeTimes::Load(fake, list).size(), std::size_t{kFiles});

    // A pass that never finished, or whose list failed, leaves nothing pending and the side
    // file of the last whole list as it was.
    {
        // This pass ends by dropping the writer without Finish.
        ASSERT_EQ(WriteListHeader(fake, "Docs", "/eld", "/yng", 0), list);
        auto writer = ListWriter::Open(fake, list, 0);
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->Append("/eld/" + std::string(60, 'n') + "0",
                                   "/yng/" + std::string(60, 'n') + "0"));
    }
    EXPECT_FALSE(fake.Exists(pending));
    ASSERT_EQ(WriteListHeader(fake, "Docs", "/eld", "/yng", 0), list);
    auto writer = ListWriter::Open(fake, list, 0);
    ASSERT_TRUE(writer);
    // Only the draft's sync fails, so Finish fails at its end, and the side file must still hold
    // the text from the committed pass.
    fake.FailOn(FakeOp::OutputSync, list.native() + ".new", EIO);
    EXPECT_FALSE(writer->Finish());
    writer.reset();
    EXPECT_EQ(fake.ReadContent(times), text);
    EXPECT_FALSE(fake.Exists(pending));
}

// A new list follows the last one as it is written: where it comes out the same, record for
// record and change time for change time, nothing is written and the last list stays with its
// header; anywhere else it ends as the list written with no last one to follow.
struct FollowCase {
    const char* name;
    std::function<void(FakePlatform&)> change; // what happens to the pair after the last list
    std::vector<std::string> names;            // what the new list records, in its order
    bool same;
};

// ListFileTest with a FollowCase parameter for each way the pair can change after the last list.
class ListFollowTest : public ListFileTest, public ::testing::WithParamInterface<FollowCase> {
protected:
    // Writes a list of `names` (their elder and younger files); the list's and the change
    // times' bytes.
    std::pair<std::string, std::string> Write(const std::vector<std::string>& names) {
        // Each call makes a full pass and commits it. A file that cannot be read comes back as
        // "none", so a missing file still fails the comparison.
        const Path list = WriteListHeader(fake, "Docs", "/eld", "/yng", 0);
        auto writer = ListWriter::Open(fake, list, 0);
        EXPECT_TRUE(writer);
        if (!writer)
            return {};
        for (const std::string& name : names)
            EXPECT_TRUE(writer->Append("/eld/" + name, "/yng/" + name)) << name;
        EXPECT_TRUE(writer->Finish());
        EXPECT_TRUE(writer->Commit());
        return {fake.ReadContent(list).value_or("none"),
                fake.ReadContent(list.native() + ".ctime").value_or("none")};
    }
};

TEST_P(ListFollowTest, WrittenOnlyWhereItDiffers) {
    const FollowCase& c = GetParam();
    // All four pairs exist on both sides; the last list records only the first three.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        fake.AddFile(Path("/eld") / name, name, kWrittenAt * kSecond);
        fake.AddFile(Path("/yng") / name, name, kWrittenAt * kSecond);
    }
    const auto last = Write({"a.txt", "b.txt", "c.txt"});
    c.change(fake);
    // An hour later, so a list written anew gets a different header, while a list left alone keeps
    // its old one.
    fake.Advance(3600 * kSecond); // a list written anew carries a later header

    const auto followed = Write(c.names);
    EXPECT_FALSE(fake.Exists(ListPath().native() + ".new"));
    EXPECT_FALSE(fake.Exists(ListPath().native() + ".ctime.new"));
    // Same records and change times: the bytes of both the list and the side file, header
    // included, must be those of the last list.
    if (c.same) {
        EXPECT_EQ(followed, last);
        return;
    }
    // Otherwise the result must equal a list written with no last list present, and must differ
    // from the last list.
    fake.RemoveTree(ListPath());
    fake.RemoveTree(ListPath().native() + ".ctime");
    EXPECT_EQ(followed, Write(c.names));
    EXPECT_NE(followed.first, last.first);
}

// Fewer, more or reordered records, a changed size, or a changed change time alone each make the
// new list differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFollowTest,
    ::testing::Values(
        FollowCase{"Same", [](FakePlatform&) {}, {"a.txt", "b.txt", "c.txt"}, true},
        FollowCase{"OneLess", [](FakePlatform&) {}, {"a.txt", "b.txt"}, false},
        FollowCase{"OneMore", [](FakePlatform&) {}, {"a.txt", "b.txt", "c.txt", "d.txt"}, false},
        FollowCase{"OtherOrder", [](FakePlatform&) {}, {"a.txt", "c.txt", "b.txt"}, false},
        FollowCase{"ChangedInTheMiddle",
                   [](FakePlatform& f) { f.AddFile("/eld/b.txt", "longer", kWrittenAt * kSecond); },
                   {"a.txt", "b.txt", "c.txt"},
                   false},
        // The records are the same; the last change time is not.
        FollowCase{"OnlyAChangeTime",
                   [](FakePlatform& f) { f.SetMode("/yng/c.txt", 0600); },
                   {"a.txt", "b.txt", "c.txt"},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

class ListReaderTest : public ListFileTest {
protected:
    // Writes the given bytes as the list and opens a reader on them.
    std::unique_ptr<ListReader> OpenWith(const std::string& bytes) {
        fake.AddFile(ListPath(), bytes);
        return ListReader::Open(fake, ListPath());
    }
};

// The roots record is taken as the header and dropped, so a.txt's record supplies the roots and
// only b.txt remains.
TEST_F(ListReaderTest, TheFirstLineIsDiscardedWhateverItHolds) {
    // Without its header the roots record is discarded and the first entry taken as roots.
    auto reader = OpenWith(kBom + U16(":FD0014;/eld;/yng;10100101;0\r\n"
                                      ":FU0026;/eld/a.txt;/yng/a.txt;20240314153000;5\r\n"
                                      ":FU0026;/eld/b.txt;/yng/b.txt;20240314153000;6\r\n"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->elderRoot(), "/eld/a.txt");
    EXPECT_EQ(reader->youngerRoot(), "/yng/a.txt");
    auto records = ReadAll(*reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].elderPath, "/eld/b.txt");
}

TEST_F(ListReaderTest, SizeTextIsASigned64BitDecimalNumber) {
    // The tags ":FD" and ":X" carry no length, yet every record is taken. Sizes: a leading space
    // and trailing text are ignored (42), a sign is taken (-12, 7), a field after the size is
    // ignored, a number out of range is held at INT64_MAX, and no digits at all read as 0 with the
    // record kept.
    auto reader = OpenWith(kBom + U16("h\r\n:FD;/e;/y;10100101;0\r\n"
                                      ":X;/e/1;/y/1;t; 42x\r\n"
                                      ":X;/e/2;/y/2;t;-12\r\n"
                                      ":X;/e/3;/y/3;t;+7;more\r\n"
                                      ":X;/e/4;/y/4;t;99999999999999999999\r\n"
                                      ":X;/e/5;/y/5;t;abc\r\n"));
    ASSERT_TRUE(reader);
    auto records = ReadAll(*reader);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].size, 42);
    EXPECT_EQ(records[1].size, -12);
    EXPECT_EQ(records[2].size, 7);
    EXPECT_EQ(records[3].size, INT64_MAX);
    EXPECT_EQ(records[4].size, 0);
    EXPECT_EQ(records[4].timeStamp, "t");
}

TEST_F(ListReaderTest, ReadingStopsAfterAnEmptySizeTextOrAtAnEmptyLine) {
    // An empty size still yields its record, with size 0, but reading stops there, and the list is
    // marked damaged because another record follows.
    auto emptySize = OpenWith(kBom + U16("h\r\n:FD;/e;/y;10100101;0\r\n"
                                         ":X;/e/1;/y/1;t;\r\n"
                                         ":X;/e/2;/y/2;t;5\r\n"));
    ASSERT_TRUE(emptySize);
    auto records = ReadAll(*emptySize);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].elderPath, "/e/1");
    EXPECT_EQ(records[0].size, 0);
    EXPECT_EQ(emptySize->error(), kListDamaged) << "a record was left unread";
    emptySize.reset();

    // An empty line between records ends the reading in the same way.
    auto emptyLine = OpenWith(kBom + U16("h\r\n:FD;/e;/y;10100101;0\r\n"
                                         ":X;/e/1;/y/1;t;1\r\n"
                                         "\r\n"
                                         ":X;/e/2;/y/2;t;5\r\n"));
    ASSERT_TRUE(emptyLine);
    EXPECT_EQ(ReadAll(*emptyLine).size(), 1u);
    EXPECT_EQ(emptyLine->error(), kListDamaged);
    emptyLine.reset();

    // An empty line with nothing after it ends the records where the file ends.
    auto endLine = OpenWith(kBom + U16("h\r\n:FD;/e;/y;10100101;0\r\n:X;/e/1;/y/1;t;1\r\n\r\n"));
    ASSERT_TRUE(endLine);
    EXPECT_EQ(ReadAll(*endLine).size(), 1u);
    EXPECT_EQ(endLine->error(), 0);
}

TEST_F(ListReaderTest, LinesThatCannotBeTakenAreLeftOut) {
    const std::string loneSurrogate("\x00\xD8", 2);
    const std::string nul("\x00\x00", 2);
    auto reader = OpenWith(kBom + U16("h\r\n:FD;/e;/y;10100101;0\r\n") + U16(":X;/e/") +
                           loneSurrogate + U16(";/y/1;t;1\r\n") + U16(":X;/e/2") + nul +
                           U16("/../../etc;/y/2;t;1\r\n") + U16(":X;/e/3;/y/3;t;3\n") +
                           U16(":X;/e/4;/y/4;t;4")); // the last line never got its end
    ASSERT_TRUE(reader);
    auto records = ReadAll(*reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].elderPath, "/e/3");
    EXPECT_EQ(records[0].size, 3);
    // Passed over, but never taken for a list read whole: the first of them is named.
    EXPECT_EQ(reader->error(), kListDamaged);
    EXPECT_EQ(reader->damagedLine(), 3u);
}

// The last line without its end is a record cut short, and a read that fails midway leaves
// records unread: neither is the end of the list.
TEST_F(ListReaderTest, AListCutShortOrUnreadableMidwaySaysSo) {
    // The record for /e/2 has no line end, so it is treated as cut short and not returned.
    auto cut = OpenWith(kBom + U16("h\r\n:FD;/e;/y;10100101;0\r\n:X;/e/1;/y/1;t;1\r\n:X;/e/2"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(ReadAll(*cut).size(), 1u);
    EXPECT_EQ(cut->error(), kListDamaged);
    cut.reset();

    auto whole = OpenWith(kBom + U16("h\r\n:FD;/e;/y;10100101;0\r\n:X;/e/1;/y/1;t;1\r\n"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(ReadAll(*whole).size(), 1u);
    EXPECT_EQ(whole->error(), 0);
    whole.reset();

    // More than one read's worth of records; the reads after the first fail.
    std::string many = "h\r\n:FD;/e;/y;10100101;0\r\n";
    for (int i = 0; i < 3000; ++i)
        many += ":X;/e/" + std::to_string(i) + ";/y/" + std::to_string(i) + ";t;1\r\n";
    auto failing = OpenWith(kBom + U16(many));
    ASSERT_TRUE(failing);
    fake.FailOn(FakeOp::InputRead, ListPath(), EIO);
    EXPECT_LT(ReadAll(*failing).size(), 3000u);
    // error() carries the errno of the failed read, not kListDamaged, so a failed read can be told
    // apart from a damaged list.
    EXPECT_EQ(failing->error(), EIO);
}

TEST_F(ListReaderTest, LinesOfAnyLength) {
    const std::string longPath = "/e/" + std::string(70000, 'x');
    // A 100000-character header and a 70000-character path: neither lines to discard nor lines to
    // parse may be limited in length.
    auto reader = OpenWith(kBom + U16(std::string(100000, 'h') + "\r\n:FD;/e;/y;10100101;0\r\n" +
                                      ":X;" + longPath + ";/y/1;t;1\r\n:X;/e/2;/y/2;t;2\r\n"));
    ASSERT_TRUE(reader);
    auto records = ReadAll(*reader);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].elderPath, longPath);
    EXPECT_EQ(records[1].elderPath, "/e/2");
}

// No file, a relative path, an empty file, a header without a roots line, or a roots line without
// its end: each gives no reader.
TEST_F(ListReaderTest, NoListWithoutAFileOrARootsLine) {
    EXPECT_FALSE(ListReader::Open(fake, ListPath()));
    EXPECT_FALSE(ListReader::Open(fake, "relative/list.txt"));
    EXPECT_FALSE(OpenWith(""));
    EXPECT_FALSE(OpenWith(kBom + U16("header only\r\n")));
    EXPECT_FALSE(OpenWith(kBom + U16("header\r\n:FD;/e;/y;10100101;0"))); // roots cut short
}

// For readers that act on it, only a list that is not there is no list.
TEST_F(ListReaderTest, OnlyAMissingListIsNoList) {
    // OpenIfThere tells three outcomes apart: a missing file is a success with no reader, a list
    // without roots gives kListDamaged, and a failed open gives its errno.
    auto missing = ListReader::OpenIfThere(fake, ListPath());
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    fake.AddFile(ListPath(), kBom + U16("header only\r\n"));
    EXPECT_EQ(ListReader::OpenIfThere(fake, ListPath()).error(), kListDamaged);
    fake.FailOn(FakeOp::OpenInput, ListPath(), EIO);
    EXPECT_EQ(ListReader::OpenIfThere(fake, ListPath()).error(), EIO);
}

// The same file through the real file system.
TEST(ListFileOnLinux, WritesTheSameBytesAndReadsThemBack) {
    test::TempDir temp;
    test::ScopedEnv env;
    // The data folder is placed under the temporary folder, which the list path checked below
    // confirms.
    env.Set("XDG_DATA_HOME", (temp / "data").string());
    LinuxPlatform platform;
    const Path elder = temp / "eld";
    const Path younger = temp / "yng";
    test::WriteFile(elder / "a.txt", "hello");
    // Sets the access and modification times to kWrittenAt with zero nanoseconds, so the stamp in
    // Tokyo time is 20240315003000.
    const timespec times[2] = {{kWrittenAt, 0}, {kWrittenAt, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (elder / "a.txt").c_str(), times, 0), 0);

    const Path list = WriteListHeader(platform, "Docs", elder, younger, kTokyo);
    ASSERT_EQ(list, temp / "data" / "Orvanta" / platform.LogonName() / "SyncData(Docs).txt");
    auto writer = ListWriter::Open(platform, list, kTokyo);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->Append(elder / "a.txt", younger / "a.txt"));
    EXPECT_TRUE(writer->Finish());
    EXPECT_TRUE(writer->Commit());
    writer.reset();

    const std::string bytes = test::ReadFile(list);
    const std::string header = U16("Orvanta ");
    // Only the start of the header is compared, since its time comes from the real clock.
    ASSERT_EQ(bytes.compare(0, 2 + header.size(), kBom + header), 0);
    const std::string roots = elder.string() + ";" + younger.string() + ";10100101;0";
    const std::string entry =
        (elder / "a.txt").string() + ";" + (younger / "a.txt").string() + ";20240315003000;5";
    char tags[64];
    // The tags are the payload lengths as four hex digits; byte counts equal code units only for
    // ASCII paths, which U16 needs anyway. The format puts a separator between the two tags, so
    // the roots tag is in the first four characters and the entry tag starts at offset 5.
    std::snprintf(tags, sizeof tags, "%04zx|%04zx", roots.size(), entry.size());
    const std::string tail = U16("\r\n:FD" + std::string(tags, 4) + ";" + roots + "\r\n:FU" +
                                 std::string(tags + 5) + ";" + entry + "\r\n");
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    // After Commit no draft is left on disk.
    EXPECT_FALSE(std::filesystem::exists(list.string() + ".new"));

    auto reader = ListReader::Open(platform, list);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->elderRoot(), elder.string());
    auto records = ReadAll(*reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].youngerPath, (younger / "a.txt").string());
    EXPECT_EQ(records[0].size, 5);
}

} // namespace
} // namespace orv
