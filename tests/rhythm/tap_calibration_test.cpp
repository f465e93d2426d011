// Tap latency against clicks: median offset, spread, strays and the files with nothing to use.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rhythm/tap_calibration.h"

namespace vl {
namespace {

// Sixteen taps on clicks every 500 ms, each `late` ms late plus a wobble of up to 5 ms.
std::vector<double> Taps(double late, double period = 500) {
    const double wobble[] = {-5, 3, 5, -2, 0, 4, -4, 1, -3, 5, -5, 2, -1, 0, 3, -5};
    std::vector<double> t;
    for (int k = 0; k < 16; ++k)
        t.push_back(k * period + late + wobble[k]);
    return t;
}

TEST(TapCalibration, MedianOffsetAndSpread) {
    struct Case {
        double late;
        int tempo;
    };
    for (const Case c : {Case{30, 120}, Case{-40, 120}, Case{0, 120}, Case{110, 60}}) {
        SCOPED_TRACE(c.late);
        const TapCalibration r = CalibrateTaps(Taps(c.late, 60000.0 / c.tempo), c.tempo);
        EXPECT_NEAR(r.offsetMs, c.late, 2);
        EXPECT_GT(r.spreadMs, 1);
        EXPECT_LE(r.spreadMs, 5);
        EXPECT_EQ(r.used, 16);
        EXPECT_EQ(r.strays, 0);
    }
}

TEST(TapCalibration, StraysAreLeftOutAndDoNotMoveTheOffset) {
    std::vector<double> t = Taps(30);
    t.push_back(250);   // half way between two clicks
    t.push_back(3180);  // 180 ms after a click: beyond a third of the period
    t.push_back(4400);  // a double tap 100 ms before a click: kept, but the median holds
    const TapCalibration r = CalibrateTaps(t);
    EXPECT_EQ(r.strays, 2);
    EXPECT_EQ(r.used, 17);
    EXPECT_NEAR(r.offsetMs, 30, 2);
    EXPECT_LE(r.spreadMs, 6);
}

TEST(TapCalibration, NothingToCalibrateFromIsAnError) {
    EXPECT_THROW(CalibrateTaps({}), CalibrationError);
    const std::vector<double> strays = {250, 750, 1250};
    EXPECT_THROW(CalibrateTaps(strays), CalibrationError);
    const std::vector<double> taps = Taps(0);
    EXPECT_THROW(CalibrateTaps(taps, 0), CalibrationError);
    EXPECT_THROW(CalibrateTaps(taps, 1001), CalibrationError);
    const std::vector<double> notNumbers = {NAN, INFINITY};
    EXPECT_THROW(CalibrateTaps(notNumbers), CalibrationError);
}

}  // namespace
}  // namespace vl
