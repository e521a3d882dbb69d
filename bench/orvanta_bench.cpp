// The benchmark program: generates seeded trees and runs one engine run over core with the
// Linux platform, the same code path as the tray program and orvanta-cli, minus the 200 ms
// pacing between steps (ticks follow each other at once; while a worker runs the driver
// naps 1 ms between polls so it does not take a core from the worker).

#include "FloorWalk.h"
#include "TreeGenerator.h"

#include "app/AppState.h"
#include "app/RunDriver.h"
#include "filesvc/WorkerJob.h"
#include "forgets/ForgetsScan.h"
#include "platform/linux/LinuxPlatform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace orv;

class PrintingEvents final : public AppEvents {
public:
    void PostAppMessage(AppMessage message) override {
        std::cerr << "message " << static_cast<int>(message) << "\n";
    }
    void Report(const orv::Report& report) override {
        std::cerr << RenderReportEnglish(report) << "\n";
    }
};

int Usage() {
    std::cerr << "usage: orvanta-bench gen small|large|tiny|huge SEED DEST\n"
                 "       orvanta-bench change ROOT PERCENT SEED\n"
                 "       orvanta-bench mirror SOURCE MIRROR_FOLDER [shadow]\n"
                 "       orvanta-bench twin ELDER YOUNGER\n"
                 "       orvanta-bench scan FOLDER\n"
                 "       orvanta-bench walk FOLDER...\n";
    return 2;
}

RunOptions FastTicks() {
    RunOptions options;
    options.onTick = [](AppState& state, std::uint64_t) {
        if (state.busyWord != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    return options;
}

int Finish(const RunOutcome& outcome) {
    if (outcome.ending != RunEnding::Completed) {
        std::cerr << "run did not complete (ending " << static_cast<int>(outcome.ending) << ")\n";
        return 1;
    }
    return 0;
}

int RunMirror(const std::string& source, const std::string& mirrorFolder, bool shadow) {
    LinuxPlatform platform;
    PrintingEvents events;
    AppState state(platform, events);
    state.mirror.enabled = 1;
    state.mirror.folder = mirrorFolder;
    state.mirror.shadowOn = shadow ? 1 : 0;
    state.mirror.sources = {MirrorSource{"bench", source}};
    return Finish(RunToCompletion(state, RunFeature::Mirror, FastTicks()));
}

int RunTwin(const std::string& elder, const std::string& younger) {
    LinuxPlatform platform;
    PrintingEvents events;
    AppState state(platform, events);
    state.twin.enabled = 1;
    state.twin.pairs = {TwinPairRecord{"bench", {elder, ""}, "bench", {younger, ""}}};
    return Finish(RunToCompletion(state, RunFeature::Twin, FastTicks()));
}

int RunScan(const std::string& folder) {
    LinuxPlatform platform;
    WorkerJob job;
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
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "gen" && argc == 5) {
        orv::bench::TreeShape shape;
        if (!orv::bench::ShapeByName(argv[2], shape))
            return Usage();
        return orv::bench::GenerateTree(argv[4], shape, std::strtoull(argv[3], nullptr, 10)) ? 0
                                                                                             : 1;
    }
    if (command == "change" && argc == 5) {
        std::cout << orv::bench::ChangeFiles(argv[2], std::strtod(argv[3], nullptr),
                                             std::strtoull(argv[4], nullptr, 10))
                  << "\n";
        return 0;
    }
    if (command == "mirror" && (argc == 4 || argc == 5))
        return RunMirror(argv[2], argv[3], argc == 5 && std::string(argv[4]) == "shadow");
    if (command == "twin" && argc == 4)
        return RunTwin(argv[2], argv[3]);
    if (command == "scan" && argc == 3)
        return RunScan(argv[2]);
    if (command == "walk" && argc >= 3)
        return Walk(argc - 2, argv + 2);
    return Usage();
}
