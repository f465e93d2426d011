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
constexpr double kClarityNeeded[7] = {0.93, 0.91, 0.88, 0.85, 0.81, 0.77, 0.72};
// Level a window must reach, in dB below full scale, by sensitivity.
constexpr double kFloorDbfs[7] = {-45, -48, -51, -54, -57, -60, -63};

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

// nsdf(t) = 2 r(t) / (sum of x[j]^2 + x[j+t]^2 over the overlap), from the autocorrelation
// r by FFT.
void PitchDetector::Nsdf() {
    const int n = n_;
    for (int k = 0; k < n; ++k)
        work_[k] = {x_[k], 0.0};
    for (int k = n; k < 2 * n; ++k)
        work_[k] = {};
    corrFft_.Forward(work_.data());
    for (auto& v : work_)
        v = {std::norm(v), 0.0};
    corrFft_.Inverse(work_.data());
    const int maxLag = static_cast<int>(nsdf_.size()) - 1;
    double m = 0;
    for (int k = 0; k < n; ++k)
        m += 2 * x_[k] * x_[k];
    for (int t = 0; t <= maxLag; ++t) {
        if (t > 0) m -= x_[t - 1] * x_[t - 1] + x_[n - t] * x_[n - t];
        nsdf_[t] = m > 1e-9 ? 2 * work_[t].real() / m : 0.0;
    }
}

// The shortest lag whose peak comes close to the best peak (McLeod's key maxima). Peaks are
// compared by their interpolated height: at short lags the sampled top can miss the true one.
double PitchDetector::PickPeriod(double* clarity) const {
    const int minLag = std::max(2, static_cast<int>(kMicRate / kMaxHz) - 1);
    const int maxLag = std::min(static_cast<int>(nsdf_.size()) - 2,
                                static_cast<int>(std::ceil(double(kMicRate) / kMinHz)) + 1);
    struct Peak {
        double lag, value;
    };
    Peak peaks[256];
    int count = 0;
    double lowSince = nsdf_[0];
    for (int t = 1; t <= maxLag && count < 256; ++t) {
        lowSince = std::min(lowSince, nsdf_[t]);
        if (t < minLag) continue;
        const double v = nsdf_[t];
        if (v > 0 && v >= nsdf_[t - 1] && v > nsdf_[t + 1] && v - lowSince >= 0.2) {
            const double a = nsdf_[t - 1], c = nsdf_[t + 1];
            const double den = a - 2 * v + c;
            const double d = den < 0 ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
            peaks[count++] = {t + d, std::min(1.0, v - 0.25 * (a - c) * d)};
            lowSince = v;
        }
    }
    *clarity = 0;
    if (count == 0) return 0;
    double top = 0;
    for (int i = 0; i < count; ++i)
        top = std::max(top, peaks[i].value);
    for (int i = 0; i < count; ++i) {
        if (peaks[i].value >= 0.9 * top) {
            *clarity = peaks[i].value;
            return peaks[i].lag;
        }
    }
    return 0;
}

double PitchDetector::SettleOctave(double period, double /*clarity*/) const {
    return period;
}

// The weighted mean of the harmonics' peak frequencies divided by their number; the period
// estimate when no harmonic peak is found near where it should be.
double PitchDetector::RefineOnHarmonics(double f0) const {
    const double binHz = double(kMicRate) / n_;
    const int top = n_ / 2 - 1;
    double sumW = 0, sumF = 0, strongest = 0;
    struct Partial {
        double f, mag;
        int h;
    };
    Partial parts[12];
    int count = 0;
    for (int h = 1; h <= 12 && h * f0 < 4800; ++h) {
        const double c = h * f0 / binHz;
        const int span = std::max(2, static_cast<int>(0.03 * c));
        int lo = std::max(1, static_cast<int>(c) - span),
            hi = std::min(top, static_cast<int>(c) + span + 1);
        int best = -1;
        for (int i = lo; i <= hi; ++i)
            if (mag_[i] >= mag_[i - 1] && mag_[i] > mag_[i + 1] &&
                (best < 0 || mag_[i] > mag_[best]))
                best = i;
        if (best < 0 || mag_[best] <= 0) continue;
        const double a = std::log(mag_[best - 1] + 1e-9), b = std::log(mag_[best] + 1e-9),
                     cc = std::log(mag_[best + 1] + 1e-9);
        const double den = a - 2 * b + cc;
        const double d = den < 0 ? std::clamp(0.5 * (a - cc) / den, -0.5, 0.5) : 0.0;
        const double f = (best + d) * binHz / h;
        if (std::abs(f - f0) > 0.03 * f0) continue;
        parts[count++] = {f, mag_[best], h};
        strongest = std::max(strongest, mag_[best]);
    }
    for (int i = 0; i < count; ++i) {
        if (parts[i].mag < 0.1 * strongest) continue;
        const double w = parts[i].mag * parts[i].h;
        sumW += w * w;
        sumF += w * w * parts[i].f;
    }
    return sumW > 0 ? sumF / sumW : f0;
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

    Nsdf();
    double clarity = 0;
    double period = PickPeriod(&clarity);
    r.clarity = clarity;
    if (period <= 0 || clarity < kClarityNeeded[sensitivity_]) return r;
    period = SettleOctave(period, clarity);
    const double f = RefineOnHarmonics(kMicRate / period);
    r.midi = FreqToMidi(f, reference_, &r.cents);
    r.frequency = r.midi ? f : 0;
    return r;
}

}  // namespace vl
