/*
 * Gives the text shown while set-up was never done, naming the settings command that turns a
 * feature on.
 */
#include "cli/CliHelp.h"

namespace orv::cli {

std::string FirstRunAdvice() {
    return "Set-up was never done, so every feature stays off. Set the features up in the "
           "tray program, or turn one on from here, which counts as set-up: \"orvanta-cli "
           "settings set mirror.enabled on\" (or forgets.enabled, twins.enabled); see "
           "\"orvanta-cli settings --help\".";
}

} // namespace orv::cli
