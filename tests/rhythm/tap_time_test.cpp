#include <gtest/gtest.h>

#include "rhythm/tap_time.h"

namespace vl {
namespace {

constexpr int64_t kMs = 1'000'000;

// Key events stamped in milliseconds of the window system's clock, which runs 5 s behind the
// monotonic clock here; each arrives with a delay.
TEST(TapTime, LateArrivalsDoNotMoveTaps) {
    SourceClockMap map;
    const int64_t offset = 5000 * kMs;
    // stamp (ms), delay of the UI thread (ms)
    const int64_t taps[][2] = {{1000, 3}, {1500, 120}, {2000, 2}, {2500, 300}, {3000, 4}};
    int64_t previous = 0;
    for (const auto& t : taps) {
        const int64_t arrival = t[0] * kMs + offset + t[1] * kMs;
        const int64_t mapped = map.ToMonotonic(t[0], arrival);
        // Never later than the least delay seen (3 ms, then 2 ms) and the drift allowance
        // (1 ms per second), however late the event came.
        EXPECT_LE(mapped - (t[0] * kMs + offset), 5 * kMs) << t[0];
        EXPECT_GE(mapped - (t[0] * kMs + offset), 0) << t[0];
        if (previous) {
            EXPECT_NEAR(mapped - previous, 500 * kMs, 2 * kMs);
        }
        previous = mapped;
    }
}

TEST(TapTime, FollowsASlowSourceClockAndAJump) {
    SourceClockMap map;
    // The source clock loses 0.5 ms per second: the offset grows, and the map follows it.
    int64_t mapped = 0, truth = 0;
    for (int s = 0; s <= 600; s += 10) {
        const int64_t stamp = s * 1000 - s / 2;  // ms of the slow clock
        truth = static_cast<int64_t>(s) * 1000 * kMs;
        mapped = map.ToMonotonic(stamp, truth + 1 * kMs);
    }
    EXPECT_NEAR(static_cast<double>(mapped - truth), 0.0, 2.0 * kMs);
    // The source clock wraps to 0: the offset is learned again.
    const int64_t arrival = truth + 1000 * kMs;
    EXPECT_NEAR(static_cast<double>(map.ToMonotonic(7, arrival)), static_cast<double>(arrival),
                1.0);
}

}  // namespace
}  // namespace vl
