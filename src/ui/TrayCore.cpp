/*
 * Owns the tray's platform, event, state and settings-store objects and loads the settings
 * sections from the store. It keeps the shortcuts and the double-click action in line with the
 * stored settings. FitDoubleClickAction replaces an action whose feature is off with the first
 * feature that is on.
 */
#include "ui/TrayCore.h"

#include "desktop/Shortcuts.h"

namespace orv::ui {

// A kept action must name a feature that is on. Otherwise the first enabled feature in the order
// Forgets, Mirror, Twin is chosen. Example: RunMirror with Mirror off and only Twin on gives
// RunTwins; kActionNone with Forgets on gives OpenForgets.
std::uint32_t FitDoubleClickAction(std::uint32_t action, FeatureFlags on) {
    const bool offFeature = (action == kActionOpenForgets && !on.forgets) ||
                            (action == kActionRunMirror && !on.mirror) ||
                            (action == kActionRunTwins && !on.twin);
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

// state_ receives events_, so events_ has to be declared before state_ in the class for it to be
// built first.
TrayCore::TrayCore(Platform& platform, AppEvents& events)
    : platform_(platform), events_(platform, events), state_(platform, events_), store_(platform) {}

TrayCore::~TrayCore() = default;

// When the general section load returns 0, start-up fails and the feature sections are not loaded.
bool TrayCore::LoadAtStart() {
    if (store_.LoadGeneralSettings(state_.general) == 0)
        return false;
    LoadFeatureSections();
    return true;
}

void TrayCore::LoadFeatureSections() {
    store_.LoadForgetsSettings(state_.forgets);
    store_.LoadMirrorSettings(state_.mirror);
    store_.LoadTwinSettings(state_.twin);
}

void TrayCore::RefreshShortcuts() {
    const ForgetsSettings& f = state_.forgets;
    const bool on = f.enabled != 0;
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

void TrayCore::ChooseDoubleClickAction() {
    state_.general.doubleClick = FitDoubleClickAction(state_.general.doubleClick, Features());
}

} // namespace orv::ui
