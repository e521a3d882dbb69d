/*
 * Turns SIGTERM, SIGINT and SIGHUP into two process-wide flags that the handlers set and the
 * methods read. A stop, once raised, stays set, while a reload is taken by the first TakeReload
 * that sees it.
 */
#include "cli/SignalControl.h"

#include <csignal>
#include <thread>

namespace orv::cli {

namespace {

volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gReload = 0;

extern "C" void OnStopSignal(int) {
    gStop = 1;
}
extern "C" void OnReloadSignal(int) {
    gReload = 1;
}

} // namespace

SignalControl::SignalControl() {
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGHUP, OnReloadSignal);
}

bool SignalControl::StopRequested() {
    return gStop != 0;
}

bool SignalControl::TakeReload() {
    if (gReload == 0)
        return false;
    // Cleared here so that one SIGHUP gives one reload. A second SIGHUP that arrives before this
    // clear merges into the same reload.
    gReload = 0;
    return true;
}

void SignalControl::Wait(std::chrono::milliseconds period) {
    std::this_thread::sleep_for(period);
}

} // namespace orv::cli
