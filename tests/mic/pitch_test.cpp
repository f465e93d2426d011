// Pitch detection: notes, cents, limits, level independence, the sensitivity scale, and no
// tones from clicks and claps.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/pitch_detect.h"
#include "tests/mic/mic_signals.h"

namespace vl {
namespace {

using vltest::PlayToMicrophone;

TEST(FreqToMidi, NotesCentsAndLimits) {
    struct Case {
        double hz, reference;
        int note, cents;
    } cases[] = {
        {440, 440, 69, 0},  {452, 440, 69, 46},    {428, 440, 69, -49}, {261.626, 440, 60, 0},
        {430, 430, 69, 0},  {440, 450, 69, -40},   {9.0, 440, 0, 0},    {9.01, 440, 2, -32},
        {12500, 440, 0, 0}, {12499, 440, 127, -6}, {0, 440, 0, 0},      {-5, 440, 0, 0},
    };
    for (const auto& c : cases) {
        int cents = 99;
        EXPECT_EQ(FreqToMidi(c.hz, c.reference, &cents), c.note) << c.hz << " Hz";
        EXPECT_EQ(cents, c.cents) << c.hz << " Hz";
    }
}

// Every analysis well inside a steady tone names `note` within `tolerance` cents of `cents`.
void ExpectSteady(const std::vector<vltest::PitchFrame>& frames, int note, int cents, int tolerance,
                  double fromSeconds, double toSeconds) {
    int checked = 0;
    for (const auto& f : frames) {
        const double end = f.endNs / 1e9;
        if (end < fromSeconds || end > toSeconds) continue;
        ++checked;
        EXPECT_EQ(f.result.midi, note) << "window ending at " << end << " s";
        EXPECT_NEAR(f.result.cents, cents, tolerance) << "window ending at " << end << " s";
    }
    EXPECT_GT(checked, 0);
}

// The Part's own cases, which its second-harmonic refinement got wrong.
TEST(PitchDetection, PureTonesNameTheirNoteAndCents) {
    for (double rate : {48000.0, 44100.0, 11025.0}) {
        ExpectSteady(PlayToMicrophone(vltest::Sine(440, rate, 1.2), 1, {}), 69, 0, 1, 0.2, 1.2);
        ExpectSteady(PlayToMicrophone(vltest::Sine(452, rate, 1.2), 1, {}), 69, 46, 1, 0.2, 1.2);
        ExpectSteady(PlayToMicrophone(vltest::Sine(428, rate, 1.2), 1, {}), 69, -49, 1, 0.2, 1.2);
    }
}

TEST(PitchDetection, WeakFundamentalsFormantsAndOddHarmonics) {
    struct Case {
        const char* what;
        double hz;
        std::vector<double> amps;
        int note;
    } cases[] = {
        // 110 Hz with no fundamental at all and the fourth harmonic loudest
        {"missing fundamental", 110, {0, 0.3, 0.6, 1.0, 0.5, 0.3, 0.2}, 45},
        // a sung vowel whose second harmonic sits on a formant, odd harmonics 20 dB down
        {"second harmonic on a formant", 554.37, {0.1, 1.0, 0.08, 0.3}, 73},
        // a clarinet-like tone: odd harmonics only
        {"odd harmonics", 196, {1, 0, 0.5, 0, 0.35, 0, 0.2}, 55},
        // a low string tone rich in harmonics
        {"low and rich", 82.41, {1, 0.8, 0.7, 0.6, 0.5, 0.45, 0.4, 0.35, 0.3, 0.3}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSteady(PlayToMicrophone(vltest::Tone(c.hz, c.amps, 44100, 1.2, -18), 1, {}), c.note,
                     0, 3, 0.2, 1.2);
    }
}

// An organ note with a rank a fifth above layered on it (partials at 1, 1.5, 2, 3, 4, 4.5, 5
// and 6 times the played note, as the synthesizer's church organ sounds from its upper
// middle on) repeats only at the octave below, where nothing sounds; it is named by the note
// played, in either window and under noise. With the odd harmonics of the octave below
// standing as well (its 5th and 7th), the octave below is the note: its fundamental is only
// missing.
TEST(PitchDetection, AFifthRankOverANoteIsNamedByThePlayedNote) {
    //                          k of the octave below: 1  2    3    4    5  6     7  8     9
    const std::vector<double> fifthRank{0, 0.5, 0.4, 1.0, 0, 0.25, 0, 0.28, 0.03, 0.11, 0, 0.2};
    std::vector<double> missingFundamental = fifthRank;
    missingFundamental[4] = 0.3;
    missingFundamental[6] = 0.2;
    for (int played : {60, 70, 76, 84}) {
        const double below = 440 * std::pow(2.0, (played - 12 - 69) / 12.0);
        for (bool large : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "note " << played << " large window " << large);
            MicConfig c;
            c.largeWindow = large;
            MonoSound organ = vltest::Tone(below, fifthRank, 44100, 1.2, -20);
            ExpectSteady(PlayToMicrophone(organ, 1, c), played, 0, 3, 0.45, 1.2);
            vltest::Mix(organ, vltest::Noise(44100, 1.2, -40, 9));
            ExpectSteady(PlayToMicrophone(organ, 1, c), played, 0, 3, 0.45, 1.2);
            ExpectSteady(
                PlayToMicrophone(vltest::Tone(below, missingFundamental, 44100, 1.2, -20), 1, c),
                played - 12, 0, 3, 0.45, 1.2);
        }
    }
}

TEST(PitchDetection, FrequencyRange) {
    MicConfig large;
    large.largeWindow = true;
    ExpectSteady(PlayToMicrophone(vltest::Sine(32.70, 44100, 1.6), 1, large), 24, 0, 3, 0.4, 1.6);
    ExpectSteady(PlayToMicrophone(vltest::Sine(2093.0, 44100, 1.0), 1, {}), 96, 0, 2, 0.2, 1.0);
}

TEST(PitchDetection, SilenceIsNoToneWithTheLowestMeterValue) {
    std::vector<UiEvent> others;
    const auto frames = PlayToMicrophone(vltest::Silence(48000, 0.8), 1, {}, &others);
    ASSERT_FALSE(frames.empty());
    for (const auto& f : frames) {
        EXPECT_EQ(f.result.midi, 0);
        EXPECT_EQ(f.result.level, 1);  // nearest(12 log2(1934) - 130)
    }
    int levels = 0;
    for (const auto& e : others) {
        if (e.type != kEvMicLevel) continue;
        ++levels;
        EXPECT_EQ(e.param1, 1);  // pitch mode
        EXPECT_EQ(e.param2, 1);
    }
    EXPECT_EQ(levels, static_cast<int>(frames.size()));
}

// The same sung tone from a faint to a loud level is found at the default sensitivity;
// noise, breath and consonant-like bursts at any level are not tones.
TEST(PitchDetection, ConfidenceDoesNotDependOnTheLevel) {
    const std::vector<double> voice{1, 0.6, 0.5, 0.4, 0.25, 0.2, 0.1};
    for (double dbfs : {-42.0, -30.0, -18.0, -6.0}) {
        SCOPED_TRACE(dbfs);
        ExpectSteady(PlayToMicrophone(vltest::Tone(196, voice, 48000, 1.0, dbfs), 1, {}), 55, 0, 3,
                     0.2, 1.0);
    }
    for (double dbfs : {-50.0, -30.0, -10.0, -3.0}) {
        for (const auto& f : PlayToMicrophone(vltest::Noise(48000, 1.0, dbfs, 3), 1, {}))
            EXPECT_EQ(f.result.midi, 0) << "noise at " << dbfs << " dBFS";
    }
    // consonant-like bursts: 20 ms of noise every 150 ms
    MonoSound bursts = vltest::Silence(44100, 1.0);
    for (int i = 0; i < 6; ++i)
        vltest::Mix(bursts, vltest::Noise(44100, 0.02, -12, 10 + i), 0.05 + 0.15 * i);
    for (const auto& f : PlayToMicrophone(bursts, 1, {}))
        EXPECT_EQ(f.result.midi, 0);
}

// Claps and metronome clicks ring, and a wood block or a beep rings at one pitch, but none of
// them lasts: at any sensitivity and window they are no tone. A tone started under them is.
TEST(PitchDetection, ClicksAndClapsAreNoTones) {
    MonoSound knocks = vltest::Noise(44100, 1.6, -75, 4);
    for (int i = 0; i < 8; ++i) {
        const double at = 0.05 + 0.19 * i;
        if (i % 3 == 0)
            vltest::Mix(knocks, vltest::Clap(44100, -3, 30 + i), at);
        else if (i % 3 == 1)
            vltest::Mix(knocks, vltest::Beep(1000, 44100, 0.05, -6), at);
        else
            vltest::Mix(knocks, vltest::Tick(44100, -3), at);
    }
    for (bool large : {false, true})
        for (int sensitivity : {3, 6}) {
            MicConfig c;
            c.pitchSensitivity = sensitivity;
            c.largeWindow = large;
            const auto frames = PlayToMicrophone(knocks, 1, c);
            ASSERT_FALSE(frames.empty());
            for (const auto& f : frames)
                EXPECT_EQ(f.result.midi, 0) << "sensitivity " << sensitivity << " large " << large;
        }
    MonoSound sung = knocks;
    vltest::Mix(sung, vltest::Tone(220, {1, 0.5, 0.3, 0.2}, 44100, 1.6, -20));
    int notes = 0;
    for (const auto& f : PlayToMicrophone(sung, 1, {}))
        notes += f.result.midi == 57;
    EXPECT_GE(notes, 5);
}

// Higher sensitivity accepts more: a tone buried in noise of its own level is taken at 6
// and refused at 0.
TEST(PitchDetection, SensitivityScaleRunsFromStrictToAccepting) {
    // at the analysis rate, so that all of the noise stays in the band
    MonoSound noisy = vltest::Tone(330, {1, 0.5, 0.3}, 11025, 1.2, -20);
    vltest::Mix(noisy, vltest::Noise(11025, 1.2, -20, 5));
    auto detected = [&](int sensitivity) {
        MicConfig c;
        c.pitchSensitivity = sensitivity;
        int n = 0;
        for (const auto& f : PlayToMicrophone(noisy, 1, c))
            n += f.result.midi == 64;
        return n;
    };
    const int strict = detected(0), middle = detected(3), accepting = detected(6);
    EXPECT_EQ(strict, 0);
    EXPECT_GT(accepting, 3);
    EXPECT_LE(strict, middle);
    EXPECT_LE(middle, accepting);
}

TEST(PitchDetection, ReferencePitchMovesTheScale) {
    MicConfig c;
    c.referencePitchTenths = 4300;
    ExpectSteady(PlayToMicrophone(vltest::Sine(440, 48000, 1.0), 1, c), 69, 39, 1, 0.2, 1.0);
}

// With the large window two buffers are analysed together: the first buffer of a capture has
// silence before it, later ones their predecessor.
TEST(PitchDetection, LargeWindowJoinsConsecutiveBuffers) {
    MicConfig c;
    c.largeWindow = true;
    const auto frames = PlayToMicrophone(vltest::Sine(220, 48000, 1.2), 1, c);
    ASSERT_GE(frames.size(), 5u);
    for (const auto& f : frames)
        EXPECT_EQ(f.result.midi, 57);
    EXPECT_NEAR(frames[0].endNs / 1e6, 2048 * 1000.0 / 11025 - 1000.0 / 11025, 0.2);
}

TEST(HarmonicWeights, ChoicesAndTheirFallback) {
    EXPECT_EQ(HarmonicWeightsFor(0), (std::array<double, 4>{1, 0.7, 0.4, 0.15}));
    EXPECT_EQ(HarmonicWeightsFor(1), (std::array<double, 4>{1, 0.1, 1, 0}));
    EXPECT_EQ(HarmonicWeightsFor(2), (std::array<double, 4>{0.5, 1, 0.3, 0.7}));
    EXPECT_EQ(HarmonicWeightsFor(7), (std::array<double, 4>{1, 0.75, 0.5, 0.3}));
    // A zero sum counts as the fundamental alone; the candidate still names a tone.
    PitchDetector d;
    d.SetWindowSize(2048);
    d.SetHarmonicWeights({0, 0, 0, 0});
    const MonoSound s = vltest::Sine(440, 11025, 0.2);
    std::vector<int16_t> x(2048);
    for (int k = 0; k < 2048; ++k)
        x[k] = static_cast<int16_t>(std::lround(s.samples[k] * 32767));
    EXPECT_NEAR(d.Analyze(x.data()).harmonicHz, 440, 3);
}

}  // namespace
}  // namespace vl
