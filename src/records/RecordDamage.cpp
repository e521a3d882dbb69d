#include "records/RecordDamage.h"

#include "records/RecordFile.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace orv {

namespace {

// Record files are read by the user interface thread and by the workers alike.
std::mutex gMutex;
bool gWatching = false;
std::vector<DamagedRecord> gMet;
std::vector<Path> gNoted; // once a watch, also those that could not be moved

} // namespace

RecordDamageWatch::RecordDamageWatch() {
    std::lock_guard lock(gMutex);
    if (gWatching)
        return;
    gWatching = true;
    active_ = true;
    gMet.clear();
    gNoted.clear();
}

RecordDamageWatch::~RecordDamageWatch() {
    if (!active_)
        return;
    std::lock_guard lock(gMutex);
    gWatching = false;
    gMet.clear();
    gNoted.clear();
}

std::vector<DamagedRecord> RecordDamageWatch::Take() {
    std::lock_guard lock(gMutex);
    if (!active_)
        return {};
    // One that was moved may be met again only when it comes back, damaged anew.
    for (const DamagedRecord& met : gMet)
        if (!met.aside.empty())
            std::erase(gNoted, met.file);
    return std::exchange(gMet, {});
}

bool NoteDamagedRecord(Platform& platform, const Path& file, std::size_t line, bool setAside) {
    std::lock_guard lock(gMutex);
    if (!gWatching || file.empty())
        return false;
    // Told of once a watch, however often it is met.
    const bool known = std::find(gNoted.begin(), gNoted.end(), file) != gNoted.end();
    DamagedRecord met{.file = file, .line = line};
    bool moved = false;
    if (setAside) {
        // Kept aside under the lock: two readers meeting it at once move it once.
        auto aside = SetRecordAside(platform, file);
        if (aside) {
            met.aside = *aside;
            moved = true;
        } else if (IsNotFound(aside.error())) {
            return true; // gone meanwhile
        } else {
            met.error = aside.error();
        }
    }
    if (!known) {
        gNoted.push_back(file);
        gMet.push_back(std::move(met));
    }
    return moved;
}

} // namespace orv
