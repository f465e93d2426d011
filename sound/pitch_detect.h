// Pitch detection over one analysis window of the microphone signal (11025 Hz, 16 bit).
//
// The spectrum gives the level meter and a harmonic-score candidate (the four weighted
// harmonics below each bin). The note itself comes from the period of the signal: the
// normalised square difference function (McLeod) finds the shortest lag at which the signal
// repeats almost as well as at its best lag, which is neither fooled by a weak fundamental
// nor by a loud formant, and its peak value (the clarity, 0..1) does not depend on the input
// level. Candidates an octave apart are settled by the spectrum (a note with a rank a fifth
// above layered on it, which repeats only an octave lower, is named by the note played), and
// the frequency is then refined on the harmonics' spectral peaks. A window whose sound does not
// last (a clap, a metronome click) gives no tone however periodic its ringing.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "sound/mic_fft.h"

namespace vl {

// The note of frequency f (Hz) against the reference pitch of note 69: 0 (and cents 0) at or
// below 9 Hz and at or above 12500 Hz. cents is the deviation from the tempered pitch, a
// linear estimate (-50..+50 about).
int FreqToMidi(double f, double referenceHz, int* cents);

// The harmonic weights h1..h4 of a harmonic choice: 0 odd and even, 1 odd, 2 even; any other
// value gives the weights used when the microphone is opened.
std::array<double, 4> HarmonicWeightsFor(int choice);

struct PitchResult {
    int midi = 0;           // 0 = no tone
    int cents = 0;          // deviation from the tempered pitch of midi
    double frequency = 0;   // Hz, 0 when no tone
    int level = 0;          // meter value
    double clarity = 0;     // periodicity of the best period found, 0..1
    double rmsDbfs = -200;  // level of the window, dB below full scale
    double harmonicHz = 0;  // the harmonic score's candidate
    double periodHz = 0;    // the frequency of the chosen period, before refinement
};

class PitchDetector {
  public:
    static constexpr int kMinHz = 30;
    static constexpr int kMaxHz = 2100;

    // Starts with the values of an opened microphone: 4096 points, the opening weights,
    // 440 Hz, sensitivity 3.
    PitchDetector();

    // 2048 or 4096 (any other value counts as 2048).
    void SetWindowSize(int n);
    int WindowSize() const { return n_; }
    // 0..6 (clamped); higher accepts fainter and noisier tones.
    void SetSensitivity(int s);
    int Sensitivity() const { return sensitivity_; }
    void SetHarmonicWeights(const std::array<double, 4>& h);
    void SetReferencePitch(double hz) { reference_ = hz; }
    double ReferencePitch() const { return reference_; }

    // Analyses WindowSize() samples.
    PitchResult Analyze(const int16_t* samples);

  private:
    void Spectrum(const int16_t* samples);
    double HarmonicCandidate() const;
    void Nsdf(int offset, int len);
    bool FollowSegments(int len, double* period, double* clarity);
    double NsdfAt(double lag) const;
    double RefinePeak(int lag, double* value) const;
    double PickPeriod(double* clarity) const;
    bool Sustained() const;
    bool LeavesEnergyBelow(double f) const;
    double PeakNear(double hz) const;
    double SpectralFloor(double lowHz, double highHz) const;
    double SettleOctave(double period) const;
    double UnderFifthRank(double period) const;
    double OnFundamental(double f) const;

    int n_ = 0;
    int sensitivity_ = 3;
    double reference_ = 440.0;
    std::array<double, 4> h_{};
    MicFft fft_{2048};
    static constexpr int kSegment = 1024;
    static constexpr int kMaxSegments = 16;

    MicFft corrFft_{4096};
    MicFft segmentFft_{2 * kSegment};
    MicFft shortFft_{kSegment};
    int len_ = 0;   // samples behind the current normalised square difference
    int lags_ = 0;  // its lags
    std::vector<double> window_;
    std::vector<double> x_;        // the window's samples, mean removed
    std::vector<double> mag_;      // spectral magnitudes 0..n/2
    std::vector<double> nsdf_;     // normalised square difference by lag
    std::vector<double> overlap_;  // its denominator by lag
    std::vector<double> power_;    // power spectrum of the zero-padded window
    std::vector<double> sorted_;   // scratch for the spectral floor
    std::vector<std::complex<double>> work_;
};

}  // namespace vl
