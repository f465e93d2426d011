// Converts a capture device's own rate to the analysis rate of 11025 Hz: a windowed-sinc
// low-pass evaluated at each output's position in the input, so any rate works (44100, 48000,
// 16000, 8000 ...). Output j stands exactly for input position j * Ratio(): the kernel is
// symmetric, so conversion adds no time shift to claps. Converting neither allocates nor
// locks.
#pragma once

#include <cstdint>
#include <vector>

namespace vl {

class MicRateConverter {
  public:
    // inRate: the device's rate, 1000..384000 Hz.
    explicit MicRateConverter(double inRate, int outRate = 11025);

    double InRate() const { return inRate_; }
    // Input samples per output sample.
    double Ratio() const { return ratio_; }
    // At most this many outputs come from `count` inputs.
    int MaxOutputFor(int count) const;
    // Takes count inputs (full scale +-1.0; beyond is clipped, NaN is 0) and writes the outputs
    // they complete as 16-bit samples; returns how many were written.
    int Convert(const float* in, int count, int16_t* out);
    // Outputs made since the start; output j stands for input position j * Ratio().
    int64_t OutputsMade() const { return made_; }
    int64_t InputsTaken() const { return taken_; }
    // Starts again at input position 0 with an empty history.
    void Reset();

  private:
    double Kernel(double distance) const;

    double inRate_;
    double ratio_;
    double step_;  // kernel units (zero crossings) per input sample
    double gain_;
    double halfWidth_;  // input samples on each side of an output
    std::vector<float> table_;
    std::vector<float> history_;
    int64_t mask_;
    int64_t taken_ = 0;
    int64_t made_ = 0;
};

}  // namespace vl
