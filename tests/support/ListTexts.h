#pragma once

// The source and pair lists of the settings as the texts they are stored as, "name;path|…",
// so that tests can state a whole list in one line.

#include "mirror/MirrorSettings.h"
#include "twins/TwinSettings.h"

#include <string>

namespace orv::test {

inline std::string SourcesText(const MirrorSettings& m) {
    std::string text;
    for (const MirrorSource& s : m.sources)
        text += s.name + ";" + s.path + "|";
    return text;
}

inline std::string ElderText(const TwinSettings& t) {
    std::string text;
    for (const TwinPairRecord& p : t.pairs)
        text += FormatPairRecord(p.name, p.elder) + "|";
    return text;
}

inline std::string YoungerText(const TwinSettings& t) {
    std::string text;
    for (const TwinPairRecord& p : t.pairs)
        text += FormatPairRecord(p.youngerName, p.younger) + "|";
    return text;
}

} // namespace orv::test
