#include "sound/clap_detect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/mic_meter.h"

namespace vl {

namespace {

// The threshold K per sensitivity, in steps of about 4.4 dB; 25 at the default 2. K itself is
// not a level: ClapRiseOverFloorDb turns it into the distance above the room's floor.
constexpr double kClapThresholds[10] = {68, 41, 25, 15, 9, 5.5, 3.3, 2.0, 1.2, 0.75};
constexpr double kStepDb = 4.35;  // 20 log10 of the ratio between neighbouring thresholds
// Above the floor at the default, and per sensitivity step.
constexpr double kDefaultOverFloorDb = 10.0;
constexpr double kOverFloorPerStepDb = 0.95;
// The sharp rise against the two halves before, as a share of the distance above the floor.
constexpr double kSharpRiseShare = 0.75;
// The floor rises by at most this much per half (about 10 dB a second), and by a small
// share of the distance when it is near.
constexpr double kFloorRiseMaxDb = 0.06;
constexpr double kFloorRiseShare = 0.05;
// The clap level follows each clap's peak halfway and sinks by about 2 dB a second.
constexpr double kClapFollow = 0.5;
constexpr double kClapSinkDb = 0.0116;
// A clap's peak may lie this far under the clap level; a metronome leaking in 6 dB or more
// under the claps stays below it (its clicks are short and carry less energy than claps).
constexpr double kUnderClapLevelDb = 7.0;
// Within the ringing of a clap (about 150 ms) a new one must come this near its peak: the
// room's echoes are quieter than the clap itself.
constexpr int kRingingHalves = 26;
constexpr double kUnderLastPeakDb = 6.0;
// Halves from the rise to the decision (the peak of a clap lies within them).
constexpr int kPeakHalves = 2;
// Nothing quieter counts at all (a clap about 56 dB under full scale).
constexpr double kLowestPeakDb = -20.0;
// Below this flatness a sound is a tone, not a clap (claps measure 0.1 and more).
constexpr double kTonalFlatness = 0.06;

double Db(double level) {
    return 20.0 * std::log10(level + 1e-3);
}

}  // namespace

double ClapThreshold(int sensitivity) {
    return kClapThresholds[std::clamp(sensitivity, 0, 9)];
}

double ClapRiseOverFloorDb(double k) {
    const double steps = 20.0 * std::log10(std::max(k, 1e-3) / 25.0) / kStepDb;
    return std::max(1.0, kDefaultOverFloorDb + kOverFloorPerStepDb * steps);
}

ClapDetector::ClapDetector() {
    SetThreshold(23);
}

void ClapDetector::Reset() {
    haveFloor_ = false;
    floorDb_ = 0;
    clapDb_ = -200;
    lastPeakDb_ = -200;
    before1_ = before2_ = -200;
    pending_ = false;
    pendingHalves_ = 0;
    sinceClap_ = 1000;
    levelSum_ = 0;
    previous_.fill(0);
}

void ClapDetector::SetSensitivity(int sensitivity) {
    SetThreshold(ClapThreshold(sensitivity));
}

void ClapDetector::SetThreshold(double k) {
    threshold_ = k;
    floorRiseDb_ = ClapRiseOverFloorDb(k);
    sharpRiseDb_ = kSharpRiseShare * floorRiseDb_;
}

double ClapDetector::Floor() const {
    return haveFloor_ ? std::pow(10.0, floorDb_ / 20.0) : 65535.0;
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

void ClapDetector::Half(const int16_t* half, int64_t halfStartNs, double nsPerSample,
                        ClapListener& listener) {
    const double e = HalfLevel(half);
    levelSum_ += e;
    const double db = Db(e);
    if (!haveFloor_) {
        haveFloor_ = true;
        floorDb_ = db;
    }
    sinceClap_ = std::min(sinceClap_ + 1, 1000);
    if (clapDb_ > -200) clapDb_ -= kClapSinkDb;

    if (pending_) {
        pendingPeakDb_ = std::max(pendingPeakDb_, db);
        if (++pendingHalves_ >= kPeakHalves) {
            pending_ = false;
            const bool nearClaps = pendingPeakDb_ >= clapDb_ - kUnderClapLevelDb;
            const bool overRinging =
                sinceClap_ > kRingingHalves || pendingPeakDb_ >= lastPeakDb_ - kUnderLastPeakDb;
            if (nearClaps && overRinging) {
                listener.OnClap(pendingNs_);
                clapDb_ = clapDb_ <= -200 ? pendingPeakDb_
                                          : clapDb_ + kClapFollow * (pendingPeakDb_ - clapDb_);
                lastPeakDb_ = pendingPeakDb_;
                sinceClap_ = pendingHalves_;
            }
        }
    } else if (sinceClap_ >= kMinGapHalves && db - floorDb_ > floorRiseDb_ &&
               db - std::min(before1_, before2_) > sharpRiseDb_ && db > kLowestPeakDb &&
               BandFlatness(half) >= kTonalFlatness) {
        pending_ = true;
        pendingHalves_ = 0;
        pendingPeakDb_ = db;
        pendingNs_ = halfStartNs + std::llround(OnsetOffset(half) * nsPerSample);
    }

    // The floor: down at once, up slowly.
    if (db < floorDb_)
        floorDb_ = db;
    else
        floorDb_ += std::min(kFloorRiseShare * (db - floorDb_), kFloorRiseMaxDb);
    before2_ = before1_;
    before1_ = db;
    std::copy(half, half + kHalf, previous_.begin());
}

void ClapDetector::FindClap(const int16_t* samples, int bufferIndex, int64_t firstSampleNs,
                            double nsPerSample, ClapListener& listener) {
    for (int h = 0; h < 2; ++h) {
        Half(samples + h * kHalf, firstSampleNs + std::llround(h * kHalf * nsPerSample),
             nsPerSample, listener);
        if (h == 0 && bufferIndex % 8 == 0) {
            listener.OnClapLevel(ClapMeterLevel(levelSum_));
            levelSum_ = 0;
        }
    }
}

}  // namespace vl
