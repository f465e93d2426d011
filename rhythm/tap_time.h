// Moments of taps on the monotonic clock.
//
// MIDI input and the microphone stamp their events on the monotonic clock themselves (the
// MIDI queue's time of arrival, the capture buffer's time), so their taps are recorded with
// those stamps. Key and mouse events carry a time stamp of the window system's own clock in
// milliseconds; SourceClockMap maps it onto the monotonic clock. Events reach the UI thread
// some time after their stamp; the smallest such delay seen is the offset between the clocks,
// so a UI thread that handles a tap late does not move the tap.
#pragma once

#include <cstdint>

namespace vl {

class SourceClockMap {
  public:
    // The offset may grow by at most this much per second of arrivals: it follows a source
    // clock that runs slow (drift) but not a UI thread that is busy for a while.
    static constexpr int64_t kDriftNsPerSecond = 1'000'000;
    // A stamp that maps more than this far before its arrival means the source clock jumped
    // (wrapped or was reset): the offset is learned again.
    static constexpr int64_t kJumpNs = 2'000'000'000;

    explicit SourceClockMap(int64_t stampUnitNs = 1'000'000) : unitNs_(stampUnitNs) {}

    // The moment on the monotonic clock of an event stamped `stamp` (in the source's units)
    // that the UI thread received at `arrivalNs` (monotonic).
    int64_t ToMonotonic(int64_t stamp, int64_t arrivalNs);
    void Reset() { known_ = false; }

  private:
    int64_t unitNs_;
    bool known_ = false;
    int64_t offsetNs_ = 0;  // monotonic minus source time, at the least delay seen
    int64_t lastArrivalNs_ = 0;
};

}  // namespace vl
