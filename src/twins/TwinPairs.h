#pragma once

// Taking a pair at the start of its turn: its folders from the two pair records, the checks that
// keep a run from acting on a folder that vanished or was found elsewhere, from working on
// nested folders, and from trusting a list file that is not this pair's.

#include "twins/TwinEngine.h"

#include <optional>
#include <string>

namespace orv {

// What the pair's list file says about it.
enum class TwinListState : std::uint8_t {
    None,       // no list file, or one that records other folders
    NoEntries,  // this pair's list, recording no entry
    HasEntries, // this pair's list, recording entries
    Unreadable, // a list file stands there but cannot be read
};

// The list file's state.
struct TwinListSurvey {
    TwinListState state = TwinListState::None;
};

TwinListSurvey SurveyTwinList(Platform& platform, const Path& listFile, const Path& elder,
                              const Path& younger, const ListRoots& roots = {});

// The pair's folders, ready for its sync run, or nothing when the pair is skipped this run
// (reported, once for the pair, unless a folder text is empty). A pair with a list file never gets
// a folder created: a missing folder then skips the pair. `history` is the pair's
// history path or empty.
std::optional<TwinPair> PrepareTwinPair(const TwinStep& state, const std::string& name,
                                        const TwinSide& elder, const TwinSide& younger);

} // namespace orv
