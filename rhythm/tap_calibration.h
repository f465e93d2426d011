// Tap latency: how late (or early) a user's taps on one input come against clicks they tap
// along to, and how steady they are. The offset is subtracted from that input's taps before a
// clapped attempt is scored.
//
// Clicks sound every 60000 / tempo milliseconds from 0. Each tap is matched to its nearest
// click (a tap before 0 to the click at 0) and its offset is the tap time minus that click's.
// A tap further than a third of the click period from its nearest click cannot be told apart
// from a tap on the next click and is left out as a stray. With no tap kept (an empty file,
// or nothing but strays) there is nothing to calibrate from. The offset is the median of the kept
// offsets, the spread their median absolute deviation from it, so a few strays inside the window do
// not move either.
#pragma once

#include <span>
#include <stdexcept>
#include <string>

namespace vl {

struct TapCalibration {
    double offsetMs = 0;  // median offset: positive when the taps come late
    double spreadMs = 0;  // median distance of an offset from the median
    int used = 0;         // taps matched to a click
    int strays = 0;       // taps left out, too far from every click
};

// Thrown when there is nothing to calibrate from: no taps, no tap near a click, a tempo out of
// 1..1000.
class CalibrationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

TapCalibration CalibrateTaps(std::span<const double> tapsMs, int tempo = 120);

}  // namespace vl
