#pragma once

// What every fuzz target shares. A target is a function over bytes that libFuzzer drives in the
// fuzzing build and that the replay program runs over the committed inputs in every build. A
// property that does not hold ends the program (abort), so both the fuzzer and the replay test
// see it as a crash and name the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__,        \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace orv::fuzz {

// Takes an input apart into the pieces a target needs: a byte that picks a case, texts up to
// a NUL, and the rest. Every input gives some value, so no input is wasted on a format of its
// own.
class InputPieces {
public:
    InputPieces(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (rest_.empty())
            return 0;
        const auto byte = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return byte;
    }
    // The text up to the next NUL (which is taken too), or all that is left.
    std::string_view Text() {
        const std::size_t end = rest_.find('\0');
        const std::string_view text = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return text;
    }
    std::string_view Rest() {
        const std::string_view rest = rest_;
        rest_ = {};
        return rest;
    }
    bool empty() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

} // namespace orv::fuzz
