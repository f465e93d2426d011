/*
 * Supplies the program's clock and random source. Each default getter returns the installed
 * replacement or, when that pointer is null, a built-in object. Replacements are borrowed, so they
 * must stay alive until another is set or null restores the built-in one.
 */
#include <time.h>

#include <random>

#include "base/clock.h"
#include "base/random.h"

namespace vl {

int64_t SystemClock::MonotonicNs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TDateTime SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FromUnixTime(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

namespace {
SystemClock gSystemClock;
Clock* gClock = nullptr;
RandomSource* gRandom = nullptr;

SeededRandom& SystemSeeded() {
    // Built at the first call; two 32-bit draws fill the 64-bit seed.
    static SeededRandom r((static_cast<uint64_t>(std::random_device{}()) << 32) ^
                          std::random_device{}());
    return r;
}
}  // namespace

Clock& DefaultClock() {
    return gClock ? *gClock : gSystemClock;
}
void SetDefaultClock(Clock* clock) {
    gClock = clock;
}

RandomSource& DefaultRandom() {
    return gRandom ? *gRandom : SystemSeeded();
}
void SetDefaultRandom(RandomSource* source) {
    gRandom = source;
}

}  // namespace vl
