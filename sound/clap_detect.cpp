#include "sound/clap_detect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
constexpr double kOverFloorPerStepDb = 0.6;
// The sharp rise against the two halves before, as a share of the distance above the floor.
constexpr double kSharpRiseShare = 0.6;
// The floor rises by at most this much per half (about 10 dB a second), and by a small
// share of the distance when it is near.
constexpr double kFloorRiseMaxDb = 0.06;
constexpr double kFloorRiseShare = 0.05;
// The clap level follows a louder clap's peak most of the way and a softer one's a third of
// the way, and sinks by about 2 dB a second.
constexpr double kClapFollowUp = 0.8;
constexpr double kClapFollowDown = 0.3;
constexpr double kClapSinkDb = 0.0116;
// A clap's peak may lie this far under the clap level at the default, and a little further
// per sensitivity step up; a metronome leaking in 6 dB or more under the claps stays below it
// (its clicks are short and carry less energy than claps).
constexpr double kUnderClapLevelDb = 7.0;
constexpr double kUnderClapLevelPerStepDb = 0.6;
// Within the echoes of a clap (about 80 ms) a new one must come this near its peak: the
// room's echoes are quieter than the clap itself.
constexpr int kRingingHalves = 14;
constexpr double kUnderLastPeakDb = 4.5;
// A metronome: the same spectral shape (correlation of the band's dB over its mean), about
// the same level (accents are a few dB louder), the same interval to the millisecond.
constexpr double kSameShape = 0.8;
constexpr double kSameLevelDb = 4.5;
constexpr int64_t kSameIntervalNs = 1'000'000;
constexpr int64_t kLongestBeatNs = 2'000'000'000;
// A sound this like an earlier one is that one again, also a little louder or softer (an
// accent).
constexpr double kSameSound = 0.8;
constexpr double kSameSoundLevelDb = 10.0;
// How many beats before a sound must hold its like for it to be a metronome's.
constexpr int kMetronomeBeats = 3;
// An echo repeats the clap's first 10 ms with this likeness (normalised correlation) or more;
// the onsets of both are known to a few samples. Two claps of one pair of hands ring at the
// same resonance and so may look alike too, but each is struck with fresh noise: an echo
// also repeats that excitation, what is left of the sound once the last clap's resonance is
// taken out (its linear prediction error), with this likeness or more (second claps measure
// 0.15..0.35 there, echoes mostly 0.4 and more).
constexpr double kEchoLikeness = 0.5;
constexpr double kEchoExcitationLikeness = 0.3;
// From this periodicity on a sound is voiced, not a clap, when it keeps its level over the
// lag it repeats at (a voice sustains over its first periods) or rose out of a voiced sound
// (a new syllable). A clap that dies away repeats only in an early echo of the room, which
// is quieter: the later part holds under half the energy of the earlier one. From the second
// value on a sound is voiced in any case (a clap with its echoes measures up to about 0.83).
constexpr double kVoicedPeriodicity = 0.68;
constexpr double kSurelyVoiced = 0.9;
constexpr double kVoicedSustain = 0.5;
// Halves from the rise to the decision (the peak of a clap lies within them).
constexpr int kPeakHalves = 2;
// Nothing quieter counts at all (a clap about 56 dB under full scale).
constexpr double kLowestPeakDb = -20.0;
// Below this flatness an attack is a tone's, not a clap's (claps measure 0.1 and more, and
// still 0.03 over the ringing of a click or a sung tone).
constexpr double kTonalFlatness = 0.03;
// The halves after the rise: each at least this flat, and on average this flat (claps
// measure 0.065 and more, half of them 0.3 and more; rung or sung sounds 0.03 and less).
constexpr double kLeastRingFlatness = 0.03;
constexpr double kRingFlatness = 0.06;
// The loudest 12 samples (1.1 ms) may hold at most this share of the sound's energy (ticks
// hold 0.9 and more, the shortest claps up to 0.8).
constexpr double kTickShare = 0.86;
// An attack this much louder than the sound being followed is a new sound.
constexpr double kLouderAttackDb = 4.0;
// At an expected metronome click a clap's loudest 1.1 ms must lie this far above the loudest
// click's (claps stand 6 dB and more above the click, less a few dB of their own spread); the
// clicks' level sinks by about 0.3 dB a second, so that a metronome turned down is followed.
constexpr double kOverClickDb = 2.5;
// A faint click measures differently from one beat to the next, the room's noise adding to
// its loudest 1.1 ms (up to about 3.7 dB louder where it stands 12 dB above the noise, a dB
// or so where it stands 30 dB and more above it): the distance grows by up to this much as
// the clicks sink from kClearClickDb above the noise to kFaintClickDb.
constexpr double kFaintClickExtraDb = 2.0;
constexpr double kClearClickDb = 20.0;
constexpr double kFaintClickDb = 10.0;
// This far above, a clap may carry the ring of a click struck with it (a beep).
constexpr double kWellOverClickDb = 5.0;
constexpr double kClickSinkDb = 0.0017;
const double kClickPowerSink = std::pow(10.0, -kClickSinkDb / 10.0);
// ... or when, in some half of it, the band holds more power beyond twice the clicks' own in
// each coarse band than a fifth of what the clicks hold in all (a clap over a beep that
// rings at a few frequencies: measured by their loudest 1.1 ms, claps 6 dB above a beep by
// their peak may lie under it, since a tone's peak is near its mean and a clap's is not).
constexpr double kOverClickPowerShare = 0.2;
// A window's sounds are learned as the click only when their power beyond twice the clicks'
// own stays under this share of what the clicks hold: a clap missed there would otherwise
// raise the clicks' level and colour and so hide the claps on the beats after it.
constexpr double kLearnedClickShare = 0.1;
// A window's click is taken once the window lies this far behind (the sounds within it are
// decided by then).
constexpr int64_t kClickSettleNs = 25'000'000;

// The coarse bands (about a third of an octave each) of the band's bins 0..25.
constexpr int kShapeEdges[9] = {0, 2, 4, 6, 9, 12, 16, 21, 26};

double ShortEnergyDb(double energy) {
    return 10.0 * std::log10(energy + 1.0);
}

double Db(double level) {
    return 20.0 * std::log10(level + 1e-3);
}

// The linear predictor that takes out a sound's resonance (the cupped hands' band): of this
// order, from the autocorrelation of n samples x (Levinson-Durbin); false for silence.
constexpr int kLpcOrder = 10;
bool PredictionFilter(const int16_t* x, int n, double (&a)[kLpcOrder + 1]) {
    double r[kLpcOrder + 1];
    for (int lag = 0; lag <= kLpcOrder; ++lag) {
        double sum = 0;
        for (int k = lag; k < n; ++k)
            sum += double(x[k]) * x[k - lag];
        r[lag] = sum;
    }
    if (r[0] <= 0) return false;
    r[0] *= 1.001;
    std::fill(a, a + kLpcOrder + 1, 0.0);
    a[0] = 1;
    double err = r[0];
    for (int i = 1; i <= kLpcOrder; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        const double k = -acc / err;
        double prev[kLpcOrder + 1];
        std::copy(a, a + kLpcOrder + 1, prev);
        for (int j = 1; j < i; ++j)
            a[j] = prev[j] + k * prev[i - j];
        a[i] = k;
        err *= 1 - k * k;
        if (err <= 0) return false;
    }
    return true;
}
// The prediction error of n samples from s on (s[-kLpcOrder] must be readable).
void PredictionError(const double (&a)[kLpcOrder + 1], const int16_t* s, int n, double* out) {
    for (int k = 0; k < n; ++k) {
        double v = 0;
        for (int j = 0; j <= kLpcOrder; ++j)
            v += a[j] * s[k - j];
        out[k] = v;
    }
}

// Sensitivity steps of K away from the default (positive: stricter).
double ThresholdSteps(double k) {
    return 20.0 * std::log10(std::max(k, 1e-3) / 25.0) / kStepDb;
}

}  // namespace

double ClapThreshold(int sensitivity) {
    return kClapThresholds[std::clamp(sensitivity, 0, 9)];
}

double ClapRiseOverFloorDb(double k) {
    return std::max(1.0, kDefaultOverFloorDb + kOverFloorPerStepDb * ThresholdSteps(k));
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
    for (Event& e : events_)
        e.used = false;
    nextEvent_ = 0;
    expectedCount_ = 0;
    nextExpected_ = 0;
    clickDb_ = -200;
    shortFloorDb_ = -200;
    windowOpen_ = false;
    clapAtClick_ = false;
    windowDb_ = -200;
    windowPower_.fill(0);
    clickPower_.fill(0);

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
    underClapLevelDb_ =
        std::max(3.0, kUnderClapLevelDb - kUnderClapLevelPerStepDb * ThresholdSteps(k));
}

double ClapDetector::Floor() const {
    return haveFloor_ ? std::pow(10.0, floorDb_ / 20.0) : 65535.0;
}

double ClapDetector::HalfLevel(const int16_t* half) {
    for (int k = 0; k < kHalf; ++k)
        work_[fft_.Reversed(k)] = {double(half[k]), 0.0};
    fft_.ForwardFromReversed(work_.data());
    double sum = 0;
    for (int b = 5; b <= 30; ++b) {
        sum += std::abs(work_[b]);
        halfPower_[b - 5] = std::norm(work_[b]);
    }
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

// The energy of the loudest kTickSamples of a half (the stretch may begin in the half before).
double ClapDetector::ShortEnergy(const int16_t* half) const {
    auto at = [&](int i) {
        const double v = i < 0 ? previous_[kHalf + i] : half[i];
        return v * v;
    };
    double window = 0;
    for (int j = -kTickSamples + 1; j <= 0; ++j)
        window += at(j);
    double best = window;
    for (int k = 1; k < kHalf; ++k) {
        window += at(k) - at(k - kTickSamples);
        best = std::max(best, window);
    }
    return best;
}

// Adds a half to the energy of the sound being followed and to its loudest stretch of
// kTickSamples (which may begin in the half before).
void ClapDetector::TakeShape(const int16_t* half) {
    auto at = [&](int i) {  // i < 0 reaches into the half before
        const double v = i < 0 ? previous_[kHalf + i] : half[i];
        return v * v;
    };
    for (int k = 0; k < kHalf; ++k) {
        pendingEnergy_ += at(k);
        double window = 0;
        for (int j = k - kTickSamples + 1; j <= k; ++j)
            window += at(j);
        pendingShortEnergy_ = std::max(pendingShortEnergy_, window);
    }
}

// Whether the sound being decided repeats an earlier one like a metronome: a sound of the same
// shape and level before it, and another one before that at the same interval.
bool ClapDetector::RepeatsLikeAMetronome(int64_t ns, double peakDb) {
    // Coarse bands (about a third of an octave each): a clap's and a click's colour shows in
    // them, the chance detail of one analysis does not.
    double mean = 0;
    for (int i = 0; i < kShapeBands; ++i) {
        double sum = 0;
        for (int b = kShapeEdges[i]; b < kShapeEdges[i + 1]; ++b)
            sum += pendingPower_[b];
        shape_[i] = static_cast<float>(
            10.0 * std::log10(sum / (kShapeEdges[i + 1] - kShapeEdges[i]) + 1.0));
        mean += shape_[i];
    }
    mean /= kShapeBands;
    for (float& v : shape_)
        v = static_cast<float>(v - mean);
    auto alike = [&](const Event& a, const std::array<float, kShapeBands>& shape, double peak) {
        if (!a.used || std::abs(a.peakDb - peak) > kSameLevelDb) return false;
        double ab = 0, aa = 0, bb = 0;
        for (int b = 0; b < kShapeBands; ++b) {
            ab += double(a.shape[b]) * shape[b];
            aa += double(a.shape[b]) * a.shape[b];
            bb += double(shape[b]) * shape[b];
        }
        return aa > 0 && bb > 0 && ab >= kSameShape * std::sqrt(aa * bb);
    };
    for (const Event& one : events_) {
        const int64_t beat = ns - one.ns;
        if (beat <= 0 || beat > kLongestBeatNs || !alike(one, shape_, peakDb)) continue;
        int found = 1;
        for (int k = 2; k <= kMetronomeBeats && found == k - 1; ++k)
            for (const Event& earlier : events_)
                if (earlier.used && std::abs(ns - k * beat - earlier.ns) <= kSameIntervalNs &&
                    alike(earlier, shape_, peakDb)) {
                    ++found;
                    break;
                }
        if (found == kMetronomeBeats) return true;
    }
    return false;
}

void ClapDetector::ExpectClick(int64_t timeNs) {
    expected_[nextExpected_] = timeNs;
    nextExpected_ = (nextExpected_ + 1) % kExpectedClicks;
    expectedCount_ = std::min(expectedCount_ + 1, kExpectedClicks);
}

// The clicks' level: the loudest stretch of kTickSamples (about the peak, wherever the halves
// cut the sound) within the window of an expected click. Taken when the window is over and no
// clap was heard in it; a stretch much louder than the clicks so far is something else (a clap
// too soft to count) and leaves the level as it is.
void ClapDetector::FollowClickWindow(const int16_t* half, int64_t halfStartNs) {
    if (expectedCount_ == 0) return;
    // the floor of the halves' loudest 1.1 ms, as the floor of the band level: down at once, up
    // slowly (how faint the clicks are)
    const double shortDb = ShortEnergyDb(ShortEnergy(half));
    if (shortFloorDb_ <= -200 || shortDb < shortFloorDb_)
        shortFloorDb_ = shortDb;
    else
        shortFloorDb_ += std::min(kFloorRiseShare * (shortDb - shortFloorDb_), kFloorRiseMaxDb);
    if (AtExpectedClick(halfStartNs)) {
        windowDb_ = std::max(windowDb_, shortDb);
        for (int b = 0; b < kBands; ++b)
            windowPower_[b] = std::max(windowPower_[b], halfPower_[b]);
        windowOpen_ = true;
        windowClosedNs_ = halfStartNs;
    } else if (windowOpen_ && halfStartNs - windowClosedNs_ > kClickSettleNs) {
        if (!clapAtClick_) {
            const bool first = clickDb_ <= -200;
            if (first || (windowDb_ <= clickDb_ + OverClickDb() &&
                          PowerOverClicks(windowPower_) <= kLearnedClickShare * ClickPower())) {
                clickDb_ = std::max(clickDb_, windowDb_);
                for (int b = 0; b < kBands; ++b)
                    clickPower_[b] = std::max(clickPower_[b], windowPower_[b]);
            }
        }
        windowOpen_ = false;
        clapAtClick_ = false;
        windowDb_ = -200;
        windowPower_.fill(0);
    }
}

double ClapDetector::OverClickDb() const {
    const double aboveNoise = clickDb_ - shortFloorDb_;
    const double faint =
        std::clamp((kClearClickDb - aboveNoise) / (kClearClickDb - kFaintClickDb), 0.0, 1.0);
    return kOverClickDb + kFaintClickExtraDb * faint;
}

double ClapDetector::ClickPower() const {
    double sum = 0;
    for (double p : clickPower_)
        sum += p;
    return sum;
}

// Over the coarse bands of RepeatsLikeAMetronome (a noise's chance detail in single bins
// averages out there; a beep's power stays in one or two of them).
double ClapDetector::PowerOverClicks(const std::array<double, kBands>& power) const {
    if (clickDb_ <= -200) return 0;
    double excess = 0;
    for (int i = 0; i < kShapeBands; ++i) {
        double half = 0, click = 0;
        for (int b = kShapeEdges[i]; b < kShapeEdges[i + 1]; ++b) {
            half += power[b];
            click += clickPower_[b];
        }
        excess += std::max(0.0, half - 2.0 * click);
    }
    return excess;
}

bool ClapDetector::AtExpectedClick(int64_t ns) const {
    for (int i = 0; i < expectedCount_; ++i)
        if (std::llabs(expected_[i] - ns) <= clickWindowNs_) return true;
    return false;
}

void ClapDetector::Remember(int64_t ns, double peakDb) {
    Event& e = events_[nextEvent_];
    nextEvent_ = (nextEvent_ + 1) % kEvents;
    e.used = true;
    e.ns = ns;
    e.peakDb = peakDb;
    e.shape = shape_;
    std::copy_n(recent_.begin() + pendingOnset_ - kEchoSlack, e.sound.size(), e.sound.begin());
}

double ClapDetector::Likeness(const int16_t* sound) const {
    double r[2 * kEchoSlack + 1];
    for (int d = -kEchoSlack; d <= kEchoSlack; ++d) {
        double ab = 0, aa = 0, bb = 0;
        for (int k = 0; k < kEchoSpan; ++k) {
            const double a = sound[kEchoSlack + d + k];
            const double b = recent_[pendingOnset_ + k];
            ab += a * b, aa += a * a, bb += b * b;
        }
        r[d + kEchoSlack] = aa > 0 && bb > 0 ? std::abs(ab) / std::sqrt(aa * bb) : 0.0;
    }
    // the top between whole samples, from a parabola through the best and its neighbours
    int i = 0;
    for (int j = 1; j <= 2 * kEchoSlack; ++j)
        if (r[j] > r[i]) i = j;
    if (i == 0 || i == 2 * kEchoSlack) return r[i];
    const double den = r[i - 1] - 2 * r[i] + r[i + 1];
    if (den >= 0) return r[i];
    const double x = 0.5 * (r[i - 1] - r[i + 1]) / den;
    return std::min(1.0, r[i] - 0.25 * (r[i - 1] - r[i + 1]) * x);
}

// Whether the sound being decided is a sound heard shortly before, sample for sample: a
// loudspeaker plays a metronome's click the same way every time, while no two claps are
// alike.
bool ClapDetector::RepeatsAnEarlierSound(int64_t ns, double peakDb) const {
    for (const Event& e : events_)
        if (e.used && ns - e.ns > 0 && ns - e.ns <= kLongestBeatNs &&
            std::abs(e.peakDb - peakDb) <= kSameSoundLevelDb &&
            Likeness(e.sound.data()) >= kSameSound)
            return true;
    return false;
}

// How well the last three halves repeat themselves at a lag of 1.5 to 11 ms (a voice's
// period): the highest normalised autocorrelation there. Noise, and so a clap, stays low
// (claps measure up to about 0.65, with an early echo of the room up to about 0.83); a sung
// vowel reaches 0.7 and more. sustain: at that lag, the energy of the later part over that
// of the earlier part.
double ClapDetector::Periodicity(double* sustain) const {
    constexpr int kSpan = 3 * kHalf;
    const int16_t* x = recent_.data() + recent_.size() - kSpan;
    double best = 0;
    *sustain = 0;
    for (int lag = kShortestPeriod; lag <= kLongestPeriod; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (int k = lag; k < kSpan; ++k) {
            xy += double(x[k]) * x[k - lag];
            xx += double(x[k]) * x[k];
            yy += double(x[k - lag]) * x[k - lag];
        }
        if (xx > 0 && yy > 0 && xy / std::sqrt(xx * yy) > best) {
            best = xy / std::sqrt(xx * yy);
            *sustain = xx / yy;
        }
    }
    return best;
}

// The best normalised correlation, over a few samples of shift, of the prediction errors of
// the last clap's attack and of the sound being decided, both through the last clap's own
// predictor (PredictionFilter).
double ClapDetector::ExcitationLikeness() const {
    const int16_t* x = lastClap_.data() + lastClapOnset_;
    double a[kLpcOrder + 1];
    if (!PredictionFilter(x, kEchoSpan, a)) return 0;
    double ea[kEchoSpan], eb[kEchoSpan];
    PredictionError(a, x, kEchoSpan, ea);
    double best = 0;
    for (int d = -kEchoSlack; d <= kEchoSlack; ++d) {
        PredictionError(a, recent_.data() + pendingOnset_ + d, kEchoSpan, eb);
        double ab = 0, aa = 0, bb = 0;
        for (int k = 0; k < kEchoSpan; ++k)
            ab += ea[k] * eb[k], aa += ea[k] * ea[k], bb += eb[k] * eb[k];
        if (aa > 0 && bb > 0) best = std::max(best, std::abs(ab) / std::sqrt(aa * bb));
    }
    return best;
}

// Whether the sound being decided is an echo of the last clap: a copy of its attack, which
// a new clap (fresh noise) is not.
bool ClapDetector::EchoOfTheLastClap() const {
    double best = 0;
    for (int d = -kEchoSlack; d <= kEchoSlack; ++d) {
        double ab = 0, aa = 0, bb = 0;
        for (int k = 0; k < kEchoSpan; ++k) {
            const double a = lastClap_[lastClapOnset_ + k];
            const double b = recent_[pendingOnset_ + d + k];
            ab += a * b, aa += a * a, bb += b * b;
        }
        if (aa > 0 && bb > 0) best = std::max(best, std::abs(ab) / std::sqrt(aa * bb));
    }
    return best >= kEchoLikeness && ExcitationLikeness() >= kEchoExcitationLikeness;
}

void ClapDetector::Half(const int16_t* half, int64_t halfStartNs, double nsPerSample,
                        ClapListener& listener) {
    const double e = HalfLevel(half);
    levelSum_ += e;
    std::copy(recent_.begin() + kHalf, recent_.end(), recent_.begin());
    std::copy(half, half + kHalf, recent_.end() - kHalf);
    const double db = Db(e);
    if (!haveFloor_) {
        haveFloor_ = true;
        floorDb_ = db;
    }
    sinceClap_ = std::min(sinceClap_ + 1, 1000);
    if (clapDb_ > -200) clapDb_ -= kClapSinkDb;
    if (clickDb_ > -200) {
        clickDb_ -= kClickSinkDb;
        for (double& p : clickPower_)
            p *= kClickPowerSink;
    }
    FollowClickWindow(half, halfStartNs);

    bool blocked = false;
    // At an expected click, power the clicks do not explain: a clap struck with the click,
    // also while the click rings on.
    const bool overClicksNow = clickDb_ > -200 && expectedCount_ > 0 &&
                               sinceClap_ > kRingingHalves && db > kLowestPeakDb &&
                               AtExpectedClick(halfStartNs) && db - floorDb_ > floorRiseDb_ &&
                               PowerOverClicks(halfPower_) >= kOverClickPowerShare * ClickPower();
    const bool rise = (db - floorDb_ > floorRiseDb_ &&
                       db - std::min(before1_, before2_) > sharpRiseDb_ && db > kLowestPeakDb) ||
                      overClicksNow;
    // A much louder attack while a sound is being followed (a clap right after a click): the
    // sound being followed is forgotten and the new attack followed instead.
    if (pending_ && rise &&
        (db > pendingPeakDb_ + kLouderAttackDb ||
         (overClicksNow && pendingExcess_ < kOverClickPowerShare * ClickPower())) &&
        BandFlatness(half) >= kTonalFlatness)
        pending_ = false;
    if (pending_) {
        pendingPeakDb_ = std::max(pendingPeakDb_, db);
        TakeShape(half);
        for (int b = 0; b < kBands; ++b)
            pendingPower_[b] += halfPower_[b];
        pendingExcess_ = std::max(pendingExcess_, PowerOverClicks(halfPower_));
        const double flatness = BandFlatness(half);
        pendingLeastFlatness_ = std::min(pendingLeastFlatness_, flatness);
        pendingFlatnessSum_ += flatness;
        if (++pendingHalves_ >= kPeakHalves) {
            pending_ = false;
            // A clap stays noise after its attack; a wood block, a beep or a sung note rings.
            bool noise = pendingLeastFlatness_ >= kLeastRingFlatness &&
                         pendingFlatnessSum_ / kPeakHalves >= kRingFlatness;
            // A tick of a metronome is over within a millisecond; a clap lasts longer.
            const bool lasts = pendingShortEnergy_ <= kTickShare * pendingEnergy_;
            const bool nearClaps = pendingPeakDb_ >= clapDb_ - underClapLevelDb_;
            const bool overRinging =
                sinceClap_ > kRingingHalves ||
                (pendingPeakDb_ >= lastPeakDb_ - kUnderLastPeakDb && !EchoOfTheLastClap());
            // ... and does not repeat itself within: a sung vowel's pulses do.
            double sustain = 0;
            const double periodicity = Periodicity(&sustain);
            bool voiced =
                periodicity >= kSurelyVoiced || (periodicity >= kVoicedPeriodicity &&
                                                 (sustain >= kVoicedSustain || pendingInVoice_));
            const bool metronome = RepeatsLikeAMetronome(pendingNs_, pendingPeakDb_) ||
                                   RepeatsAnEarlierSound(pendingNs_, pendingPeakDb_);
            Remember(pendingNs_, pendingPeakDb_);
            // At an expected click: a clap only when clearly louder than the clicks (the first
            // click, before their level is known, never is). A clap well above them, or with
            // much power they do not explain, may carry the ring of a click struck with it.
            const bool atClick = expectedCount_ > 0 && AtExpectedClick(pendingNs_);
            const double soundDb = ShortEnergyDb(pendingShortEnergy_);
            const double clickPower = ClickPower();
            const bool overClicks =
                !atClick ||
                (clickDb_ > -200 && (soundDb >= clickDb_ + OverClickDb() ||
                                     pendingExcess_ >= kOverClickPowerShare * clickPower));
            if (atClick && overClicks &&
                (soundDb >= clickDb_ + kWellOverClickDb ||
                 pendingExcess_ >= kOverClickPowerShare * clickPower)) {
                noise = true;
                voiced = false;
            }
            if (nearClaps && overRinging && noise && lasts && !voiced && !metronome && overClicks) {
                listener.OnClap(pendingNs_);
                if (atClick) clapAtClick_ = true;
                const double follow = pendingPeakDb_ > clapDb_ ? kClapFollowUp : kClapFollowDown;
                clapDb_ = clapDb_ <= -200 ? pendingPeakDb_
                                          : clapDb_ + follow * (pendingPeakDb_ - clapDb_);
                lastPeakDb_ = pendingPeakDb_;
                lastClap_ = recent_;
                lastClapOnset_ = pendingOnset_;
                sinceClap_ = pendingHalves_;
            }
        }
    } else if (rise && sinceClap_ < kMinGapHalves) {
        // Too soon after a clap to be another: what follows is measured against this half.
        blocked = true;
    } else if (rise && BandFlatness(half) >= kTonalFlatness) {
        pending_ = true;
        pendingHalves_ = 0;
        pendingPeakDb_ = db;
        pendingLeastFlatness_ = 1;
        pendingFlatnessSum_ = 0;
        pendingEnergy_ = 0;
        pendingShortEnergy_ = 0;
        pendingPower_ = halfPower_;
        pendingExcess_ = PowerOverClicks(halfPower_);
        double sustain = 0;
        pendingInVoice_ = Periodicity(&sustain) >= kVoicedPeriodicity;
        TakeShape(half);
        const int onset = OnsetOffset(half);
        pendingNs_ = halfStartNs + std::llround(onset * nsPerSample);
        // where the attack will lie in recent_ when the sound is decided
        pendingOnset_ = static_cast<int>(recent_.size()) - (kPeakHalves + 1) * kHalf + onset;
    }

    // The floor: down at once, up slowly.
    if (db < floorDb_)
        floorDb_ = db;
    else
        floorDb_ += std::min(kFloorRiseShare * (db - floorDb_), kFloorRiseMaxDb);
    before2_ = blocked ? db : before1_;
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
