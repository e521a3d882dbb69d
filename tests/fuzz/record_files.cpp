// Our own record files as a damaged disk or a hand edit may leave them: the holds, the
// decisions and keep choices, the unfinished-runs ledger, the folder identities, the time
// steps, the additions-only record, the last and next runs, the instance lock. The first byte
// picks the file; the rest is its content.
//
// Properties: a record that loads is written again (in the current form, when it was of an
// earlier one) and loads as the same value; a damaged one gives an error and is kept aside by
// the next change, never taken for an empty record.

#include "FuzzSupport.h"

#include "platform/fake/FakePlatform.h"
#include "records/AdditionsOnlyRecord.h"
#include "records/FolderIdentityRecord.h"
#include "records/HoldRecords.h"
#include "records/RecordFile.h"
#include "records/RecordFiles.h"
#include "records/RunLedgerRecord.h"
#include "records/RunRecords.h"
#include "records/TimeStepRecord.h"
#include "settings/InstanceLock.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orv;

// The one file of the data folder whose name starts with `prefix`.
Path OnlyFileStarting(FakePlatform& fake, const Path& folder, std::string_view prefix) {
    for (const std::string& name : fake.Tree(folder))
        if (name.starts_with(prefix))
            return folder / name;
    return {};
}

// The value of a load that worked; nothing for one that failed.
template <typename T> std::optional<T> ValueOf(Result<T> result) {
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

// A load that failed left the file there, for the next change to keep aside.
template <typename T>
void CheckDamageKept(FakePlatform& fake, const Path& file, const Result<T>& r) {
    if (!r)
        FUZZ_CHECK(r.error() != ENOENT && fake.Exists(file));
}

void Holds(FakePlatform& fake, const Path& file, std::string_view bytes) {
    fake.AddFile(file, bytes);
    auto holds = ReadHolds(fake);
    CheckDamageKept(fake, file, holds);
    if (!holds && holds.error() == kRecordOfLaterForm) {
        // A form this version does not know is never written over.
        FUZZ_CHECK(StoreHold(fake, ReportFeature::Mirror, "/s", std::nullopt) != 0);
        FUZZ_CHECK(fake.ReadContent(file) == std::string(bytes));
        return;
    }
    if (!holds) {
        const Hold fresh{.feature = ReportFeature::Mirror,
                         .key = "/s",
                         .first = "/s",
                         .second = "/m",
                         .sinceNs = 1,
                         .entries = {}};
        FUZZ_CHECK(StoreHold(fake, fresh.feature, fresh.key, fresh) == 0);
        FUZZ_CHECK(ValueOf(ReadHolds(fake)) == std::vector<Hold>{fresh});
        FUZZ_CHECK(!SetAsideRecordFiles(fake, RecordFolder::Data, file.parent_path()).empty());
        return;
    }
    if (holds->empty())
        return;
    const Hold stored = holds->front();
    std::vector<Hold> expected = *holds;
    std::erase_if(expected, [&](const Hold& h) {
        return h.feature == stored.feature && h.key == stored.key;
    });
    expected.push_back(stored);
    FUZZ_CHECK(StoreHold(fake, stored.feature, stored.key, stored) == 0);
    auto again = ReadHolds(fake);
    FUZZ_CHECK(again.ok());
    // Unchanged holds are not written again, so the file may still hold them as they were.
    FUZZ_CHECK(*again == expected || *again == *holds);
}

void Ledger(FakePlatform& fake, const Path& file, std::string_view bytes) {
    fake.AddFile(file, bytes);
    auto ledger = LoadRunLedger(fake);
    CheckDamageKept(fake, file, ledger);
    if (!ledger)
        return;
    FUZZ_CHECK(UpdateRunLedger(fake, [](std::vector<RunLedgerEntry>&) { return true; }) == 0);
    FUZZ_CHECK(ValueOf(LoadRunLedger(fake)) == *ledger);
}

void AdditionsOnly(FakePlatform& fake, const Path& file, std::string_view bytes) {
    fake.AddFile(file, bytes);
    auto entries = LoadAdditionsOnly(fake);
    CheckDamageKept(fake, file, entries);
    if (!entries)
        return;
    FUZZ_CHECK(UpdateAdditionsOnly(fake, [](std::vector<AdditionsOnlyEntry>&) { return true; }) ==
               0);
    FUZZ_CHECK(ValueOf(LoadAdditionsOnly(fake)) == *entries);
}

void TimeSteps(FakePlatform& fake, const Path& file, std::string_view bytes) {
    fake.AddFile(file, bytes);
    auto steps = LoadProbedSteps(fake);
    CheckDamageKept(fake, file, steps);
    if (!steps || steps->empty())
        return;
    FUZZ_CHECK(StoreProbedStep(fake, steps->front().filesystem, steps->front().stepNs) == 0);
    auto again = LoadProbedSteps(fake);
    FUZZ_CHECK(again.ok());
    for (const ProbedStep& step : *steps)
        FUZZ_CHECK(std::any_of(again->begin(), again->end(), [&](const ProbedStep& s) {
            return s.filesystem == step.filesystem;
        }));
}

void Folders(FakePlatform& fake, const Path& file, std::string_view bytes) {
    fake.AddFile(file, bytes);
    for (const auto& [feature, key, side] :
         {std::tuple{ReportFeature::Twin, "P", 'E'}, std::tuple{ReportFeature::Twin, "P", 'Y'},
          std::tuple{ReportFeature::Mirror, "/s", 'S'}}) {
        const auto found = LoadFolderIdentity(fake, feature, key, side);
        if (!found)
            continue;
        FUZZ_CHECK(StoreFolderIdentity(fake, feature, key, side, *found) == 0);
        FUZZ_CHECK(LoadFolderIdentity(fake, feature, key, side) == found);
    }
    const FolderIdentity fresh{.path = "/e", .filesystem = "mount:/", .mountPoint = "/"};
    if (StoreFolderIdentity(fake, ReportFeature::Twin, "Q", 'E', fresh) == 0)
        FUZZ_CHECK(LoadFolderIdentity(fake, ReportFeature::Twin, "Q", 'E') == fresh);
}

void Runs(FakePlatform& fake, std::string_view bytes) {
    const Path file = RunRecordFile("/state/Orvanta");
    fake.AddFile(file, bytes);
    auto records = LoadRunRecords(fake, file);
    CheckDamageKept(fake, file, records);
    if (!records)
        return;
    for (const LastRun& last : records->last)
        (void)last.CountsText();
    FUZZ_CHECK(SaveSchedule(fake, file, records->next) == 0);
    auto again = LoadRunRecords(fake, file);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again->next == records->next);
    FUZZ_CHECK(again->last == records->last);
}

void Decision(FakePlatform& fake, const Path& data, std::string_view bytes) {
    // An answer is only written for a hold that stands.
    const Hold hold{.feature = ReportFeature::Twin,
                    .key = "P",
                    .first = "/e",
                    .second = "/y",
                    .sinceNs = 1,
                    .entries = {{HeldSide::Elder, "/a"}}};
    FUZZ_CHECK(StoreHold(fake, ReportFeature::Twin, "P", hold) == 0);
    FUZZ_CHECK(WriteHoldDecision(fake, hold, HoldDecision::Confirm) == 0);
    const Path file = OnlyFileStarting(fake, data, "decision-");
    FUZZ_CHECK(!file.empty());
    fake.AddFile(file, bytes);
    const RecordedAnswer read = ReadHoldAnswer(fake, ReportFeature::Twin, "P", &hold);
    // Whatever the file holds, it is an answer to this hold or void, never both.
    FUZZ_CHECK(read.answer.decision == HoldDecision::None || !read.voided);
}

void KeepChoices(FakePlatform& fake, const Path& data, std::string_view bytes) {
    FUZZ_CHECK(WriteKeepChoice(fake, "P", {"/a", HeldSide::Elder}) == 0);
    const Path file = OnlyFileStarting(fake, data, "keep-twins-");
    FUZZ_CHECK(!file.empty());
    fake.AddFile(file, bytes);
    for (const KeepChoice& choice : ReadKeepChoices(fake, "P")) {
        FUZZ_CHECK(choice.side == HeldSide::Elder || choice.side == HeldSide::Younger);
        RemoveKeepChoice(fake, "P", choice);
    }
}

void InstanceLockFile(FakePlatform& fake, std::string_view bytes) {
    const Path file = InstanceLockPath(fake);
    FUZZ_CHECK(!file.empty());
    fake.AddFile(file, bytes);
    const InstanceHolder holder = ReadInstanceHolder(fake);
    FUZZ_CHECK(holder.handOffSocket.empty() || holder.handOffSocket.is_absolute());
    (void)DescribeInstanceHolder(holder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputPieces in(data, size);
    const std::uint8_t which = in.Byte();
    const std::string_view bytes = in.Rest();
    FakePlatform fake;
    fake.SetSpecialFolder(SpecialFolder::DataHome, "/data");
    fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/config");
    fake.SetLogonName("ann");
    fake.SetNow(1'765'860'900LL * 1'000'000'000);
    const Path folder = DataFolderOf(fake);
    FUZZ_CHECK(!folder.empty());
    fake.AddFolder(folder);
    switch (which % 9) {
    case 0:
        Holds(fake, folder / kHoldsFile, bytes);
        break;
    case 1:
        Ledger(fake, folder / kRunLedgerFile, bytes);
        break;
    case 2:
        AdditionsOnly(fake, folder / kAdditionsOnlyFile, bytes);
        break;
    case 3:
        TimeSteps(fake, folder / kTimeStepsFile, bytes);
        break;
    case 4:
        Folders(fake, folder / kFolderIdentitiesFile, bytes);
        break;
    case 5:
        Runs(fake, bytes);
        break;
    case 6:
        Decision(fake, folder, bytes);
        break;
    case 7:
        KeepChoices(fake, folder, bytes);
        break;
    default:
        InstanceLockFile(fake, bytes);
        break;
    }
    return 0;
}
