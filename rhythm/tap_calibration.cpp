/*
 * Turns a series of tap times into one latency and its spread. Each tap is reduced to its distance
 * from the nearest click, strays are counted and dropped, and the median is taken twice: over the
 * offsets, then over their distances from that first median. TapLatencies keeps such results per
 * input within a fixed limit.
 */
#include "rhythm/tap_calibration.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vl {

namespace {

// Works on its own copy, because nth_element reorders it; v must not be empty. For 10, 30, 20, 40
// the upper middle is 30, the largest value before it is 20, and the result is 25.
double Median(std::vector<double> v) {
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    const double upper = v[mid];
    if (v.size() % 2 == 1) return upper;
    const double lower = *std::max_element(v.begin(), v.begin() + mid);
    return (lower + upper) / 2;
}

}  // namespace

TapCalibration CalibrateTaps(std::span<const double> tapsMs, int tempo) {
    if (tempo < 1 || tempo > 1000)
        throw CalibrationError("tempo " + std::to_string(tempo) + " is not in 1..1000");
    if (tapsMs.empty()) throw CalibrationError("no taps to calibrate from");
    const double period = 60000.0 / tempo;
    TapCalibration c;
    std::vector<double> offsets;
    offsets.reserve(tapsMs.size());
    for (double t : tapsMs) {
        // A NaN would break the ordering that nth_element relies on.
        if (!std::isfinite(t)) {
            ++c.strays;
            continue;
        }
        // At tempo 120 the period is 500 ms: a tap at 1530 belongs to click 1500 with offset 30,
        // while one at 1700 is 200 away, beyond 166.7, and becomes a stray.
        const double click = std::max(0.0, std::round(t / period)) * period;
        const double offset = t - click;
        if (std::abs(offset) > period / 3) {
            ++c.strays;
            continue;
        }
        offsets.push_back(offset);
    }
    if (offsets.empty())
        throw CalibrationError("none of the " + std::to_string(tapsMs.size()) +
                               " taps lies within a third of a click period of a click");
    c.used = static_cast<int>(offsets.size());
    c.offsetMs = Median(offsets);
    std::vector<double> distances;
    distances.reserve(offsets.size());
    for (double o : offsets)
        distances.push_back(std::abs(o - c.offsetMs));
    c.spreadMs = Median(distances);
    return c;
}

void TapLatencies::Set(TapSource s, int latencyMs) {
    ms[static_cast<size_t>(s)] = std::clamp(latencyMs, -kLimitMs, kLimitMs);
}

}  // namespace vl
