/*
 * Converts one side of a pair record to and from its stored text: name, folder and volume name
 * joined by semicolons.
 */
#include "twins/TwinSettings.h"

#include "filesvc/PathUtil.h"

namespace orv {

std::string FormatPairRecord(const std::string& name, const TwinSide& side) {
    return name + ";" + side.folderText + ";" + side.volumeName;
}

void ParsePairRecord(std::string record, std::string& name, TwinSide& side) {
    name = TakeField(record);
    side.folderText = TakeField(record);
    // Whatever text remains after the first two fields becomes the volume name.
    side.volumeName = std::move(record);
}

} // namespace orv
