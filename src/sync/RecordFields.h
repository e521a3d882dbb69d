#pragma once

// The records the runs keep in the data folder are lines of tab-separated fields; a field may
// hold any byte of a path, so the separators (and the escape mark itself) are written as %XX.

#include "res/Report.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

std::string EscapeField(std::string_view text);
// Nothing when the field holds a malformed escape.
std::optional<std::string> UnescapeField(std::string_view text);

// The tab-separated fields of one line (at least one, maybe empty).
std::vector<std::string_view> SplitFields(std::string_view line);

// The feature's word in those records: "mirror" or "twins".
std::string_view FeatureWord(ReportFeature feature);

} // namespace orv
