// The records a user already has keep working: each kind in the form (and under the name) an
// earlier version wrote is read as it was meant, and the first change writes it in the current
// form under its current name.

#include "platform/fake/FakePlatform.h"
#include "records/AdditionsOnlyRecord.h"
#include "records/FolderIdentityRecord.h"
#include "records/HoldRecords.h"
#include "records/RecordCodec.h"
#include "records/RecordFiles.h"
#include "records/RunLedgerRecord.h"
#include "records/RunRecords.h"
#include "records/TimeStepRecord.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orv {
namespace {

const Path kData = "/data/Orvanta/ann";
const Path kState = "/state/Orvanta";

// One kind of record as an earlier version left it; read and touch call that kind's own load and
// store functions, so each row goes through the same path the program uses.
struct EarlierRecord {
    const char* name;
    Path file;        // where the earlier version left it
    Path currentFile; // where it goes now
    std::string kind;
    std::string text;
    // What the record says, as a text to compare; empty when it cannot be read.
    std::function<std::string(Platform&)> read;
    // A change that changes nothing.
    std::function<ErrorCode(Platform&)> touch;
};

void PrintTo(const EarlierRecord& c, std::ostream* os) {
    *os << c.name;
}

// Flattens holds into one comparable string: fields split by |, each hold and each entry closed by
// ;, an entry's side written as its value taken as one character, so any field lost in migration
// changes the text.
std::string Describe(const std::vector<Hold>& holds) {
    std::string out;
    for (const Hold& h : holds) {
        out += std::string(FeatureWord(h.feature)) + "|" + h.key + "|" + h.first + "|" + h.second +
               "|" + std::to_string(h.sinceNs) + "|" + h.movedFrom + ";";
        for (const HeldEntry& e : h.entries)
            out += std::string(1, static_cast<char>(e.side)) + e.relative + ";";
    }
    return out;
}

const std::string kRunId = "abcdefghij12";

// One row per kind. The holds row spells fields with escapes, while rows named raw hold text such
// as a trailing % that field decoding refuses, so each earlier form must be read by its own rules.
const EarlierRecord kEarlier[] = {
    {"holds", kData / "holds.txt", kData / "holds.txt", "holds",
     "hold\ttwins\tP%09x\t/e\t/y\t5\nE\t/a%25b.txt\nY\t/c\n"
     "hold\tmirror\t/src\t/src\t/m/copy\t6\t/old/src\n",
     [](Platform& p) {
         auto holds = ReadHolds(p);
         return holds ? Describe(*holds) : std::string();
     },
     [](Platform& p) { return StoreHold(p, ReportFeature::Mirror, "absent", std::nullopt); }},
    {"runs under way, under their earlier name", kData / "runs.txt", kData / "unfinished-runs.txt",
     "unfinished-runs", "run\t" + kRunId + "\ttwins\t5\nroot\t/e%25\t/\tlabel:DISK\n",
     [](Platform& p) {
         auto runs = LoadRunLedger(p);
         // Anything but one run with one root counts as not read, so a lost or extra line fails
         // the test.
         if (!runs || runs->size() != 1 || runs->front().roots.size() != 1)
             return std::string();
         const RunLedgerEntry& run = runs->front();
         return run.id + "|" + std::to_string(run.startedNs) + "|" + run.roots[0].path.native() +
                "|" + run.roots[0].filesystem;
     },
     [](Platform& p) {
         // Returning false leaves the ledger as it is, yet the test expects the file under its
         // current name and form afterwards.
         return UpdateRunLedger(p, [](std::vector<RunLedgerEntry>&) { return false; });
     }},
    {"folder identities with raw fields", kData / "folders.txt", kData / "folders.txt", "folders",
     "twins\tP x\tE\t/e\tlabel:DISK\nmirror\t/src/100%\tS\t/src/100%\tmount:/\t/\n",
     [](Platform& p) {
         // '/src/100%' ends in a lone escape mark, which field decoding refuses, so finding it
         // here shows the earlier form takes its fields as they stand.
         const auto e = LoadFolderIdentity(p, ReportFeature::Twin, "P x", 'E');
         const auto s = LoadFolderIdentity(p, ReportFeature::Mirror, "/src/100%", 'S');
         if (!e || !s)
             return std::string();
         return e->path + "|" + e->filesystem + "|" + e->mountPoint + "|" + s->path + "|" +
                s->filesystem + "|" + s->mountPoint;
     },
     [](Platform& p) {
         // Stores the identity the file already holds, a change that changes nothing.
         return StoreFolderIdentity(p, ReportFeature::Mirror, "/src/100%", 'S',
                                    {"/src/100%", "mount:/", "/"});
     }},
    {"time steps with raw identities", kData / "granularity.txt", kData / "granularity.txt",
     "time-steps", "label:MY DISK 50%\t2000000000\nmount:/media/a\tb\t1\n",
     [](Platform& p) {
         auto steps = LoadProbedSteps(p);
         std::string out;
         // A failed load counts as no steps, so the text stays empty and the test sees an
         // unreadable record.
         for (const ProbedStep& s : steps ? *steps : std::vector<ProbedStep>{})
             out += s.filesystem + "=" + std::to_string(s.stepNs) + ";";
         return out;
     },
     [](Platform& p) { return StoreProbedStep(p, "label:MY DISK 50%", 2000000000); }},
    {"additions only with raw fields", kData / "additions-only.txt", kData / "additions-only.txt",
     "additions-only",
     "mirror\tDocs 100%\t5\t" + std::string(ReportCodeName(ReportCode::SourceShadowUnavailable)) +
         "\t/m/影身\n",
     [](Platform& p) {
         auto entries = LoadAdditionsOnly(p);
         if (!entries || entries->size() != 1)
             return std::string();
         const AdditionsOnlyEntry& e = entries->front();
         // The reason is compared by code name, the spelling the earlier file uses.
         return e.subject + "|" + std::to_string(e.sinceNs) + "|" + e.path + "|" +
                std::string(ReportCodeName(e.reason));
     },
     [](Platform& p) {
         return UpdateAdditionsOnly(p, [](std::vector<AdditionsOnlyEntry>&) { return false; });
     }},
    {"last and next runs with name value fields", kState / "runs.txt", kState / "runs.txt", "runs",
     "last\tmirror\tstarted=1\tended=2\tresult=held\tby=tray\tcopied=3\n"
     "next\ttwins\tdue=9\tevery=0\tby=tray\n",
     [](Platform& p) {
         // Mirror's last run and Twin's next run must both come through; the name=value fields map
         // to startedS, endedS, result, by and the counts.
         auto records = LoadRunRecords(p, RunRecordFile(kState));
         if (!records || !records->LastOf(ReportFeature::Mirror) ||
             !records->NextOf(ReportFeature::Twin))
             return std::string();
         const LastRun& last = *records->LastOf(ReportFeature::Mirror);
         return std::to_string(last.startedS) + "|" + std::to_string(last.endedS) + "|" +
                std::string(RunResultWord(last.result)) + "|" + last.by + "|" + last.CountsText() +
                "|" + std::to_string(records->NextOf(ReportFeature::Twin)->dueS);
     },
     [](Platform& p) {
         auto records = LoadRunRecords(p, RunRecordFile(kState));
         // Saving the schedule just loaded changes nothing; a failed load passes its error on,
         // which the test takes as failure.
         return records ? SaveSchedule(p, RunRecordFile(kState), records->next) : records.error();
     }},
};

class RecordMigrationTest : public ::testing::TestWithParam<EarlierRecord> {
protected:
    // The rows' kData paths are found from these two settings.
    RecordMigrationTest() {
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/data");
        fake.SetLogonName("ann");
    }
    FakePlatform fake;
};

TEST_P(RecordMigrationTest, IsReadAsItWasMeantThenWrittenInTheCurrentForm) {
    const EarlierRecord& c = GetParam();
    fake.AddFile(c.file, c.text);
    // Read before any change, so the earlier form itself is what gets parsed.
    const std::string before = c.read(fake);
    ASSERT_FALSE(before.empty()) << "the earlier form was not read";

    ASSERT_EQ(c.touch(fake), 0);
    const auto text = fake.ReadContent(c.currentFile);
    ASSERT_TRUE(text.has_value());
    // A header with the row's kind and form 1 marks the current form.
    EXPECT_TRUE(text->starts_with("orvanta-record\t" + c.kind + "\t1\n")) << *text;
    // Only the run ledger changes name; there the earlier file must be gone once the current one
    // is written.
    if (c.file != c.currentFile) {
        EXPECT_FALSE(fake.Exists(c.file));
    }
    // Migration loses nothing: the current form reads the same as the earlier one did.
    EXPECT_EQ(c.read(fake), before);
    // Written once: what is read now is the current form, and a change that changes nothing
    // leaves it alone.
    ASSERT_EQ(c.touch(fake), 0);
    EXPECT_EQ(fake.ReadContent(c.currentFile), text);
}

INSTANTIATE_TEST_SUITE_P(EachKind, RecordMigrationTest, ::testing::ValuesIn(kEarlier),
                         [](const auto& info) { return test::CaseName(info.param.name); });

// Gives the one file in kData whose name starts with prefix, or nullopt when none or more than one
// does; decision and keep files carry a suffix the test cannot name in advance, so they are found
// by prefix.
std::optional<Path> OnlyFileStarting(FakePlatform& fake, const std::string& prefix) {
    std::optional<Path> found;
    for (const std::string& name : fake.Tree(kData))
        if (name.starts_with(prefix)) {
            if (found)
                return std::nullopt;
            found = kData / name;
        }
    return found;
}

// A keep choice is written once by the user's command and used up by a run: an earlier
// version's file waits in its form until then. A decision of an earlier version names no hold,
// so it answers none: it is never carried out.
TEST_F(RecordMigrationTest, KeepChoicesInTheEarlierFormAreActedOnAndDecisionsAreVoid) {
    // The key holds a tab, so the earlier-form lines below spell it escaped.
    const Hold hold{.feature = ReportFeature::Twin,
                    .key = "P\tx",
                    .first = "/e",
                    .second = "/y",
                    .sinceNs = 5,
                    .entries = {{HeldSide::Younger, "/a"}},
                    .movedFrom = {}};
    ASSERT_EQ(StoreHold(fake, hold.feature, hold.key, hold), 0);
    ASSERT_EQ(WriteHoldDecision(fake, ReportFeature::Twin, "P\tx", HoldDecision::Restore), 0);
    const auto decision = OnlyFileStarting(fake, "decision-twins-");
    ASSERT_TRUE(decision);
    EXPECT_TRUE(fake.ReadContent(*decision)->starts_with("orvanta-record\thold-decision\t1\n"));
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Twin, "P\tx"), HoldDecision::Restore);
    // Overwrites the decision with an earlier version's line, which names the key but no hold.
    fake.AddFile(*decision, "confirm\tP%09x\n");
    // That line answers no hold, so it reads as no decision at all.
    EXPECT_EQ(ReadHoldDecision(fake, ReportFeature::Twin, "P\tx"), HoldDecision::None);
    // Given the hold, the answer is marked void rather than acted on.
    EXPECT_TRUE(ReadHoldAnswer(fake, ReportFeature::Twin, "P\tx", &hold).voided);

    // The relative path carries both the escape mark and a tab, both escaped in the earlier line
    // below.
    const KeepChoice choice{.relative = "/a%b\tc.txt", .side = HeldSide::Younger};
    ASSERT_EQ(WriteKeepChoice(fake, "P", choice), 0);
    const auto keep = OnlyFileStarting(fake, "keep-twins-");
    ASSERT_TRUE(keep);
    // Replaces the file with its earlier form; reading it must give back the same choice.
    fake.AddFile(*keep, "keep\tY\tP\t/a%25b%09c.txt\n");
    EXPECT_EQ(ReadKeepChoices(fake, "P"), std::vector<KeepChoice>{choice});
    // The run that carried it out removes it, whichever form it stands in.
    RemoveKeepChoice(fake, "P", choice);
    EXPECT_FALSE(fake.Exists(*keep));
}

} // namespace
} // namespace orv
