// The benchmark program: generates seeded trees and runs one engine run over core with the
// Linux platform, the same code path as the tray program and orvanta-cli, minus the 200 ms
// pacing between steps (ticks follow each other at once; while a worker runs the driver
// naps 1 ms between polls so it does not take a core from the worker).

#include "FloorWalk.h"
#include "TreeGenerator.h"

#include "app/ActionJournalWriter.h"
#include "app/AppState.h"
#include "app/RunDriver.h"
#include "filesvc/WorkerJob.h"
#include "forgets/ForgetsScan.h"
#include "platform/linux/LinuxPlatform.h"
#include "records/sqlite/SqliteActionJournal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace orv;

// An event sink that prints messages as their numbers and reports in English, both to standard
// error.
class PrintingEvents final : public AppEvents {
public:
    void PostAppMessage(AppMessage message) override {
        std::cerr << "message " << static_cast<int>(message) << "\n";
    }
    void Report(const orv::Report& report) override {
        std::cerr << RenderReportEnglish(report) << "\n";
    }
};

// Returns 2, the exit status main gives for any malformed command line.
int Usage() {
    std::cerr << "usage: orvanta-bench gen small|large|tiny|huge SEED DEST\n"
                 "       orvanta-bench change ROOT PERCENT SEED\n"
                 "       orvanta-bench mirror SOURCE MIRROR_FOLDER [shadow] [journal FILE]\n"
                 "       orvanta-bench journal-fill FILE ACTIONS\n"
                 "       orvanta-bench twin ELDER YOUNGER\n"
                 "       orvanta-bench scan FOLDER\n"
                 "       orvanta-bench walk FOLDER...\n";
    return 2;
}

// The run's tick hook returns true on every tick and pauses only while busyWord is nonzero.
RunOptions FastTicks() {
    RunOptions options;
    options.onTick = [](AppState& state, std::uint64_t) {
        if (state.busyWord != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    return options;
}

// Any ending other than Completed gives exit status 1, after printing the ending's number.
int Finish(const RunOutcome& outcome) {
    if (outcome.ending != RunEnding::Completed) {
        std::cerr << "run did not complete (ending " << static_cast<int>(outcome.ending) << ")\n";
        return 1;
    }
    return 0;
}

// The acts are counted as orvanta-cli counts them; with `journalFile`, each also goes into the
// journal of actions as the programs keep it, so that the two runs differ by the journal alone.
int RunMirror(const std::string& source, const std::string& mirrorFolder, bool shadow,
              const std::string& journalFile) {
    LinuxPlatform platform;
    PrintingEvents events;
    std::unique_ptr<SqliteActionJournal> journal;
    std::optional<ActionJournalWriter> writer;
    // A journal is opened only when a file was named; if opening fails, its problem is printed and
    // the run never starts.
    if (!journalFile.empty()) {
        std::string problem;
        journal = OpenSqliteActionJournal(platform, journalFile, &problem);
        if (!journal) {
            std::cerr << problem << "\n";
            return 1;
        }
        writer.emplace(platform, *journal, "bench");
        // Start and end times are whole seconds, from the platform's nanosecond clock.
        writer->RunStarted(ReportFeature::Mirror, platform.NowNs() / 1'000'000'000);
    }
    RunActs acts;
    // Acts reach the writer only when there is a journal; otherwise the RunActs collects them
    // alone.
    if (writer)
        acts.OnAct([&writer](const Act& act) { writer->Acted(act); });
    AppState state(platform, events);
    state.acts = &acts;
    state.mirror.enabled = 1;
    state.mirror.folder = mirrorFolder;
    state.mirror.shadowOn = shadow ? 1 : 0;
    // One source named "bench" is mirrored into the given folder.
    state.mirror.sources = {MirrorSource{"bench", source}};
    const int status = Finish(RunToCompletion(state, RunFeature::Mirror, FastTicks()));
    // The journal's run is closed with the word "completed" and a default retention, whatever
    // status Finish returned.
    if (writer)
        writer->RunEnded(ReportFeature::Mirror, platform.NowNs() / 1'000'000'000, "completed",
                         JournalRetention{});
    return status;
}

// ACTIONS rows of the shape a Mirror run writes (a replacement with its shadow copy), one
// transaction each as in a run; prints the time per row and the file's bytes per 100,000.
int FillJournal(const std::string& file, std::uint64_t actions) {
    LinuxPlatform platform;
    std::string problem;
    auto journal = OpenSqliteActionJournal(platform, file, &problem);
    if (!journal) {
        std::cerr << problem << "\n";
        return 1;
    }
    // The run row has feature "mirror", by "bench", the current second, and undo-of 0; without an
    // id, the fill stops with status 1.
    auto run = journal->BeginRun({"mirror", "bench", platform.NowNs() / 1'000'000'000, 0});
    if (!run)
        return 1;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < actions; ++i) {
        // Spreads rows over 97 by 13 folder names: for i = 100, the leaf is d3/d9/file-100.txt.
        const std::string leaf = "d" + std::to_string(i % 97) + "/d" + std::to_string(i % 13) +
                                 "/file-" + std::to_string(i) + ".txt";
        JournalEntry entry;
        entry.run = *run;
        entry.atS = 1'800'000'000;
        entry.subject = "Documents";
        entry.action = JournalAction::Replaced;
        entry.reason = JournalReason::Newer;
        entry.path = "/home/user/mirror/移身/Documents/" + leaf;
        entry.source = "/home/user/Documents/" + leaf;
        entry.kept = "/home/user/mirror/影身/影1218-0455/Documents/" + leaf;
        entry.left = JournalVersion{8192, 1'800'000'000'123'456'789};
        entry.displaced = JournalVersion{8000, 1'799'000'000'123'456'789};
        // Any nonzero result from Record stops the fill with status 1.
        if (journal->Record(std::move(entry)) != 0)
            return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The journal is released before the file's size is read.
    journal.reset();
    const auto bytes = std::filesystem::file_size(file);
    // For example, 100,000 rows in 5 s prints 50.0 us a row, and a 30,000,000-byte file prints
    // 30.0 MB per 100,000 rows.
    std::printf("%llu rows in %.2f s: %.1f us a row; %.1f MB per 100,000 rows\n",
                static_cast<unsigned long long>(actions), seconds,
                seconds * 1e6 / static_cast<double>(actions),
                static_cast<double>(bytes) / static_cast<double>(actions) * 100000.0 / 1e6);
    return 0;
}

int RunTwin(const std::string& elder, const std::string& younger) {
    LinuxPlatform platform;
    PrintingEvents events;
    AppState state(platform, events);
    state.twin.enabled = 1;
    // One pair named "bench" joins the two folders.
    state.twin.pairs = {TwinPairRecord{"bench", {elder, ""}, "bench", {younger, ""}}};
    return Finish(RunToCompletion(state, RunFeature::Twin, FastTicks()));
}

int RunScan(const std::string& folder) {
    LinuxPlatform platform;
    WorkerJob job;
    // The scan runs as a worker job; AwaitJob blocks until it ends, and the byte count from
    // GetJobState is printed to standard output.
    if (!StartForgetsScan(platform, job, folder))
        return 1;
    AwaitJob(job);
    std::uint64_t bytes = 0;
    GetJobState(job, &bytes);
    std::cout << bytes << "\n";
    return 0;
}

// The floor: the folders read by a minimal reader, one after the other.
int Walk(int count, char** folders) {
    // Counts are summed over the folders in order; the first root that cannot be opened ends with
    // status 1 and prints nothing.
    std::int64_t entries = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t read = orv::bench::WalkFloor(folders[i]);
        if (read < 0)
            return 1;
        entries += read;
    }
    std::cout << entries << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Each command needs an exact argument count, except mirror (two to five after the command)
    // and walk (one or more folders).
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "gen" && argc == 5) {
        orv::bench::TreeShape shape;
        if (!orv::bench::ShapeByName(argv[2], shape))
            return Usage();
        // strtoull turns a seed that is not a number into 0.
        return orv::bench::GenerateTree(argv[4], shape, std::strtoull(argv[3], nullptr, 10)) ? 0
                                                                                             : 1;
    }
    if (command == "change" && argc == 5) {
        std::cout << orv::bench::ChangeFiles(argv[2], std::strtod(argv[3], nullptr),
                                             std::strtoull(argv[4], nullptr, 10))
                  << "\n";
        return 0;
    }
    if (command == "mirror" && argc >= 4 && argc <= 7) {
        bool shadow = false;
        std::string journal;
        // The options after MIRROR_FOLDER may come in any order; "journal" must be followed by its
        // file, and any other word prints the usage.
        for (int i = 4; i < argc; ++i) {
            if (std::string(argv[i]) == "shadow")
                shadow = true;
            else if (std::string(argv[i]) == "journal" && i + 1 < argc)
                journal = argv[++i];
            else
                return Usage();
        }
        return RunMirror(argv[2], argv[3], shadow, journal);
    }
    if (command == "journal-fill" && argc == 4)
        return FillJournal(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (command == "twin" && argc == 4)
        return RunTwin(argv[2], argv[3]);
    if (command == "scan" && argc == 3)
        return RunScan(argv[2]);
    if (command == "walk" && argc >= 3)
        return Walk(argc - 2, argv + 2);
    return Usage();
}
