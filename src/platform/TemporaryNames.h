#pragma once

// The names temporaries take beside their target while a copy or a new version is under way:
// ".<name>.orvanta-<run id>-<letters>" on a thread that works for a run,
// ".<name>.orvanta-<letters>" elsewhere. The run id is what lets a later run tell a temporary that
// a killed run left behind from a user's file that merely looks like one: only the temporaries of a
// run recorded as unfinished are ever removed, and a name alone proves nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orv {

// A run id: this many lower-case letters and digits.
inline constexpr std::size_t kRunIdLength = 12;

inline bool IsRunId(std::string_view text) {
    if (text.size() != kRunIdLength)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The run id the temporaries made on the calling thread carry; empty outside a run.
inline std::string& ThreadRunId() {
    thread_local std::string id;
    return id;
}

// Gives the calling thread's temporaries `id` for as long as it lives.
class ScopedRunId {
public:
    explicit ScopedRunId(std::string id) : previous_(std::exchange(ThreadRunId(), std::move(id))) {}
    ~ScopedRunId() { ThreadRunId() = std::move(previous_); }
    ScopedRunId(const ScopedRunId&) = delete;
    ScopedRunId& operator=(const ScopedRunId&) = delete;

private:
    std::string previous_;
};

// The part after the target's name: ".orvanta-<run id>-<letters>" (the thread's run id).
inline std::string TemporarySuffix(std::string_view letters) {
    std::string suffix = ".orvanta-";
    if (const std::string& id = ThreadRunId(); IsRunId(id)) {
        suffix += id;
        suffix += '-';
    }
    suffix += letters;
    return suffix;
}

// The run id a temporary's name carries; nothing for any other name (including temporaries
// made outside a run).
inline std::optional<std::string_view> TemporaryRunId(std::string_view name) {
    constexpr std::string_view kMark = ".orvanta-";
    constexpr std::size_t kLetters = 6;
    constexpr std::size_t kTail = kMark.size() + kRunIdLength + 1 + kLetters;
    if (name.size() < 1 + kTail || name.front() != '.')
        return std::nullopt;
    const std::string_view tail = name.substr(name.size() - kTail);
    if (tail.substr(0, kMark.size()) != kMark || tail[kMark.size() + kRunIdLength] != '-')
        return std::nullopt;
    for (char c : tail.substr(tail.size() - kLetters))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return std::nullopt;
    const std::string_view id = tail.substr(kMark.size(), kRunIdLength);
    if (!IsRunId(id))
        return std::nullopt;
    return id;
}

} // namespace orv
