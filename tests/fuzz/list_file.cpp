// The twin list file: any bytes, and lists written by the list writer.
//
// Properties: a list read without an error holds no line that did not become a record (so a
// damaged list never passes for a shorter one); a list the writer wrote reads back record for
// record; the change-time side file reads back what was written.

#include "FuzzSupport.h"

#include "platform/fake/FakePlatform.h"
#include "twins/ListFile.h"

#include <string>
#include <vector>

namespace {

using orv::FakePlatform;
using orv::ListReader;
using orv::ListRecord;
using orv::Path;

const Path kList = "/data/Orvanta/ann/SyncData(P).txt";

void SetUp(FakePlatform& fake) {
    fake.SetSpecialFolder(orv::SpecialFolder::DataHome, "/data");
    fake.SetLogonName("ann");
}

// The record lines a list's bytes hold, counted apart from the reader: LF-ended UTF-16 lines
// after the header and the roots, up to an empty line that ends the file. Nothing when the
// bytes hold more than lines (a last line without its end, lines after the empty one).
std::optional<std::size_t> RecordLinesHeld(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\n' && bytes[i + 1] == '\0') {
            std::string_view line = bytes.substr(start, i - start);
            if (line.size() >= 2 && line.substr(line.size() - 2) == std::string_view("\r\0", 2))
                line.remove_suffix(2);
            lines.push_back(line);
            start = i + 2;
        }
    }
    if (start != bytes.size() || lines.size() < 2)
        return std::nullopt;
    for (std::size_t i = 2; i < lines.size(); ++i)
        if (lines[i].empty())
            return i + 1 == lines.size() ? std::optional<std::size_t>(i - 2) : std::nullopt;
    return lines.size() - 2;
}

void ReadAnyBytes(std::string_view bytes) {
    FakePlatform fake;
    SetUp(fake);
    fake.AddFile(kList, bytes);
    auto reader = ListReader::Open(fake, kList);
    if (!reader)
        return; // no list: the caller sees that there is none to read
    std::size_t records = 0;
    ListRecord record;
    while (reader->Next(record))
        ++records;
    FUZZ_CHECK(!reader->Next(record));
    if (reader->error() == 0) {
        const auto held = RecordLinesHeld(bytes);
        FUZZ_CHECK(held.has_value());
        FUZZ_CHECK(records == *held);
    }
}

void WriteAndReadBack(orv::fuzz::InputPieces& in) {
    FakePlatform fake;
    SetUp(fake);
    const std::string elderRoot = "/e" + std::string(in.Text());
    const std::string youngerRoot = "/y" + std::string(in.Text());
    const Path list = orv::WriteListHeader(fake, "P", elderRoot, youngerRoot, 3600);
    if (list.empty())
        return; // roots the list cannot hold are refused before anything is written
    auto writer = orv::ListWriter::Open(fake, list, 3600);
    FUZZ_CHECK(writer);
    std::vector<ListRecord> written;
    while (!in.empty()) {
        ListRecord record;
        record.elderPath = std::string(in.Text());
        record.youngerPath = std::string(in.Text());
        record.timeStamp =
            (in.Byte() & 1) != 0 ? std::string(orv::kFolderMark) : std::string(in.Text());
        record.size = static_cast<std::int64_t>(in.Byte()) << (in.Byte() % 56);
        if (!writer->AppendRecorded(record))
            continue; // a field the list cannot hold: refused, never written in part
        if (record.timeStamp == orv::kFolderMark)
            record.size = 0;
        written.push_back(record);
    }
    FUZZ_CHECK(writer->Finish());
    FUZZ_CHECK(writer->Commit());
    writer.reset();

    auto reader = ListReader::Open(fake, list);
    FUZZ_CHECK(reader);
    FUZZ_CHECK(reader->elderRoot() == elderRoot);
    FUZZ_CHECK(reader->youngerRoot() == youngerRoot);
    ListRecord record;
    for (const ListRecord& expected : written) {
        FUZZ_CHECK(reader->Next(record));
        FUZZ_CHECK(record.elderPath == expected.elderPath);
        FUZZ_CHECK(record.youngerPath == expected.youngerPath);
        FUZZ_CHECK(record.timeStamp == expected.timeStamp);
        FUZZ_CHECK(record.size == expected.size);
    }
    FUZZ_CHECK(!reader->Next(record));
    FUZZ_CHECK(reader->error() == 0);
}

void ChangeTimesRoundTrip(orv::fuzz::InputPieces& in) {
    // Any text: read without a fault.
    const std::string_view text = in.Text();
    orv::KeptChangeTimes any;
    any.AddLines(text);
    // Times as written read back for every path that has no line break.
    std::vector<orv::ChangeTimes> times;
    while (!in.empty()) {
        orv::ChangeTimes t;
        t.elderPath = std::string(in.Text());
        t.elderNs = static_cast<std::int64_t>(in.Byte() * 0x0101010101010101ULL) - 7;
        t.youngerNs = -t.elderNs / 3;
        if (t.elderPath.find('\n') == std::string::npos)
            times.push_back(t);
    }
    orv::KeptChangeTimes kept;
    kept.AddLines(orv::FormatChangeTimes(times));
    for (const orv::ChangeTimes& t : times) {
        const auto found = kept.Find(t.elderPath);
        FUZZ_CHECK(found.has_value());
        // The first line of a path is the one kept.
        bool first = true;
        for (const orv::ChangeTimes& other : times)
            if (&other < &t && other.elderPath == t.elderPath)
                first = false;
        if (first) {
            FUZZ_CHECK(found->elderNs == t.elderNs);
            FUZZ_CHECK(found->youngerNs == t.youngerNs);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::fuzz::InputPieces in(data, size);
    switch (in.Byte() % 3) {
    case 0:
        ReadAnyBytes(in.Rest());
        break;
    case 1:
        WriteAndReadBack(in);
        break;
    default:
        ChangeTimesRoundTrip(in);
        break;
    }
    return 0;
}
