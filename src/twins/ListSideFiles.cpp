/*
 * Builds each side file's path by appending a fixed suffix to the list file's native path; an
 * empty list path gives an empty path.
 */
#include "twins/ListSideFiles.h"

namespace orv {

Path ListDraftOf(const Path& listFile) {
    // An empty list path maps to an empty Path, never to a bare ".new".
    return listFile.empty() ? Path() : Path(listFile.native() + ".new");
}

Path ChangeTimesFileOf(const Path& listFile) {
    return listFile.empty() ? Path() : Path(listFile.native() + ".ctime");
}

Path ListNamesFileOf(const Path& listFile) {
    return listFile.empty() ? Path() : Path(listFile.native() + ".names");
}

} // namespace orv
