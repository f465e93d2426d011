// Clap detection over the clap buffers (128 samples at 11025 Hz, analysed as two halves of
// 64): the level of each half in the clap band (bins 5..30 of a 64-point FFT, about 0.86 to
// 5.2 kHz) is compared with the lowest level heard since capture started. A rise of more
// than the clap threshold above that floor is a clap; the detector then waits for five quiet
// halves (about 29 ms) before it listens again. The clap's moment is the first sample of its
// attack, found inside the half, on the capture clock of the buffer.
#pragma once

#include <array>
#include <complex>
#include <cstdint>

#include "sound/mic_fft.h"

namespace vl {

// The clap threshold K of a clap sensitivity 0..9 (clamped); higher accepts fainter claps.
double ClapThreshold(int sensitivity);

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

    // Back to the state of a capture start: floor at its top, armed, quiet count 0, level 0.
    void Reset();
    void SetSensitivity(int sensitivity);
    void SetThreshold(double k) { threshold_ = k; }
    // The noise floor: the lowest half level since the last Reset.
    double Floor() const { return floor_; }
    bool Armed() const { return armed_; }

    // Analyses one clap buffer. bufferIndex is its running index in the clap ring (the meter
    // is due on the first half of every eighth buffer); firstSampleNs the capture moment of
    // its first sample; nsPerSample the sample spacing on that clock.
    void FindClap(const int16_t* samples, int bufferIndex, int64_t firstSampleNs,
                  double nsPerSample, ClapListener& listener);

    // The clap-band level of 64 samples in the units of the threshold table.
    double HalfLevel(const int16_t* half);

  private:
    int OnsetOffset(const int16_t* half) const;
    double BandFlatness(const int16_t* half);

    MicFft fft_{64};
    std::array<std::complex<double>, 64> work_{};
    std::array<int16_t, kHalf> previous_{};  // the half before the one being analysed
    double threshold_;
    double floor_ = 65535;
    bool armed_ = true;
    int quiet_ = 0;
    double levelSum_ = 0;
};

}  // namespace vl
