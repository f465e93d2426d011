#include "sound/clap_detect.h"

#include <algorithm>
#include <cmath>

#include "sound/mic_meter.h"

namespace vl {

namespace {

// 0..6 are the thresholds the program always had; 7..9 continue the rise for rooms where even
// sensitivity 6 reacts to more than claps.
constexpr double kClapThresholds[10] = {4, 10, 25, 50, 100, 180, 260, 320, 390, 460};

}  // namespace

double ClapThreshold(int sensitivity) {
    return kClapThresholds[std::clamp(sensitivity, 0, 9)];
}

ClapDetector::ClapDetector() : threshold_(23) {}

void ClapDetector::Reset() {
    floor_ = 65535;
    armed_ = true;
    quiet_ = 0;
    levelSum_ = 0;
    previous_.fill(0);
}

void ClapDetector::SetSensitivity(int sensitivity) {
    threshold_ = ClapThreshold(sensitivity);
}

double ClapDetector::HalfLevel(const int16_t* half) {
    for (int k = 0; k < kHalf; ++k)
        work_[fft_.Reversed(k)] = {double(half[k]), 0.0};
    fft_.ForwardFromReversed(work_.data());
    double sum = 0;
    for (int b = 5; b <= 30; ++b)
        sum += std::abs(work_[b]);
    return sum / 16384.0;
}

// The attack's first sample within the half (0..63), or a negative offset into the half
// before it: where the sample-to-sample difference (which stresses the clap band) first
// rises well above what the previous half held and to a fair share of the half's peak.
int ClapDetector::OnsetOffset(const int16_t* half) const {
    double background = 0;
    for (int k = 1; k < kHalf; ++k) {
        const double d = double(previous_[k]) - previous_[k - 1];
        background += d * d;
    }
    background = std::sqrt(background / (kHalf - 1));
    double diff[kHalf + 16];
    double peak = 0;
    // 16 samples of the previous half, then this half.
    for (int k = 0; k < kHalf + 16; ++k) {
        const int i = k - 16;
        const double a = i - 1 < 0 ? previous_[kHalf + i - 1] : half[i - 1];
        const double b = i < 0 ? previous_[kHalf + i] : half[i];
        diff[k] = std::abs(b - a);
        if (i >= 0) peak = std::max(peak, diff[k]);
    }
    const double level = std::max(4 * background, 0.2 * peak);
    for (int k = 0; k < kHalf + 16; ++k)
        if (diff[k] > level) return k - 16;
    return 0;
}

void ClapDetector::FindClap(const int16_t* samples, int bufferIndex, int64_t firstSampleNs,
                            double nsPerSample, ClapListener& listener) {
    for (int h = 0; h < 2; ++h) {
        const int16_t* half = samples + h * kHalf;
        const double e = HalfLevel(half);
        levelSum_ += e;
        if (h == 0 && bufferIndex % 8 == 0) {
            listener.OnClapLevel(ClapMeterLevel(levelSum_));
            levelSum_ = 0;
        }
        floor_ = std::min(floor_, e);
        if (armed_ && e > floor_ + threshold_) {
            const int onset = h * kHalf + OnsetOffset(half);
            listener.OnClap(firstSampleNs + std::llround(onset * nsPerSample));
            armed_ = false;
            quiet_ = 0;
        } else if (!armed_) {
            quiet_ = e < floor_ + std::floor(threshold_ / 2) + 2 ? quiet_ + 1 : 0;
            armed_ = quiet_ > 4;
        }
        std::copy(half, half + kHalf, previous_.begin());
    }
}

}  // namespace vl
