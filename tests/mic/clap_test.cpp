// Clap detection: one clap per clap in any room, close claps, the floor that follows the room,
// the moment, tones, metronome clicks and rising noise that are no claps, the meter.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/clap_detect.h"
#include "sound/mic_file_capture.h"
#include "sound/midi_recording.h"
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

// The clap sensitivity moves how far above the room's floor a clap must rise: every value
// 0..9 has its own distance, higher ones smaller.
TEST(ClapThreshold, SensitivityMovesTheDistanceAboveTheFloor) {
    for (int s = 1; s <= 9; ++s)
        EXPECT_LT(ClapRiseOverFloorDb(ClapThreshold(s)), ClapRiseOverFloorDb(ClapThreshold(s - 1)))
            << s;
    EXPECT_GT(ClapRiseOverFloorDb(ClapThreshold(9)), 2.0);  // still above the noise's wobble
    // the threshold a fresh microphone opens with lies next to the default's
    EXPECT_NEAR(ClapRiseOverFloorDb(23), ClapRiseOverFloorDb(ClapThreshold(2)), 0.5);

    // A clap that rises only a little above loud room noise: heard by the most sensitive
    // setting, not by the least.
    MonoSound room = vltest::Noise(44100, 1.0, -30, 3);
    vltest::Mix(room, vltest::Clap(44100, -18), 0.5);
    EXPECT_EQ(ClapMoments(room, 9).size(), 1u);
    EXPECT_TRUE(ClapMoments(room, 0).empty());
}

// The default setting follows the room: a faint clap in a quiet room and a clap in loud noise
// are both heard, each once.
TEST(ClapDetection, DefaultHearsFaintClapsInQuietAndClapsInNoise) {
    struct Case {
        double clapDbfs, noiseDbfs;
    } cases[] = {{-36, -75}, {-42, -75}, {-6, -75}, {-10, -30}, {-20, -40}};
    for (const Case& c : cases) {
        MonoSound s = vltest::Noise(48000, 1.2, c.noiseDbfs, 4);
        vltest::Mix(s, vltest::Clap(48000, c.clapDbfs, 9), 0.3);
        vltest::Mix(s, vltest::Clap(48000, c.clapDbfs - 1, 10), 0.8);
        const auto claps = ClapMoments(s, 2);
        ASSERT_EQ(claps.size(), 2u) << c.clapDbfs << " in " << c.noiseDbfs;
        EXPECT_NEAR(claps[0], 300, 1.5);
        EXPECT_NEAR(claps[1], 800, 1.5);
    }
}

TEST(ClapDetection, ClapsCloseTogetherAreTwo) {
    for (double gap : {0.025, 0.06, 0.12}) {
        MonoSound s = vltest::Noise(44100, 0.8, -70, 2);
        vltest::Mix(s, vltest::Clap(44100, -10, 1), 0.3);
        vltest::Mix(s, vltest::Clap(44100, -11, 2), 0.3 + gap);
        const auto claps = ClapMoments(s, 2);
        ASSERT_EQ(claps.size(), 2u) << gap;
        EXPECT_NEAR(claps[1] - claps[0], gap * 1000, 1.5) << gap;
    }
}

// Two claps of one pair of hands ring at the same resonance, so that the second, 25 or 40 ms
// after the first, looks like it after a shift; it is struck with fresh noise, though, which
// an echo of the first is not.
TEST(ClapDetection, TheSecondClapOfTheSameHandsIsAClapAndAnEchoOfTheFirstIsNot) {
    for (uint64_t seed : {21, 23, 25, 27})
        for (double gap : {0.025, 0.04}) {
            const MonoSound first = vltest::Clap(44100, -10, seed, 1100, 400);
            MonoSound two = vltest::Noise(44100, 0.8, -70, 3);
            vltest::Mix(two, first, 0.3);
            vltest::Mix(two, vltest::Clap(44100, -10.5, seed + 1, 1100, 400), 0.3 + gap);
            const auto claps = ClapMoments(two, 2);
            ASSERT_EQ(claps.size(), 2u) << seed << " " << gap;
            EXPECT_NEAR(claps[1] - claps[0], gap * 1000, 1.5) << seed << " " << gap;

            MonoSound echo = vltest::Noise(44100, 0.8, -70, 3);
            vltest::Mix(echo, vltest::WithEcho(first, gap, 0.85), 0.3);
            EXPECT_EQ(ClapMoments(echo, 2).size(), 1u) << seed << " " << gap;
        }
}

// A clap that the room answers 8 or 10 ms later repeats itself at that lag as a voice does,
// but it dies away and the echo is quieter: it is a clap. A buzzing voice that starts at once
// keeps its level and is none.
TEST(ClapDetection, AClapRepeatedByAnEarlyEchoIsAClapAndABuzzIsNot) {
    for (uint64_t seed : {33, 35, 37})
        for (double delay : {0.008, 0.010}) {
            MonoSound s = vltest::Noise(48000, 0.8, -70, 4);
            vltest::Mix(s, vltest::WithEcho(vltest::Clap(48000, -8, seed, 1300, 1000), delay, 0.5),
                        0.3);
            const auto claps = ClapMoments(s, 2);
            ASSERT_EQ(claps.size(), 1u) << seed << " " << delay;
            EXPECT_NEAR(claps[0], 300, 1.5);
        }
    for (double hz : {110.0, 160.0, 230.0}) {
        MonoSound buzz = vltest::Tone(hz, std::vector<double>(40, 1.0), 44100, 0.4, -14);
        MonoSound s = vltest::Silence(44100, 1.0);
        vltest::Mix(s, buzz, 0.3);
        EXPECT_TRUE(ClapMoments(s, 2).empty()) << hz;
    }
}

// A room's echoes and its ringing tail are part of the clap; the next clap in the same room
// is heard again.
TEST(ClapDetection, ReverberantRoomGivesOneClapPerClap) {
    for (double rt60 : {0.3, 0.6, 1.0}) {
        MonoSound s = vltest::Noise(48000, 2.0, -70, 6);
        vltest::Mix(s, vltest::InRoom(vltest::Clap(48000, -8, 3), rt60, 1), 0.3);
        vltest::Mix(s, vltest::InRoom(vltest::Clap(48000, -9, 4), rt60, 2), 0.45);
        vltest::Mix(s, vltest::InRoom(vltest::Clap(48000, -8, 5), rt60, 3), 1.4);
        const auto claps = ClapMoments(s, 2);
        ASSERT_EQ(claps.size(), 3u) << rt60;
        EXPECT_NEAR(claps[0], 300, 1.5);
        EXPECT_NEAR(claps[1], 450, 1.5);
        EXPECT_NEAR(claps[2], 1400, 1.5);
    }
}

// A metronome leaking in from the loudspeaker between the claps is not clapped, whether its
// clicks are ticks or wood-block-like tones, 6 to 12 dB under the claps or alone.
TEST(ClapDetection, MetronomeUnderTheClapsIsNotAClap) {
    MonoSound s = vltest::Noise(44100, 2.2, -72, 8);
    for (int k = 0; k < 4; ++k) {
        vltest::Mix(s, vltest::Clap(44100, -6 - k % 2, 20 + k), 0.2 + 0.5 * k);
        vltest::Mix(s, vltest::Tick(44100, -12 - 3 * (k % 3)), 0.45 + 0.5 * k);
        vltest::Mix(s, vltest::Beep(1500, 44100, 0.05, -20), 0.33 + 0.5 * k);
    }
    const auto claps = ClapMoments(s, 2);
    ASSERT_EQ(claps.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(claps[k], 200 + 500 * k, 1.5);

    MonoSound ticks = vltest::Noise(44100, 1.5, -72, 9);
    for (int k = 0; k < 5; ++k)
        vltest::Mix(ticks, vltest::Tick(44100, -10), 0.2 + 0.25 * k);
    EXPECT_TRUE(ClapMoments(ticks, 2).empty());
}

// A loudspeaker plays a metronome's click the same way every time, so a click that sounds like
// a clap is taken for one only the first time; claps, never alike, are all heard.
TEST(ClapDetection, ASoundPlayedAgainIsNoClap) {
    MonoSound again = vltest::Noise(44100, 3.0, -72, 12);
    MonoSound claps = again;
    const MonoSound click = vltest::Clap(44100, -12, 40);
    for (int k = 0; k < 5; ++k) {
        vltest::Mix(again, click, 0.2 + 0.55 * k);
        vltest::Mix(claps, vltest::Clap(44100, -12, 41 + k), 0.2 + 0.55 * k);
    }
    const auto heard = ClapMoments(again, 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], 200, 1.5);
    EXPECT_EQ(ClapMoments(claps, 2).size(), 5u);
}

// The claps heard while a player hands out metronome clicks due at `clicksMs` (each 150 ms
// ahead, as the program's player does) to a microphone that expects them, or not, offsetMs
// after their moment.
std::vector<double> ClapMomentsWithClicks(const MonoSound& sound,
                                          const std::vector<double>& clicksMs, bool expect,
                                          double offsetMs) {
    RecordingUiPoster log;
    SoundFileCapture capture(sound);
    Microphone mic(capture, log);
    mic.SetCpuSpeedProbe(nullptr);
    mic.ApplyConfig({});
    mic.ExpectClicks(expect, std::llround(offsetMs * 1e6));
    EXPECT_TRUE(mic.StartMicrophone(5));
    std::vector<double> ms;
    size_t told = 0;
    for (;;) {
        while (told < clicksMs.size() &&
               std::llround(clicksMs[told] * 1e6) <= capture.NextBlockNs() + 150'000'000)
            mic.ClickDue(std::llround(clicksMs[told++] * 1e6));
        if (!capture.PushBlock()) break;
        for (const UiEvent& e : log.Take())
            if (e.type == kEvMicClap) ms.push_back(e.timeNs / 1e6);
    }
    return ms;
}

// A metronome through a loudspeaker whose clicks are bursts of noise, each a little different
// (as a cheap speaker and a moving listener make them), is taken for claps when the detector
// does not know when it clicks. Told when each click will be heard (here 12 ms off the truth,
// as the program knows its delays only roughly), it hears no clap from the metronome alone,
// not even from the first clicks, yet every clap on the beat 6 dB above the clicks, and one
// between the beats.
TEST(ClapDetection, ToldWhenTheMetronomeClicksItHearsOnlyTheClaps) {
    const double rate = 44100;
    std::vector<double> due;  // on the player; heard 40 ms later
    MonoSound metronome = vltest::Noise(rate, 4.6, -72, 30);
    for (int k = 0; k < 8; ++k) {
        due.push_back(300 + 520 * k);
        vltest::Mix(metronome, vltest::Clap(rate, k % 4 == 0 ? -15 : -18, 60 + k),
                    (due.back() + 40) / 1000);
    }
    EXPECT_FALSE(ClapMomentsWithClicks(metronome, due, false, 0).empty());
    EXPECT_TRUE(ClapMomentsWithClicks(metronome, due, true, 40 + 12).empty());

    // after the lead-in bar (four clicks), claps on beats 5..8 a few ms off the click, 6 dB
    // above the loudest click (the accent), and one between beats 6 and 7
    MonoSound claps = metronome;
    std::vector<double> onsets;
    for (int k = 4; k < 8; ++k) {
        onsets.push_back(due[k] + 40 + (k - 5) * 5);
        vltest::Mix(claps, vltest::Clap(rate, -9, 80 + k), onsets.back() / 1000);
    }
    onsets.insert(onsets.begin() + 2, due[5] + 40 + 260);
    vltest::Mix(claps, vltest::Clap(rate, -9, 90), onsets[2] / 1000);
    const auto heard = ClapMomentsWithClicks(claps, due, true, 40 - 12);
    ASSERT_EQ(heard.size(), onsets.size());
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(heard[i], onsets[i], 1.5) << i;
}

// A metronome that beeps rings at one frequency: by its loudest millisecond a beep is about as
// loud as a clap 6 to 9 dB above it by the peak, but the clap brings power where the beep has
// none. A clap on the beat that went unheard must not be learned as the beep, or the claps on
// the beats after it go unheard as well.
TEST(ClapDetection, EveryClapOnTheBeatsOfABeepingMetronomeIsHeard) {
    const double rate = 44100;
    for (double clapDb : {-12.0, -11.0, -10.0}) {
        std::vector<double> due;
        MonoSound s = vltest::Noise(rate, 6.6, -72, 31);
        for (int k = 0; k < 12; ++k) {
            due.push_back(300 + 520 * k);
            vltest::Mix(s, vltest::Beep(1500, rate, 0.06, k % 4 == 0 ? -21.0 : -24.0),
                        (due.back() + 40) / 1000);
        }
        std::vector<double> onsets;
        for (int k = 4; k < 12; ++k) {
            onsets.push_back(due[k] + 40 + (k % 3 - 1) * 4);
            vltest::Mix(s, vltest::Clap(rate, clapDb, 100 + k), onsets.back() / 1000);
        }
        const auto heard = ClapMomentsWithClicks(s, due, true, 40 + 10);
        ASSERT_EQ(heard.size(), onsets.size()) << clapDb;
        for (size_t i = 0; i < onsets.size(); ++i)  // over the beep's own attack: 2.5 ms
            EXPECT_NEAR(heard[i], onsets[i], 2.5) << clapDb << " " << i;
    }
}

// Noise that keeps rising (a fan speeding up, traffic coming nearer) is followed by the floor.
TEST(ClapDetection, SlowlyRisingNoiseIsNoClap) {
    MonoSound s = vltest::Noise(22050, 6.0, -70, 11);
    for (size_t i = 0; i < s.samples.size(); ++i)  // 40 dB in 6 s
        s.samples[i] *= static_cast<float>(std::pow(10.0, 40.0 * i / s.samples.size() / 20));
    for (int sensitivity : {2, 9})
        EXPECT_TRUE(ClapMoments(s, sensitivity).empty()) << sensitivity;
}

TEST(ClapDetection, TonesAreNotClaps) {
    MonoSound s = vltest::Silence(44100, 1.0);
    // beeps as a loudspeaker gives them: a 2 ms rise, no click
    vltest::Mix(s, vltest::Beep(1000, 44100, 0.12, -6), 0.2);
    vltest::Mix(s, vltest::Beep(2500, 44100, 0.12, -6), 0.6);
    for (int sensitivity : {2, 9})
        EXPECT_TRUE(ClapMoments(s, sensitivity).empty());
}

// The floor falls at once to a quieter room and follows a louder one up slowly; the onset of
// loud noise is one clap, not a clap per buffer.
TEST(ClapDetector, FloorFollowsTheRoomAndConstantNoiseIsOneClap) {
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
    const MonoSound loud = vltest::Noise(11025, 4.0, -10, 2);
    auto feed = [&](const MonoSound& s, int& index) {
        std::vector<int16_t> buf(128);
        for (size_t at = 0; at + 128 <= s.samples.size(); at += 128, ++index) {
            for (int k = 0; k < 128; ++k)
                buf[k] = static_cast<int16_t>(std::lround(s.samples[at + k] * 32767));
            d.FindClap(buf.data(), index % 16, 0, 1e9 / 11025, listener);
        }
    };
    int index = 0;
    EXPECT_EQ(d.Floor(), 65535);  // nothing heard yet
    feed(quiet, index);
    const double quietFloor = d.Floor();
    EXPECT_LT(quietFloor, 1.0);
    feed(loud, index);
    EXPECT_GT(d.Floor(), 30 * quietFloor);  // 50 dB louder: most of the way up after 4 s
    EXPECT_EQ(listener.claps, 1);           // its start rose above the floor, once
    EXPECT_EQ(listener.levels, (index + 7) / 8);
    EXPECT_EQ(listener.values.front(), 1);  // nearest(12 log2(26) - 55): quiet
    EXPECT_GT(listener.values.back(), 40);
    feed(quiet, index);
    EXPECT_LT(d.Floor(), 1.5 * quietFloor);  // quiet again: the floor is back down at once
    EXPECT_EQ(listener.claps, 1);
    d.Reset();
    EXPECT_EQ(d.Floor(), 65535);
    EXPECT_TRUE(d.Armed());
}

}  // namespace
}  // namespace vl
