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

#include <array>
#include <cstdint>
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

// Where a tap comes from; each input has a latency of its own (a key switch, a mouse button, a
// MIDI pad, the microphone's buffer).
enum class TapSource : int { kKeyboard = 0, kMouse = 1, kMidi = 2, kMicrophone = 3 };
inline constexpr int kTapSourceCount = 4;

// The measured latency of each input in milliseconds (positive: the taps come late), taken off
// every tap of that input before it is recorded.
struct TapLatencies {
    // A calibration further off than this is a mistake (taps on the wrong click), not latency.
    static constexpr int kLimitMs = 400;
    std::array<int, kTapSourceCount> ms{};

    int Of(TapSource s) const { return ms[static_cast<size_t>(s)]; }
    void Set(TapSource s, int latencyMs);
    // The moment the tap was made: `timeNs` less the input's latency.
    int64_t Correct(TapSource s, int64_t timeNs) const {
        return timeNs - static_cast<int64_t>(Of(s)) * 1'000'000;
    }
};

}  // namespace vl
