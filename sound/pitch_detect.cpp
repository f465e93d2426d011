#include "sound/pitch_detect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/mic_config.h"
#include "sound/mic_meter.h"

namespace vl {

namespace {

// Halves to even, as the meter and the note rounding of the program always did.
int Nearest(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// Clarity a period must reach, by sensitivity 0..6 (higher accepts more).
constexpr double kClarityNeeded[7] = {0.70, 0.63, 0.57, 0.50, 0.45, 0.40, 0.35};
// Below this clarity the window may hold a moving pitch; stretches of it are tried.
constexpr double kSteadyClarity = 0.85;
// From this clarity on a tone is steady enough for its fundamental's own peak to be sharp.
constexpr double kSteadyToneClarity = 0.97;
// A steady tone's spectral peak three bins away from its top, at most (a sine alone gives
// 0.01; noise of a tenth of the tone's level adds a little).
constexpr double kNarrowPeak = 0.12;
// A stretch of a window counts as sounding within 15 dB of the window's loudest stretch.
constexpr double kWithinOfTheLoudest = 31.6;
// Level a window must reach, in dB below full scale, by sensitivity.
constexpr double kFloorDbfs[7] = {-45, -48, -51, -54, -57, -60, -63};

// Insertion sort of a handful of values.
void SortFew(double* v, int n) {
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && v[j] < v[j - 1]; --j)
            std::swap(v[j], v[j - 1]);
}

}  // namespace

int FreqToMidi(double f, double referenceHz, int* cents) {
    int dummy = 0;
    int& c = cents ? *cents : dummy;
    if (!(f > 9.0) || f >= 12500.0 || !(referenceHz > 0)) {
        c = 0;
        return 0;
    }
    const int note = Nearest(12.0 * (std::log2(f) - std::log2(referenceHz) + 5.75));
    const double g = referenceHz * std::pow(1.059463, static_cast<uint8_t>(note) - 69);
    if (f > g)
        c = Nearest((f - g) * 100.0 / (g * 0.0594631));
    else
        c = Nearest((g - f) * -100.0 / (g * 0.0561257));
    return note;
}

std::array<double, 4> HarmonicWeightsFor(int choice) {
    switch (choice) {
        case 0:
            return {1, 0.7, 0.4, 0.15};
        case 1:
            return {1, 0.1, 1, 0};
        case 2:
            return {0.5, 1, 0.3, 0.7};
        default:
            return {1, 0.75, 0.5, 0.3};
    }
}

PitchDetector::PitchDetector() {
    SetWindowSize(4096);
    SetHarmonicWeights(HarmonicWeightsFor(-1));
}

void PitchDetector::SetWindowSize(int n) {
    if (n != 4096) n = 2048;
    if (n == n_) return;
    n_ = n;
    fft_ = MicFft(n);
    corrFft_ = MicFft(2 * n);
    window_.resize(n);
    for (int k = 0; k < n; ++k)
        window_[k] = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * k / (n - 1));
    x_.assign(n, 0.0);
    mag_.assign(n / 2 + 1, 0.0);
    work_.assign(2 * n, {});
    nsdf_.assign(n / 2 + 2, 0.0);
    overlap_.assign(n / 2 + 2, 0.0);
    lags_ = n / 2 + 2;
    len_ = n;
    power_.assign(n + 1, 0.0);
}

void PitchDetector::SetSensitivity(int s) {
    sensitivity_ = std::clamp(s, 0, 6);
}

void PitchDetector::SetHarmonicWeights(const std::array<double, 4>& h) {
    double sum = h[0] + h[1] + h[2] + h[3];
    if (sum == 0) {
        h_ = {1, 0, 0, 0};
        return;
    }
    for (int i = 0; i < 4; ++i)
        h_[i] = h[i] / sum;
}

void PitchDetector::Spectrum(const int16_t* samples) {
    for (int k = 0; k < n_; ++k)
        work_[k] = {samples[k] * window_[k], 0.0};
    fft_.Forward(work_.data());
    for (int i = 0; i <= n_ / 2; ++i)
        mag_[i] = std::abs(work_[i]);
}

// The four-harmonic score: b is four times the fundamental's bin. The winner's frequency is
// the centroid around its fundamental (around the second harmonic, a pure tone has nothing).
double PitchDetector::HarmonicCandidate() const {
    const int p = n_ / 2 - 1;
    const auto& m = mag_;
    double best = -1;
    int bestB = 0;
    for (int b = 20; b <= p; ++b) {
        double s = h_[0] * m[b / 4] + h_[1] * m[b / 2] + h_[2] * m[3 * b / 4] + h_[3] * m[b];
        if (s > best) best = s, bestB = b;
    }
    for (int b = p; b <= 3 * p / 2; ++b) {
        double s = (h_[0] + h_[2]) * m[b / 4] + (h_[1] + h_[3]) * m[b / 2];
        if (s > best) best = s, bestB = b;
    }
    const int j = std::max(1, bestB / 4);
    const double edge = m[j] / 16;
    double sum = 0, moment = 0;
    for (int i = j; i >= 1 && m[i] > edge; --i)
        sum += m[i], moment += i * m[i];
    for (int i = j + 1; i < p && m[i] > edge; ++i)
        sum += m[i], moment += i * m[i];
    if (sum <= 0) return 0;
    return moment / sum * kMicRate / n_;
}

// nsdf(t) = 2 r(t) / (sum of x[j]^2 + x[j+t]^2 over the overlap) of the stretch of `len`
// samples from `offset`, from the autocorrelation r by FFT. Lags up to len / 2.
void PitchDetector::Nsdf(int offset, int len) {
    const MicFft& fft = len == n_ ? corrFft_ : len == kSegment ? segmentFft_ : shortFft_;
    const double* x = x_.data() + offset;
    len_ = len;
    lags_ = len / 2 + 2;
    for (int k = 0; k < len; ++k)
        work_[k] = {x[k], 0.0};
    for (int k = len; k < 2 * len; ++k)
        work_[k] = {};
    fft.Forward(work_.data());
    for (int k = 0; k < 2 * len; ++k)
        work_[k] = {std::norm(work_[k]), 0.0};
    for (int k = 0; k <= len; ++k)
        power_[k] = work_[k].real();
    fft.Inverse(work_.data());
    double m = 0;
    for (int k = 0; k < len; ++k)
        m += 2 * x[k] * x[k];
    for (int t = 0; t < lags_; ++t) {
        if (t > 0) m -= x[t - 1] * x[t - 1] + x[len - t] * x[len - t];
        overlap_[t] = m;
        nsdf_[t] = m > 1e-9 ? 2 * work_[t].real() / m : 0.0;
    }
}

// The normalised square difference at a fractional lag: the autocorrelation there is the
// band-limited interpolation of its samples, summed from the power spectrum.
double PitchDetector::NsdfAt(double lag) const {
    const int m = 2 * len_;
    const std::complex<double> step = std::polar(1.0, 2.0 * std::numbers::pi * lag / m);
    std::complex<double> w = step;
    double r = power_[0];
    for (int k = 1; k < len_; ++k) {
        r += 2 * power_[k] * w.real();
        w *= step;
    }
    r += power_[len_] * std::cos(std::numbers::pi * lag);
    r /= m;
    const int t = static_cast<int>(lag);
    const double frac = lag - t;
    const double den = overlap_[t] + (overlap_[t + 1] - overlap_[t]) * frac;
    return den > 1e-9 ? 2 * r / den : 0.0;
}

// The top of the peak near integer lag `lag`, to a hundredth of a sample (golden section).
// Sampled at whole lags, the peaks of tones with strong high harmonics can be far below
// their true height, and the wrong multiple of the period would then look best.
double PitchDetector::RefinePeak(int lag, double* value) const {
    constexpr double g = 0.6180339887498949;
    double a = lag - 1.0, b = lag + 1.0;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = NsdfAt(c), fd = NsdfAt(d);
    while (b - a > 0.01) {
        if (fc > fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a);
            fc = NsdfAt(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a);
            fd = NsdfAt(d);
        }
    }
    const double best = fc > fd ? c : d;
    *value = std::min(1.0, std::max(fc, fd));
    if (nsdf_[lag] > *value) {  // the sampled top was higher: keep it
        *value = nsdf_[lag];
        return lag;
    }
    return best;
}

// The shortest lag whose peak comes close to the best peak (McLeod's key maxima).
double PitchDetector::PickPeriod(double* clarity) const {
    const int minLag = std::max(2, static_cast<int>(kMicRate / kMaxHz) - 1);
    const int maxLag =
        std::min(lags_ - 3, static_cast<int>(std::ceil(double(kMicRate) / kMinHz)) + 1);
    struct Peak {
        int lag;
        double sampled;
    };
    Peak peaks[256];
    int count = 0;
    double lowSince = nsdf_[0];
    double topSampled = 0;
    for (int t = 1; t <= maxLag && count < 256; ++t) {
        lowSince = std::min(lowSince, nsdf_[t]);
        if (t < minLag) continue;
        const double v = nsdf_[t];
        if (v > 0 && v >= nsdf_[t - 1] && v > nsdf_[t + 1] && v - lowSince >= 0.2) {
            peaks[count++] = {t, v};
            topSampled = std::max(topSampled, v);
            lowSince = v;
        }
    }
    *clarity = 0;
    // Only peaks that might reach the top once refined are worth refining; a peak above the
    // highest pitch or one that leaves much of the sound below it is no candidate.
    double lags[256], values[256];
    int kept = 0;
    double top = 0;
    for (int i = 0; i < count; ++i) {
        if (peaks[i].sampled < 0.5 * topSampled) continue;
        lags[kept] = RefinePeak(peaks[i].lag, &values[kept]);
        if (lags[kept] < kMicRate / double(kMaxHz) || LeavesEnergyBelow(kMicRate / lags[kept]))
            continue;
        top = std::max(top, values[kept]);
        ++kept;
    }
    for (int i = 0; i < kept; ++i) {
        if (values[i] >= 0.9 * top) {
            *clarity = values[i];
            return lags[i];
        }
    }
    return 0;
}

// Whether the window's sound lasts: a tone holds its level over much of the window, while
// claps, metronome clicks and other knocks put their energy into a few short stretches (their
// ringing can still look periodic).
bool PitchDetector::Sustained() const {
    constexpr int kStretches = 16, kLoudEnough = 6;
    const int len = n_ / kStretches;
    double energy[kStretches];
    double top = 0;
    for (int i = 0; i < kStretches; ++i) {
        energy[i] = 0;
        for (int k = i * len; k < (i + 1) * len; ++k)
            energy[i] += x_[k] * x_[k];
        top = std::max(top, energy[i]);
    }
    int loud = 0;
    for (double e : energy)
        loud += e * kWithinOfTheLoudest >= top;
    return loud >= kLoudEnough;
}

// Whether a quarter or more of the sound's energy lies well below f: then f is not the
// fundamental but something inside the tone, such as a formant ringing within each period
// of a low voice.
bool PitchDetector::LeavesEnergyBelow(double f) const {
    const double binHz = double(kMicRate) / n_;
    const int lo = std::max(1, static_cast<int>(50 / binHz));
    const int edge = static_cast<int>(0.7 * f / binHz);
    const int hi = std::min(n_ / 2, static_cast<int>(5000 / binHz));
    if (edge <= lo) return false;
    double below = 0, total = 0;
    for (int i = lo; i < hi; ++i) {
        const double p = mag_[i] * mag_[i];
        total += p;
        if (i < edge) below += p;
    }
    return below > 0.25 * total;
}

// The largest spectral magnitude within a bin or 2 % of hz.
double PitchDetector::PeakNear(double hz) const {
    const double binHz = double(kMicRate) / n_;
    const double c = hz / binHz;
    const double span = std::max(1.0, 0.02 * c);
    const int lo = std::max(1, static_cast<int>(std::floor(c - span)));
    const int hi = std::min(n_ / 2 - 1, static_cast<int>(std::ceil(c + span)));
    double best = 0;
    for (int i = lo; i <= hi; ++i)
        best = std::max(best, mag_[i]);
    return best;
}

// The median spectral magnitude from lowHz to highHz.
double PitchDetector::SpectralFloor(double lowHz, double highHz) const {
    const double binHz = double(kMicRate) / n_;
    const int lo = std::max(1, static_cast<int>(lowHz / binHz));
    const int hi = std::max(lo + 1, std::min(n_ / 2 - 1, static_cast<int>(highHz / binHz)));
    auto& sorted = const_cast<std::vector<double>&>(sorted_);
    sorted.assign(mag_.begin() + lo, mag_.begin() + hi);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
}

// The period an octave lower when the spectrum has clear peaks half-way between the
// harmonics of the period found: a tone whose odd harmonics are weak (a sung vowel with its
// second harmonic on a formant, a missing fundamental) repeats almost as well at half its
// period, but its odd harmonics still stand out of the floor.
double PitchDetector::SettleOctave(double period) const {
    const double f = kMicRate / period;
    if (f / 2 < kMinHz || 2 * period >= lags_ - 3) return period;
    const double binHz = double(kMicRate) / n_;
    // The floor around the tone (from below its lower octave to its fourth harmonic): noise
    // that rises towards the bass, as most room noise does, is not taken for odd harmonics.
    const int lo = std::max(1, static_cast<int>(std::max(50.0, 0.35 * f) / binHz));
    const int hi = std::min(n_ / 2 - 1, static_cast<int>(std::min(5000.0, 4.5 * f) / binHz));
    if (hi - lo < 8) return period;
    const double floor = SpectralFloor(std::max(50.0, 0.35 * f), std::min(5000.0, 4.5 * f));
    double harmonic = 0, between = 0;
    for (int k = 1; k <= 4 && k * f < 5000; ++k)
        harmonic = std::max(harmonic, PeakNear(k * f));
    for (int k = 0; k <= 2 && (k + 0.5) * f < 5000; ++k)
        between = std::max(between, PeakNear((k + 0.5) * f));
    // Odd harmonics at -20 dB or more, and the doubled period as periodic as the one found:
    // below that, a formant ringing between the harmonics of a sung tone is not mistaken for
    // them.
    if (between > 6 * floor && between > 0.1 * harmonic) {
        double atPeriod = 0, atDouble = 0;
        RefinePeak(static_cast<int>(std::lround(period)), &atPeriod);
        const double doubled = RefinePeak(static_cast<int>(std::lround(2 * period)), &atDouble);
        if (atDouble >= atPeriod - 0.02) return doubled;
    }
    return period;
}

// The period of the note played when the period found belongs to a note with a rank a fifth
// above layered on it (an organ's quint): the sound is the harmonic series of the played note
// and that of the fifth above, 1.5 times its frequency, and so repeats only at the octave
// below, where nothing sounds. The note is named by its played pitch, as an organ note is
// named by its 8' pitch and as one who sings or plays along hears it. Against a tone whose own
// fundamental is weak or missing: there the octave below is the note when its odd harmonics
// other than those of the fifth (the 1st, 5th, 7th, ...) stand out.
double PitchDetector::UnderFifthRank(double period) const {
    const double g = kMicRate / period;
    const double binHz = double(kMicRate) / n_;
    constexpr double kTop = 5000;
    if (2 * g > kMaxHz || 8 * g >= kTop || g < 16 * binHz) return period;
    double strongest = 0;
    for (int k = 1; k <= 16 && k * g < kTop; ++k)
        strongest = std::max(strongest, PeakNear(k * g));
    const double floor = SpectralFloor(std::max(50.0, 0.35 * g), std::min(kTop, 9.0 * g));
    // A partial within 25 dB of the strongest that stands clear of the noise.
    const auto stands = [&](int k) {
        const double m = PeakNear(k * g);
        return m > 0.056 * strongest && m > 6 * floor;
    };
    // Nothing there: no peak within 30 dB of the strongest partial, or none that stands out
    // of the noise around it (noise rising towards the bass, as a room's does, reaches that
    // level when the tone is faint, but a weak partial still stands out of it).
    const auto empty = [&](int k) {
        const double m = PeakNear(k * g);
        return m <= 0.03 * strongest || m <= 2.5 * SpectralFloor((k - 0.5) * g, (k + 0.5) * g);
    };
    // The played note's own series reaches its fourth harmonic (a decaying string whose
    // upper partials have died away is not taken for one).
    for (int k : {2, 3, 4, 6, 8})
        if (!stands(k)) return period;
    if (!empty(1)) return period;
    for (int k = 5; k <= 15 && k * g < kTop; k += 2)
        if (k % 3 != 0 && !empty(k)) return period;
    return period / 2;
}

// A tone whose pitch moves (vibrato, a glide) does not repeat over the whole window at any
// one lag: its higher harmonics drift apart. Stretches of `len` samples (1024 or 512,
// overlapping by half) each find their own period; when they agree better than the whole
// window did, the tone's pitch is their mean (in cents) and its clarity their median, and the
// answer is true. Either way the normalised square difference is the last stretch's afterwards.
bool PitchDetector::FollowSegments(int len, double* period, double* clarity) {
    std::array<double, kMaxSegments> periods{}, values{}, sortedValues{}, sortedPeriods{};
    int count = 0;
    for (int offset = 0; offset + len <= n_ && count < kMaxSegments; offset += len / 2) {
        Nsdf(offset, len);
        values[count] = 0;
        periods[count] = PickPeriod(&values[count]);
        ++count;
    }
    sortedValues = values;
    SortFew(sortedValues.data(), count);
    const double median = count > 0 ? sortedValues[count / 2] : 0.0;
    if (median <= *clarity) return false;
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (periods[i] > 0) sortedPeriods[found++] = periods[i];
    SortFew(sortedPeriods.data(), found);
    if (found == 0) return false;
    const double middle = sortedPeriods[found / 2];
    double logSum = 0;
    int agreeing = 0;
    for (int i = 0; i < found; ++i) {
        if (std::abs(std::log(sortedPeriods[i] / middle)) < 0.06) {
            logSum += std::log(sortedPeriods[i]);
            ++agreeing;
        }
    }
    // Segments that found another period count against the clarity.
    *clarity = median * agreeing / count;
    *period = std::exp(logSum / agreeing);
    return true;
}

// The frequency of the fundamental's own spectral peak, when a steady tone has a clear one
// near the frequency of its period. The period follows all harmonics together, and the upper
// partials of a piano string run sharp (a long window hears them 20 cents high); the ear
// follows the lower ones (down to the low strings of a piano). Moving tones keep the period's
// frequency: their peaks are smeared.
double PitchDetector::OnFundamental(double f) const {
    const double binHz = double(kMicRate) / n_;
    if (f < 60 || f > 2000) return f;
    double strongest = 0;
    for (int k = 1; k <= 6 && k * f < 5000; ++k)
        strongest = std::max(strongest, PeakNear(k * f));
    const int lo = std::max(2, static_cast<int>(f * 0.97 / binHz));
    const int hi = std::min(n_ / 2 - 2, static_cast<int>(f * 1.03 / binHz) + 1);
    int best = -1;
    for (int i = lo; i <= hi; ++i)
        if (mag_[i] >= mag_[i - 1] && mag_[i] > mag_[i + 1] && (best < 0 || mag_[i] > mag_[best]))
            best = i;
    if (best < 0 || best < 4 || best + 4 > n_ / 2 || mag_[best] < 0.25 * strongest) return f;
    // As narrow as the window makes a steady sine (its side lobes are 40 dB down three bins
    // away); a wider peak is a moving pitch.
    if (mag_[best - 3] > kNarrowPeak * mag_[best] || mag_[best + 3] > kNarrowPeak * mag_[best])
        return f;
    const double a = std::log(mag_[best - 1] + 1e-9), b = std::log(mag_[best] + 1e-9),
                 c = std::log(mag_[best + 1] + 1e-9);
    const double den = a - 2 * b + c;
    const double d = den < 0 ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
    const double peak = (best + d) * binHz;
    return std::abs(peak - f) < 0.02 * f ? peak : f;
}

PitchResult PitchDetector::Analyze(const int16_t* samples) {
    PitchResult r;
    Spectrum(samples);
    const int p = n_ / 2 - 1;
    double sum = 0;
    for (int i = 5; i <= p; ++i)
        sum += mag_[i];
    r.level = PitchMeterLevel(sum / (p - 5));
    r.harmonicHz = HarmonicCandidate();

    double mean = 0;
    for (int k = 0; k < n_; ++k)
        mean += samples[k];
    mean /= n_;
    double energy = 0;
    for (int k = 0; k < n_; ++k) {
        x_[k] = samples[k] - mean;
        energy += x_[k] * x_[k];
    }
    const double rms = std::sqrt(energy / n_);
    r.rmsDbfs = rms > 0 ? 20 * std::log10(rms / 32768.0) : -200;
    if (r.rmsDbfs < kFloorDbfs[sensitivity_]) return r;
    if (!Sustained()) return r;

    Nsdf(0, n_);
    double clarity = 0;
    double period = PickPeriod(&clarity);
    const bool steady = clarity >= kSteadyToneClarity;
    (void)steady;
    // Settling the octave reads the normalised square difference of what gave the period: the
    // whole window's, or the last stretch's when the last stretches tried won. When they lost,
    // the whole window's is computed again, once and only when needed.
    bool stretchesLost = false;
    for (int len = kSegment; clarity < kSteadyClarity && len >= kSegment / 2; len /= 2)
        stretchesLost = !FollowSegments(len, &period, &clarity);
    r.clarity = clarity;
    if (period > 0) r.periodHz = kMicRate / period;
    if (period <= 0 || clarity < kClarityNeeded[sensitivity_]) return r;
    if (stretchesLost) Nsdf(0, n_);
    period = UnderFifthRank(SettleOctave(period));
    r.periodHz = kMicRate / period;
    const double f = OnFundamental(kMicRate / period);
    r.midi = FreqToMidi(f, reference_, &r.cents);
    r.frequency = r.midi ? f : 0;
    return r;
}

}  // namespace vl
