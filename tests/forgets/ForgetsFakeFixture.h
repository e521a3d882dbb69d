#pragma once

// A Forgets folder on a small fake drive: 1000 bytes in all, so the default share of 20 %
// gives a threshold of 200 bytes and three 100-byte files put the folder over it.

#include "app/AppState.h"
#include "app/Scheduler.h"
#include "app/StepBindings.h"
#include "forgets/RecordingEvents.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

inline constexpr std::int64_t kSecondNs = 1000000000;
inline constexpr std::int64_t kDayNs = 86400 * kSecondNs;

class ForgetsFakeTest : public ::testing::Test {
protected:
    ForgetsFakeTest() {
        FakeVolume volume;
        volume.label = "DATA";
        volume.totalBytes = 1000;
        platform.AddMount("/vol", volume);
        platform.AddFolder(folder, kT0);
        state.forgets.enabled = 1;
        state.forgets.capacityPercent = 20;
        state.forgets.intervalChoice = 0; // 100 ticks
        state.forgets.folder = folder.string();
        state.forgets.retentionOn = 0;
    }

    // A 100-byte file in the Forgets folder created at `birthNs`.
    Path AddEntry(const std::string& name, std::int64_t birthNs, std::size_t size = 100) {
        const Path path = folder / name;
        platform.AddFile(path, std::string(size, 'x'), birthNs, birthNs);
        return path;
    }

    // Ticks the step until it acts; gives what it did and on which tick. A tick that started or
    // polled the size scan does not count as acting: the scan is awaited before the next one.
    struct Act {
        ForgetsStepResult result;
        std::uint32_t tick;
    };
    Act TickUntilActs(std::uint32_t limit = 100000) {
        for (std::uint32_t tick = 1; tick <= limit; ++tick) {
            const ForgetsStepResult result = RunForgetsStep(state);
            if (result == ForgetsStepResult::Measuring)
                AwaitJob(state.forgetsJob);
            else if (result != ForgetsStepResult::NotDue)
                return {result, tick};
        }
        ADD_FAILURE() << "the step never acted";
        return {ForgetsStepResult::NotDue, 0};
    }

    std::vector<Path> TrashedPaths() {
        std::vector<Path> paths;
        for (const TrashedItem& item : platform.Trashed())
            paths.push_back(item.originalPath);
        return paths;
    }

    static constexpr std::int64_t kT0 = FakePlatform::kDefaultNowNs - 30 * kDayNs;
    const Path folder = "/vol/forgets";
    FakePlatform platform;
    RecordingEvents events;
    AppState state{platform, events};
};

} // namespace orv::test
