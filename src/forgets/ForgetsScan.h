#pragma once

// The size scan of the Forgets folder: a worker on the Forgets job record that adds the size of
// every file below the folder to the record's byte counter. The Forgets step and the Forgets
// settings dialog both start it and read the counter.

#include "filesvc/WorkerJob.h"
#include "platform/Platform.h"

namespace orv {

// Starts the scan of `folder` on `job` (a busy scan is cancelled and awaited first). With
// `readDriveSize` the worker first reads the size of the folder's filesystem into the job's
// total (0 when it cannot be read): on the worker, since a dead network mount blocks the read.
// False when no worker could be started; the job's word is then 0.
bool StartForgetsScan(Platform& platform, WorkerJob& job, const Path& folder,
                      bool readDriveSize = false);

// The worker body: measures the job's source path.
void ForgetsScanWorker(Platform& platform, WorkerJob& job, bool readDriveSize = false);

// Adds to the job's counter the size of every file and symbolic link (its own size, never its
// target's) below `folder`, staying on the folder's filesystem and leaving out the trash folders
// at a filesystem's top. 1 when the walk completed, 0 when it stopped on a cancel request.
int AddFolderSize(Platform& platform, const Path& folder, WorkerJob& job);

} // namespace orv
