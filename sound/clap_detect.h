// Clap detection over the clap buffers (128 samples at 11025 Hz, analysed as two halves of
// 64). The level of each half in the clap band (bins 5..30 of a 64-point FFT, about 0.86 to
// 5.2 kHz) is followed in decibels against two levels that adapt to the room:
//
// - the noise floor falls at once to a quieter half and rises slowly (a few dB a second), so
//   that it follows a fan being switched on or noise that keeps rising, but not the claps;
// - the clap level follows the peaks of the claps heard and sinks slowly in between.
//
// A clap is a sharp rise (against the two halves before) that lies far enough above the
// floor and whose peak comes near the clap level, and a sound that
// - spreads over the band like noise, also just after its attack (a beep, a wood block or a
//   sung vowel rings at a few frequencies),
// - lasts longer than a millisecond (a metronome's tick does not),
// - does not repeat itself within like a sung vowel's glottal pulses (a clap repeated by an
//   early echo of the room dies away, a voice keeps its level),
// - is not a sound heard shortly before, sample for sample (a loudspeaker plays a metronome's
//   click the same way every time, from its second click on), nor one that comes back at a
//   steady interval to the millisecond, as only a machine keeps time (from its fourth),
// - and, within the echoes of a clap, is about as loud as that clap and no copy of its attack
//   (nor of the noise that struck it, which is fresh for every clap of the same hands): the
//   room's echoes give no second clap while a second clap 25 ms later does.
// A metronome leaking in well under the claps stays under the clap level. When the program
// plays the metronome itself it may tell the detector when each click will be heard
// (ExpectClick): a sound within the window of an expected click is then a clap only when it
// stands clearly above the clicks heard at those moments (the first click, before any is
// known, never is), so that even the first clicks of a lead-in are no claps while claps on
// the beat still are. Without such hints nothing changes. The clap threshold
// K, set by the clap sensitivity, moves how far above the floor and how sharp the rise must be
// and how far under the clap level a clap may stay. The clap's moment is the first sample of
// its attack, on the capture clock of the buffer. Nothing here allocates: it runs in the
// capture callback.
#pragma once

#include <array>
#include <complex>
#include <cstdint>

#include "sound/mic_fft.h"

namespace vl {

// The clap threshold K of a clap sensitivity 0..9 (clamped); higher accepts softer claps.
// 25 at the default sensitivity 2; the microphone opens with 23.
double ClapThreshold(int sensitivity);
// How far (dB) a clap's level must lie above the noise floor under threshold K.
double ClapRiseOverFloorDb(double k);

class ClapListener {
  public:
    virtual ~ClapListener() = default;
    // A clap whose attack began at timeNs (capture clock).
    virtual void OnClap(int64_t timeNs) = 0;
    // A meter value for the clap-mode level bar.
    virtual void OnClapLevel(int level) = 0;
};

class ClapDetector {
  public:
    static constexpr int kHalf = 64;

    ClapDetector();

    // Back to the state of a capture start: no floor and no clap level known yet, armed,
    // meter sum 0.
    void Reset();
    void SetSensitivity(int sensitivity);
    void SetThreshold(double k);
    double Threshold() const { return threshold_; }
    // The noise floor in the units of HalfLevel (65535 before the first half).
    double Floor() const;
    // The clap level (dB of HalfLevel) that later claps are measured against; very low
    // before the first clap.
    double ClapLevelDb() const { return clapDb_; }
    // False while a rise is being followed to its peak or within the first moments of a clap.
    bool Armed() const { return !pending_ && sinceClap_ >= kMinGapHalves; }

    // A metronome click will be heard around timeNs (capture clock), give or take the window
    // (SetClickWindow, 25 ms unless set). The hints may come in any order and ahead of time;
    // the detector keeps the latest kExpectedClicks of them. Reset forgets them and the
    // click level learned from them.
    void ExpectClick(int64_t timeNs);
    void SetClickWindow(int64_t ns) { clickWindowNs_ = ns; }
    // The level of the clicks heard at expected moments (dB of the energy of their loudest
    // 1.1 ms, in sample units); very low before the first.
    double ClickLevelDb() const { return clickDb_; }
    static constexpr int kExpectedClicks = 32;

    // Analyses one clap buffer. bufferIndex is its running index in the clap ring (the meter
    // is due on the first half of every eighth buffer); firstSampleNs the capture moment of
    // its first sample; nsPerSample the sample spacing on that clock.
    void FindClap(const int16_t* samples, int bufferIndex, int64_t firstSampleNs,
                  double nsPerSample, ClapListener& listener);

    // The clap-band level of 64 samples (a clap at -1 dBFS reaches about 100, one at
    // -30 dBFS about 2).
    double HalfLevel(const int16_t* half);

  private:
    static constexpr int kMinGapHalves = 4;
    static constexpr int kBands = 26;   // bins 5..30
    static constexpr int kEvents = 12;  // sounds remembered to recognise a metronome
    static constexpr int kShapeBands = 8;
    static constexpr int kShortestPeriod = 16;  // samples: 690 Hz
    static constexpr int kLongestPeriod = 120;  // 92 Hz
    static constexpr int kEchoSlack = 16;       // samples either way
    static constexpr int kEchoSpan = 112;       // samples compared (10 ms)
    static constexpr int kTickSamples = 12;

    void Half(const int16_t* half, int64_t halfStartNs, double nsPerSample, ClapListener& listener);
    void TakeShape(const int16_t* half);
    double Periodicity(double* sustain) const;
    bool EchoOfTheLastClap() const;
    // The likeness of the excitation of the sound being decided to that of the last clap.
    double ExcitationLikeness() const;
    // The likeness (normalised correlation, the best over a few samples of shift) of the sound
    // being decided to `sound` (kEchoSpan + 2 kEchoSlack samples, the attack kEchoSlack in).
    double Likeness(const int16_t* sound) const;
    bool RepeatsAnEarlierSound(int64_t ns, double peakDb) const;
    bool RepeatsLikeAMetronome(int64_t ns, double peakDb);
    void Remember(int64_t ns, double peakDb);
    // Whether a click is expected within the window around ns.
    bool AtExpectedClick(int64_t ns) const;
    void FollowClickWindow(const int16_t* half, int64_t halfStartNs);
    double ShortEnergy(const int16_t* half) const;
    // The power of `power` (a half's, or a window's most in each bin) beyond twice the clicks'
    // own, band by band.
    double PowerOverClicks(const std::array<double, kBands>& power) const;
    double ClickPower() const;
    // How far above the clicks' level a clap at a click must lie (more for faint clicks).
    double OverClickDb() const;
    int OnsetOffset(const int16_t* half) const;
    double BandFlatness(const int16_t* half);

    MicFft fft_{64};
    std::array<std::complex<double>, 64> work_{};
    std::array<int16_t, kHalf> previous_{};      // the half before the one being analysed
    std::array<int16_t, 4 * kHalf> recent_{};    // the last halves, this one last
    std::array<int16_t, 4 * kHalf> lastClap_{};  // recent_ when the last clap was decided
    int lastClapOnset_ = 2 * kHalf;              // its attack's first sample there
    int pendingOnset_ = 2 * kHalf;               // that of the sound being followed
    double threshold_ = 0;                       // K
    double floorRiseDb_ = 0;                     // from the threshold
    double sharpRiseDb_ = 0;                     // from the threshold
    double underClapLevelDb_ = 0;                // from the threshold
    bool haveFloor_ = false;
    double floorDb_ = 0;
    double clapDb_ = -200;                    // the clap level; -200 until the first clap
    double lastPeakDb_ = -200;                // the peak of the last clap
    double before1_ = -200, before2_ = -200;  // the levels of the two halves before
    bool pending_ = false;                    // a rise being followed to its peak
    int pendingHalves_ = 0;
    double pendingPeakDb_ = 0;
    int64_t pendingNs_ = 0;
    double pendingLeastFlatness_ = 1;
    double pendingFlatnessSum_ = 0;
    double pendingEnergy_ = 0;       // of the halves from the rise on
    double pendingShortEnergy_ = 0;  // of their loudest kTickSamples
    int sinceClap_ = 1000;           // halves since the last clap (saturating)
    double levelSum_ = 0;

    // The band's power in the last half analysed, and summed over the sound being followed.
    std::array<double, kBands> halfPower_{};
    std::array<double, kBands> pendingPower_{};
    // Recent sounds: when, how loud, and their spectral shape (dB about its mean).
    struct Event {
        bool used = false;
        int64_t ns = 0;
        double peakDb = 0;
        std::array<float, kShapeBands> shape{};
        std::array<int16_t, kEchoSpan + 2 * kEchoSlack>
            sound{};  // from kEchoSlack before its attack
    };
    std::array<Event, kEvents> events_{};
    std::array<float, kShapeBands> shape_{};  // of the sound being decided
    int nextEvent_ = 0;

    // Expected metronome clicks (capture clock) and the clicks' level learned at them.
    std::array<int64_t, kExpectedClicks> expected_{};
    int expectedCount_ = 0;
    int nextExpected_ = 0;
    int64_t clickWindowNs_ = 25'000'000;
    double clickDb_ = -200;
    // the floor of the halves' loudest 1.1 ms (dB of its energy), followed while clicks are told
    double shortFloorDb_ = -200;
    bool windowOpen_ = false;   // within (or just after) an expected click's window
    bool clapAtClick_ = false;  // a clap was heard in it
    double windowDb_ = -200;    // its loudest kTickSamples (dB of their energy)
    int64_t windowClosedNs_ = 0;
    std::array<double, kBands> windowPower_{};  // the most of each bin in it, over halves
    std::array<double, kBands> clickPower_{};   // the same over the clicks so far
    double pendingExcess_ = 0;     // the most of PowerOverClicks over the sound being followed
    bool pendingInVoice_ = false;  // it rose out of a voiced sound
};

}  // namespace vl
