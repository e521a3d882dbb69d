#include "sync/HoldStore.h"

#include <algorithm>

namespace orv {

bool ExceedsDeletionGuard(std::size_t deletions, std::size_t entries, std::uint32_t percent) {
    if (percent == 0)
        return false;
    // Rounded up, so that 50 % of 21 entries takes 11 deletions.
    const std::size_t share = (entries * percent + 99) / 100;
    return deletions >= std::max<std::size_t>(10, share);
}

} // namespace orv
