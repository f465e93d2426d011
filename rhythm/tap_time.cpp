/*
 * Maps source stamps to monotonic time with a running offset that drops at once when an event
 * arrives with less delay, but rises only slowly.
 */
#include "rhythm/tap_time.h"

#include <algorithm>

namespace vl {

int64_t SourceClockMap::ToMonotonic(int64_t stamp, int64_t arrivalNs) {
    const int64_t stampNs = stamp * unitNs_;
    const int64_t sample = arrivalNs - stampNs;  // the offset if this event came without delay
    if (!known_ || stampNs + offsetNs_ < arrivalNs - kJumpNs) {
        offsetNs_ = sample;
        known_ = true;
    } else {
        const int64_t elapsed = std::max<int64_t>(0, arrivalNs - lastArrivalNs_);
        // Dividing by 1000 first keeps the product small. One second between arrivals lets the
        // offset rise by 1,000,000 ns, or 1 ms.
        const int64_t allowed = offsetNs_ + elapsed / 1000 * kDriftNsPerSecond / 1'000'000;
        offsetNs_ = std::min(allowed, sample);
    }
    lastArrivalNs_ = arrivalNs;
    return stampNs + offsetNs_;
}

}  // namespace vl
