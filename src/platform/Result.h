#pragma once

#include <cerrno>
#include <utility>
#include <variant>

namespace orv {

// Errors travel as errno values (ENOENT, EACCES, EIO, ...). The fake platform uses the same
// numbers, so engine code tells "no such file" apart from every other failure in one way.
using ErrorCode = int;

inline bool IsNotFound(ErrorCode e) {
    return e == ENOENT || e == ENOTDIR;
}

// A value or an error code; the core's replacement for exceptions.
template <typename T> class Result {
public:
    Result(T value) : data_(std::move(value)) {}
    static Result Error(ErrorCode code) { return Result(ErrorTag{code}); }

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    ErrorCode error() const { return ok() ? 0 : std::get<1>(data_).code; }

    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    struct ErrorTag {
        ErrorCode code;
    };
    explicit Result(ErrorTag e) : data_(e) {}
    std::variant<T, ErrorTag> data_;
};

} // namespace orv
