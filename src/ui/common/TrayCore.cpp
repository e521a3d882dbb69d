/*
 * Drives the tray's core state. TrayCore holds the platform reference, the recorders with their
 * journal, the scheduler state and the settings store. LoadAtStart reads the settings, Arm starts
 * the scheduler, Tick runs on each timer beat and StopEverything ends all jobs at exit; Arm, Tick
 * and StopEverything each report the state to the journal after changing it. FitDoubleClickAction
 * keeps the tray's double-click action pointing at an enabled feature.
 */
#include "ui/common/TrayCore.h"

#include "desktop/Shortcuts.h"
#include "mirror/MirrorEngine.h"
#include "twins/TwinEngine.h"

namespace orv::ui {

std::uint32_t FitDoubleClickAction(std::uint32_t action, FeatureFlags on) {
    const bool offFeature = (action == kActionOpenForgets && !on.forgets) ||
                            (action == kActionRunMirror && !on.mirror) ||
                            (action == kActionRunTwins && !on.twin);
    // An action whose feature is on, or one that names no feature, stays as it is. Otherwise the
    // first enabled feature in the order forgets, mirror, twin is taken: RunMirror with only twin
    // on becomes RunTwins.
    if (action != kActionNone && !offFeature)
        return action;
    if (on.forgets)
        return kActionOpenForgets;
    if (on.mirror)
        return kActionRunMirror;
    if (on.twin)
        return kActionRunTwins;
    return kActionNone;
}

TrayCore::TrayCore(Platform& platform, AppEvents& events)
    : platform_(platform), recorders_(platform, events, Runner::Tray, nullptr),
      state_(platform, recorders_.events()), store_(platform) {
    // The scheduler state records into the journal's acts.
    state_.acts = &recorders_.journal().acts();
}

TrayCore::~TrayCore() = default;

bool TrayCore::LoadAtStart() {
    const bool saved = store_.LoadGeneralSettings(state_.general) != 0;
    settingsProblem_ = store_.readProblem();
    // Feature sections are read only when the general settings loaded without a read problem; on
    // failure, settingsProblem_ holds the store's read problem.
    if (!saved || settingsProblem_)
        return false;
    LoadFeatureSections();
    return true;
}

void TrayCore::Arm(bool mirrorNow, bool twinNow) {
    ArmScheduler(state_, mirrorNow, twinNow);
    recorders_.journal().Armed(state_);
}

void TrayCore::Stop() {
    StopScheduler(state_);
}

TickResult TrayCore::Tick() {
    const TickResult result = OnTimerTick(state_);
    recorders_.journal().AfterTick(state_, result.stopped);
    if (result.stopped)
        recorders_.journal().Armed(state_); // nothing is due until a command arms it again
    return result;
}

void TrayCore::StopEverything() {
    StopAllJobsAtExit(state_);
    recorders_.journal().Ended(state_);
}

void TrayCore::LoadFeatureSections() {
    store_.LoadForgetsSettings(state_.forgets);
    store_.LoadMirrorSettings(state_.mirror);
    store_.LoadTwinSettings(state_.twin);
}

void TrayCore::RefreshShortcuts() {
    const ForgetsSettings& f = state_.forgets;
    const bool on = f.enabled != 0;
    // The Forgets links exist only while the feature is on and each link is chosen; the startup
    // link ignores the feature flags.
    UpdateForgetsShortcuts(platform_, on && f.desktopLink != 0, on && f.favouritesLink != 0,
                           Path(f.folder));
    UpdateStartupShortcut(platform_, state_.general.startupLink != 0);
}

void TrayCore::RecordExecutablePath() {
    store_.RecordExecutablePath(state_.general, platform_.ProgramPath());
}

FeatureFlags TrayCore::Features() const {
    return {state_.forgets.enabled != 0, state_.mirror.enabled != 0, state_.twin.enabled != 0};
}

void TrayCore::WatchJob(ProgressMode mode) {
    if (mode == ProgressMode::Mirror)
        GetMirrorJobCurrentItem(state_.mirrorJob);
    else
        GetTwinJobCurrentItem(state_.twinJob);
}

void TrayCore::EndWatch(ProgressMode mode) {
    if (mode == ProgressMode::Mirror) {
        // The job is reset only once a poll reports 0; otherwise it is left as it is.
        if (PollMirrorJob(state_.mirrorJob) == 0)
            ResetMirrorJob(state_.mirrorJob);
    } else if (PollTwinJob(state_.twinJob) == 0) {
        ResetTwinJob(state_.twinJob);
    }
}

void TrayCore::ChooseDoubleClickAction() {
    state_.general.doubleClick = FitDoubleClickAction(state_.general.doubleClick, Features());
}

} // namespace orv::ui
