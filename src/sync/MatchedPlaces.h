#pragma once

// What the copy walk of a one-way run found matched, so that the removal pass after it reads
// nothing there again. A place (named as in SettledPlaces.h) is matched when the copy lists
// exactly the source's names there, each as the same kind of entry, and the same holds in every
// folder below it: the removal pass would find nothing to take away. It passes over the place,
// counting the files and links the walk found in it, so that the mass-removal guard weighs the
// removals elsewhere against the whole copy as before.
//
// What is kept is only what the removal pass asks about: the matched folders below places it
// enters. A run whose copy matches its source everywhere keeps the root alone.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace orv {

class MatchedPlaces {
public:
    void NoteMatched(std::string place, std::size_t files) {
        matched_.insert_or_assign(std::move(place), files);
    }
    // The number of files and links in the matched place, or nothing when it is not matched.
    std::optional<std::size_t> Matched(const std::string& place) const {
        const auto found = matched_.find(place);
        if (found == matched_.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::unordered_map<std::string, std::size_t> matched_;
};

} // namespace orv
