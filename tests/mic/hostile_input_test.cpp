// Sound files from elsewhere can hold any bytes: the WAV reader and the rate converter keep
// every value within full scale and never turn a non-number into a sample.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "sound/mic_resample.h"
#include "sound/mic_wav.h"

namespace vl {
namespace {

// A 64-bit float WAV with these samples, `channels` interleaved.
std::vector<uint8_t> FloatWav64(const std::vector<double>& samples, int channels, uint32_t rate) {
    std::vector<uint8_t> w;
    auto u16 = [&w](uint16_t v) {
        w.push_back(static_cast<uint8_t>(v));
        w.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    };
    auto tag = [&w](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 8);
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(3);  // IEEE float
    u16(static_cast<uint16_t>(channels));
    u32(rate);
    u32(rate * channels * 8);
    u16(static_cast<uint16_t>(channels * 8));
    u16(64);
    tag("data");
    u32(data);
    for (double s : samples) {
        uint8_t b[8];
        std::memcpy(b, &s, 8);
        w.insert(w.end(), b, b + 8);
    }
    return w;
}

TEST(HostileSound, FloatSamplesBeyondFullScaleAreClippedWhenRead) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The reproducer: finite samples far beyond the float range, +1e300 next to -1e300.
    const MonoSound mono =
        ParseWavMono(FloatWav64({1e300, -1e300, 0.25, nan, inf, -inf, 1.5, -1.0}, 1, 48000));
    EXPECT_EQ(mono.samples,
              (std::vector<float>{1.0f, -1.0f, 0.25f, 0.0f, 1.0f, -1.0f, 1.0f, -1.0f}));
    // Channels are clipped before they are mixed: two loud channels make full scale, not more.
    const MonoSound stereo = ParseWavMono(FloatWav64({1e300, 1e300, 1e300, -1e300}, 2, 48000));
    EXPECT_EQ(stereo.samples, (std::vector<float>{1.0f, 0.0f}));
}

TEST(HostileSound, TheRateConverterClipsItsInputAndNeverCastsANonNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MicRateConverter c(44100);
    // A second each of +inf, NaN and -inf: read as full scale, silence, full scale below.
    const int n = 44100;
    std::vector<float> in;
    in.insert(in.end(), n, inf);
    in.insert(in.end(), n, nan);
    in.insert(in.end(), n, -inf);
    std::vector<int16_t> out(c.MaxOutputFor(3 * n));
    const int made = c.Convert(in.data(), 3 * n, out.data());
    ASSERT_GT(made, 3 * 11025 - 200);
    // Well inside each second, away from the steps (the kernel rings near them).
    for (int j = 1000; j < 10000; ++j) {
        EXPECT_GE(out[j], 32700) << j;
        EXPECT_EQ(out[11025 + j], 0) << j;
        EXPECT_LE(out[2 * 11025 + j], -32700) << j;
    }
}

}  // namespace
}  // namespace vl
