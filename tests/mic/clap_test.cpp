// Clap detection: one clap per clap, the quiet time, the floor, the moment, tones, the meter.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/clap_detect.h"
#include "tests/mic/mic_signals.h"

namespace vl {
namespace {

std::vector<double> ClapMoments(const MonoSound& sound, int sensitivity, int blockFrames = 256,
                                int64_t startNs = 0) {
    MicConfig c;
    c.clapSensitivity = sensitivity;
    std::vector<UiEvent> events;
    vltest::PlayToMicrophone(sound, 5, c, &events, blockFrames, startNs);
    std::vector<double> ms;
    for (const auto& e : events) {
        if (e.type != kEvMicClap) continue;
        EXPECT_EQ(e.param1, 1000);
        EXPECT_EQ(e.param2, e.timeNs / 1000000);
        ms.push_back(e.timeNs / 1e6);
    }
    return ms;
}

TEST(ClapThreshold, TableRunsFromLoudToFaintClaps) {
    EXPECT_EQ(ClapThreshold(2), 25);  // the threshold the program always started with
    for (int s = 1; s <= 9; ++s)
        EXPECT_LT(ClapThreshold(s), ClapThreshold(s - 1));
    EXPECT_EQ(ClapThreshold(-3), ClapThreshold(0));
    EXPECT_EQ(ClapThreshold(12), ClapThreshold(9));
}

TEST(ClapDetection, OneClapAfterSilenceAtItsAttack) {
    for (double rate : {48000.0, 44100.0, 16000.0}) {
        MonoSound s = vltest::Silence(rate, 1.0);
        vltest::Mix(s, vltest::Clap(rate, -6), 0.4321);
        const auto claps = ClapMoments(s, 2);
        ASSERT_EQ(claps.size(), 1u) << rate;
        EXPECT_NEAR(claps[0], 432.1, 1.0) << rate;
    }
}

// The moment comes from the capture time of the samples: a later start of the capture clock
// moves it exactly, and the size of the device's blocks does not matter.
TEST(ClapDetection, MomentFollowsTheCaptureClockNotTheBlocks) {
    MonoSound s = vltest::Silence(44100, 0.8);
    vltest::Mix(s, vltest::Clap(44100, -10), 0.3);
    const auto small = ClapMoments(s, 2, 64, 5'000'000'000);
    const auto large = ClapMoments(s, 2, 4410, 5'000'000'000);
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_NEAR(small[0], 5300.0, 1.0);
    EXPECT_NEAR(small[0], large[0], 0.05);
}

TEST(ClapDetection, QuietTimeBeforeTheNextClap) {
    MonoSound s = vltest::Silence(48000, 1.2);
    vltest::Mix(s, vltest::Clap(48000, -6, 1), 0.2);
    vltest::Mix(s, vltest::Clap(48000, -6, 2), 0.215);  // within the ringing of the first
    vltest::Mix(s, vltest::Clap(48000, -6, 3), 0.6);
    vltest::Mix(s, vltest::Clap(48000, -6, 4), 0.75);  // 150 ms later: heard
    const auto claps = ClapMoments(s, 2);
    ASSERT_EQ(claps.size(), 3u);
    EXPECT_NEAR(claps[0], 200, 1);
    EXPECT_NEAR(claps[1], 600, 1);
    EXPECT_NEAR(claps[2], 750, 1);
}

// A clap's sensitivity decides how faint a clap is still heard, and 2 ignores a metronome
// leaking in 15 dB below loud claps.
TEST(ClapDetection, SensitivityAndLevel) {
    MonoSound faint = vltest::Silence(48000, 0.6);
    vltest::Mix(faint, vltest::Noise(48000, 0.6, -70, 9));
    vltest::Mix(faint, vltest::Clap(48000, -30), 0.25);
    EXPECT_TRUE(ClapMoments(faint, 2).empty());
    EXPECT_EQ(ClapMoments(faint, 9).size(), 1u);

    MonoSound leak = vltest::Silence(48000, 0.6);
    vltest::Mix(leak, vltest::Clap(48000, -20, 11), 0.25);
    EXPECT_TRUE(ClapMoments(leak, 2).empty());
    EXPECT_EQ(ClapMoments(leak, 6).size(), 1u);
}

TEST(ClapDetection, TonesAreNotClaps) {
    MonoSound s = vltest::Silence(44100, 1.0);
    // beeps as a loudspeaker gives them: a 2 ms rise, no click
    vltest::Mix(s, vltest::Beep(1000, 44100, 0.12, -6), 0.2);
    vltest::Mix(s, vltest::Beep(2500, 44100, 0.12, -6), 0.6);
    for (int sensitivity : {2, 9})
        EXPECT_TRUE(ClapMoments(s, sensitivity).empty());
}

TEST(ClapDetector, FloorOnlyFallsAndConstantNoiseIsOneClap) {
    ClapDetector d;
    d.Reset();
    d.SetSensitivity(2);
    struct Listener : ClapListener {
        int claps = 0, levels = 0;
        std::vector<int> values;
        void OnClap(int64_t) override { ++claps; }
        void OnClapLevel(int level) override {
            ++levels;
            values.push_back(level);
        }
    } listener;
    const MonoSound quiet = vltest::Noise(11025, 0.5, -60, 1);
    const MonoSound loud = vltest::Noise(11025, 1.0, -10, 2);
    auto feed = [&](const MonoSound& s, int& index) {
        std::vector<int16_t> buf(128);
        for (size_t at = 0; at + 128 <= s.samples.size(); at += 128, ++index) {
            for (int k = 0; k < 128; ++k)
                buf[k] = static_cast<int16_t>(std::lround(s.samples[at + k] * 32767));
            d.FindClap(buf.data(), index % 16, 0, 1e9 / 11025, listener);
        }
    };
    int index = 0;
    feed(quiet, index);
    const double quietFloor = d.Floor();
    EXPECT_LT(quietFloor, 1.0);
    feed(loud, index);
    EXPECT_EQ(d.Floor(), quietFloor);  // the loud noise never raises it
    EXPECT_EQ(listener.claps, 1);      // its start rose above the floor, once
    EXPECT_EQ(listener.levels, (index + 7) / 8);
    EXPECT_EQ(listener.values.front(), 1);  // nearest(12 log2(26) - 55): quiet
    EXPECT_GT(listener.values.back(), 40);
    d.Reset();
    EXPECT_EQ(d.Floor(), 65535);
    EXPECT_TRUE(d.Armed());
}

}  // namespace
}  // namespace vl
