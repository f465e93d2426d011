#include "sound/clap_detect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/mic_meter.h"

namespace vl {

namespace {

// Rising sensitivity lowers the threshold in steps of about 4.4 dB. Sensitivity 2 keeps the
// threshold the program always started with (25): claps within about 10 dB of full scale,
// with a metronome leaking in 13 dB or more below them. 7..9 reach claps about 30 dB below
// full scale in a quiet room. (A clap at -1 dBFS reaches a level of about 100, one at
// -30 dBFS about 2.)
constexpr double kClapThresholds[10] = {68, 41, 25, 15, 9, 5.5, 3.3, 2.0, 1.2, 0.75};
// The re-arming level above the floor, as a share of the threshold (K div 2 + 2 at 25).
constexpr double kQuietShare = 0.58;
// Below this flatness a sound is a tone, not a clap (claps measure 0.1 and more).
constexpr double kTonalFlatness = 0.06;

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

// Spectral flatness of a half (geometric over arithmetic mean of the band's power, under a
// Hann window so that a tone does not leak over the band): a clap is noise and spreads over
// the band, a beep or a wood block rings at a few frequencies.
double ClapDetector::BandFlatness(const int16_t* half) {
    for (int k = 0; k < kHalf; ++k)
        work_[fft_.Reversed(k)] = {
            half[k] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / kHalf)), 0.0};
    fft_.ForwardFromReversed(work_.data());
    double logSum = 0, sum = 0;
    for (int b = 5; b <= 30; ++b) {
        const double p = std::norm(work_[b]) + 1e-3;
        logSum += std::log(p);
        sum += p;
    }
    return std::exp(logSum / 26) / (sum / 26);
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
        // A tone is not a clap: a clap on top of it is still heard.
        if (armed_ && e > floor_ + threshold_ && BandFlatness(half) >= kTonalFlatness) {
            const int onset = h * kHalf + OnsetOffset(half);
            listener.OnClap(firstSampleNs + std::llround(onset * nsPerSample));
            armed_ = false;
            quiet_ = 0;
        } else if (!armed_) {
            quiet_ = e < floor_ + kQuietShare * threshold_ ? quiet_ + 1 : 0;
            armed_ = quiet_ > 4;
        }
        std::copy(half, half + kHalf, previous_.begin());
    }
}

}  // namespace vl
