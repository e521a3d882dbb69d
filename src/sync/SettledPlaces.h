#pragma once

// What the first pass of a two-way copy run found settled, so that its second pass, walking the
// other way, reads nothing there again. A place is a folder of the pair named by its part below
// the roots ("" for the roots, "/a/b" below them).
//
// The first pass walks from the elder side: its records name the elder path first, as the
// second pass's do. The files of a place are settled when both sides list the same names there,
// every file and link is the same kind and the same version on both sides, and the first pass
// therefore left them as they were: the second pass would find nothing to do there either, and
// would record them from statuses read a moment later. The first pass records them itself, from the
// statuses it read, and the second passes them over. A whole folder is settled when its files are
// and every folder below it is settled too: the second pass does not enter it.
//
// What is kept is only what the second pass asks about: the settled folders below places it
// enters, and those places whose files are settled. A run that finds everything settled keeps
// the roots alone; a run with changes keeps a few places around each.

#include "sync/ListRecorder.h"

#include <string>
#include <unordered_set>

namespace orv {

class SettledPlaces {
public:
    // The place of `folder` in the walk from `root`.
    static std::string PlaceOf(const Path& root, const Path& folder) {
        const std::string& r = root.native();
        if (folder.native() == r)
            return {};
        return r == "/" ? folder.native() : folder.native().substr(r.size());
    }

    // `list` receives the first pass's records; null when the run keeps no list.
    explicit SettledPlaces(ListRecorder* list) : list_(list) {}

    // First pass.
    bool noting() const { return noting_; }
    ListRecorder* list() const { return list_; }
    void NoteWholeFolder(std::string place) { wholeFolders_.insert(std::move(place)); }
    void NoteFiles(std::string place) { files_.insert(std::move(place)); }

    // From here on the places are only read, by the second pass and the reader that runs
    // ahead of it.
    void BeginSecondPass() { noting_ = false; }

    // Second pass.
    bool WholeFolder(const std::string& place) const {
        return !noting_ && wholeFolders_.contains(place);
    }
    bool Files(const std::string& place) const { return !noting_ && files_.contains(place); }

private:
    ListRecorder* list_;
    bool noting_ = true;
    std::unordered_set<std::string> wholeFolders_;
    std::unordered_set<std::string> files_;
};

} // namespace orv
