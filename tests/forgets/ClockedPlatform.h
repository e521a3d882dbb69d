#pragma once

// A real platform with a clock the test sets: every call goes to the wrapped platform except
// NowNs, so time rules run against real files at chosen instants.

#include "support/ForwardingPlatform.h"

#include <atomic>

namespace orv::test {

class ClockedPlatform final : public ForwardingPlatform {
public:
    ClockedPlatform(Platform& real, std::int64_t nowNs) : ForwardingPlatform(real), now_(nowNs) {}

    void SetNow(std::int64_t ns) { now_ = ns; }
    void Advance(std::int64_t ns) { now_ += ns; }

    std::int64_t NowNs() override { return now_; }

private:
    std::atomic<std::int64_t> now_;
};

} // namespace orv::test
