// The clocks the program reads, injectable so tests can run time by hand.
#pragma once

#include <cstdint>

#include "base/datetime.h"

namespace vl {

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic time in nanoseconds (CLOCK_MONOTONIC): the one time base of the player,
    // MIDI input stamps, microphone buffers and tap times.
    virtual int64_t MonotonicNs() const = 0;
    // The local wall-clock date-time.
    virtual TDateTime Now() const = 0;

    int64_t MonotonicMs() const { return MonotonicNs() / 1000000; }
};

class SystemClock : public Clock {
  public:
    int64_t MonotonicNs() const override;
    TDateTime Now() const override;
};

// A clock that moves only when told.
class ManualClock : public Clock {
  public:
    int64_t MonotonicNs() const override { return ns_; }
    TDateTime Now() const override { return now_ + ns_ / 86400e9; }
    void AdvanceMs(int64_t ms) { ns_ += ms * 1000000; }
    void AdvanceNs(int64_t ns) { ns_ += ns; }
    void SetMonotonicNs(int64_t ns) { ns_ = ns; }
    void SetNow(TDateTime base) { now_ = base; }

  private:
    int64_t ns_ = 0;
    TDateTime now_ = 46000.5;  // 2025-12-09 12:00
};

Clock& DefaultClock();
// Replaces the program's clock; nullptr restores the system clock.
void SetDefaultClock(Clock* clock);

}  // namespace vl
