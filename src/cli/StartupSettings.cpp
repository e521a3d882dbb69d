/*
 * Loads the start-up settings so that any read failure leaves every feature off, and words the
 * message for a settings file that cannot be used. LoadStartupSettings reads the general section
 * first and checks readProblem again after the feature sections. RefuseUnreadableSettings runs
 * Check and writes UnreadableSettingsText to the error stream.
 */
#include "cli/StartupSettings.h"

namespace orv::cli {

bool LoadStartupSettings(SettingsStore& store, AppState& state) {
    // A zero from the general load means set-up was never saved. Either that or a read problem
    // switches all three features off and returns false.
    if (store.LoadGeneralSettings(state.general) == 0 || store.readProblem()) {
        state.forgets.enabled = 0;
        state.mirror.enabled = 0;
        state.twin.enabled = 0;
        return false;
    }
    store.LoadForgetsSettings(state.forgets);
    store.LoadMirrorSettings(state.mirror);
    store.LoadTwinSettings(state.twin);
    // Replaced between two loads: nothing of it is taken.
    if (store.readProblem()) {
        state.forgets.enabled = 0;
        state.mirror.enabled = 0;
        state.twin.enabled = 0;
        return false;
    }
    return true;
}

std::string UnreadableSettingsText(const SettingsReadProblem& problem) {
    if (problem.WrongValues())
        return "the settings file holds values its settings do not allow: " + problem.Describe() +
               ". Nothing runs until they are mended (orvanta-cli settings set KEY VALUE, or "
               "settings unset KEY for the default); a command that saves settings first keeps "
               "the file as it is as " +
               problem.file.string() + std::string(kSetAsideMark) + "<time>.";
    std::string text = "the settings file cannot be read: " + problem.Describe() + ". ";
    // A nonzero error means the file itself could not be read, so nothing may overwrite it.
    // Otherwise a saving command keeps a copy and restarts from the defaults.
    if (problem.error != 0)
        return text + "Nothing runs and nothing is saved over it until it can be read.";
    return text + "Nothing runs until it is mended; a command that saves settings keeps it as " +
           problem.file.string() + std::string(kSetAsideMark) +
           "<time> and starts afresh from the defaults.";
}

bool RefuseUnreadableSettings(CliContext& context, SettingsStore& store, std::string_view who) {
    const auto problem = store.Check();
    if (!problem)
        return false;
    context.err << who << ": " << UnreadableSettingsText(*problem) << "\n";
    return true;
}

} // namespace orv::cli
