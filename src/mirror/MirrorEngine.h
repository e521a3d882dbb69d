#pragma once

// The Mirror folder: a state machine the scheduler steps every 100 ms and a worker that copies one
// source folder per job into the Mirror folder, keeping what a run displaces as shadow copies.
//
// Layout, with M the Mirror folder: M/<名前>/<leaf> holds the mirror copy of a source, and
// M/<名前2>/<名前3><run stamp>/<leaf> the files one run displaced from it.

#include "mirror/MirrorSettings.h"
#include "sync/CopyEngine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv {

// What a Mirror worker needs besides the job's texts; fixed when the job starts.
struct MirrorWorkerSetup {
    Platform* platform = nullptr;
    std::int32_t utcOffset = 0;
    std::vector<Path> fences;
    Path mirrorFolder; // the copy folders are made only below it
    ReportSink report;
    // Shadow copies are on but the shadow folder cannot be used: only what the copy lacks is
    // copied, nothing in it is replaced or removed.
    bool additionsOnly = false;
    std::string holdKey; // the source's path as configured; empty: no removal guard
    std::uint32_t guardPercent = 0;
    std::string runId;  // carried by the temporaries the job makes
    bool sweep = false; // the run's first job first removes what killed Mirror runs left
    ActTap acts;        // in plan mode the worker only tells what it would do
};

// One tick of the Mirror step: 1 to carry on, or 0 after posting message 1127 (the Mirror
// folder is missing), which stops the scheduler.
int MirrorTimerStep(const MirrorStep& state);

// 0 when no Mirror job is running, 2 while a running job removes, 1 otherwise.
int PollMirrorJob(WorkerJob& job);

// Starts a worker that copies `source` into `destination` (displaced files to `history` when
// it is not empty). False, with the job untouched, when the source is not a folder or a path is
// not absolute; false as well when no thread could be made.
bool StartMirrorJob(const MirrorStep& state, const std::string& title, const Path& source,
                    const Path& destination, const Path& history, bool additionsOnly = false,
                    const std::string& holdKey = {});

// The progress dialog's readers; each marks the job as watched first.
std::string GetMirrorJobTitle(WorkerJob& job);
std::string GetMirrorJobCurrentItem(WorkerJob& job);

// Sets the job's flag word to 0.
void ResetMirrorJob(WorkerJob& job);

// The worker's body: the copy pass, then the removal pass, then the written filesystems are
// flushed before the finished bit. A source folder that holds nothing while its mirror copy
// holds something gets no removal pass (an unplugged drive looks just like that).
void MirrorWorker(WorkerJob& job, const MirrorWorkerSetup& setup);

} // namespace orv
