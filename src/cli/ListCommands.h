#pragma once

// "orvanta-cli mirror add|remove|list" and "orvanta-cli twins add|remove|list": the source and
// pair lists, checked by the same rules as the settings dialogs and stored as they store them
// (a new entry goes first in the stored order, as the dialogs put it).

#include "cli/Cli.h"

#include <optional>
#include <string>

namespace orv::cli {

int AddMirrorSource(CliContext& context, const std::string& path,
                    const std::optional<std::string>& name);
int RemoveMirrorSource(CliContext& context, const std::string& nameOrPath);
int ListMirrorSources(CliContext& context);

int AddTwinPair(CliContext& context, const std::string& name, const std::string& elder,
                const std::string& younger);
int RemoveTwinPair(CliContext& context, const std::string& name);
int ListTwinPairs(CliContext& context);

// Records the first-run marker ("Registry" 100, with the general values, as the other-settings
// dialog saves them) when it is not there yet and `featureOn`: a feature set up from the
// command line counts as set up. Tells the user on `err`.
void MarkSetUpWhenFeatureOn(CliContext& context, bool featureOn);

} // namespace orv::cli
