#include "cli/StartupSettings.h"

namespace orv::cli {

bool LoadStartupSettings(SettingsStore& store, AppState& state) {
    if (store.LoadGeneralSettings(state.general) == 0) {
        state.forgets.enabled = 0;
        state.mirror.enabled = 0;
        state.twin.enabled = 0;
        return false;
    }
    store.LoadForgetsSettings(state.forgets);
    store.LoadMirrorSettings(state.mirror);
    store.LoadTwinSettings(state.twin);
    return true;
}

} // namespace orv::cli
