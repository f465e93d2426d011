#include "sound/mic_resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vl {

namespace {

constexpr int kZeroCrossings = 16;      // each side of the kernel
constexpr int kTablePerCrossing = 512;  // table resolution
constexpr double kKaiserBeta = 8.0;

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

}  // namespace

MicRateConverter::MicRateConverter(double inRate, int outRate) : inRate_(inRate) {
    if (!(inRate >= 1000 && inRate <= 384000) || outRate <= 0)
        throw std::invalid_argument("unsupported capture rate");
    ratio_ = inRate / outRate;
    // Pass band up to 0.45 of the lower of the two rates: 4.96 kHz for 11025 Hz out, which
    // keeps everything the clap band and the harmonics need, with no aliasing above.
    const double cutoff = 0.45 * std::min(inRate, double(outRate));
    step_ = 2 * cutoff / inRate;
    gain_ = step_;
    halfWidth_ = kZeroCrossings / step_;
    table_.resize(kZeroCrossings * kTablePerCrossing + 2);
    const double i0 = BesselI0(kKaiserBeta);
    for (size_t i = 0; i < table_.size(); ++i) {
        const double u = double(i) / kTablePerCrossing;  // zero crossings from the centre
        const double sinc = u == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
        const double r = std::min(1.0, u / kZeroCrossings);
        const double window = BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0;
        table_[i] = static_cast<float>(sinc * window);
    }
    int64_t size = 1;
    while (size < static_cast<int64_t>(2 * halfWidth_) + 8)
        size <<= 1;
    history_.assign(size, 0.0f);
    mask_ = size - 1;
}

void MicRateConverter::Reset() {
    std::fill(history_.begin(), history_.end(), 0.0f);
    taken_ = made_ = 0;
}

int MicRateConverter::MaxOutputFor(int count) const {
    return static_cast<int>(count / ratio_) + 2;
}

double MicRateConverter::Kernel(double distance) const {
    const double u = std::abs(distance) * step_ * kTablePerCrossing;
    const auto i = static_cast<size_t>(u);
    if (i + 1 >= table_.size()) return 0;
    const double frac = u - i;
    return table_[i] + (table_[i + 1] - table_[i]) * frac;
}

int MicRateConverter::Convert(const float* in, int count, int16_t* out) {
    int written = 0;
    for (int k = 0; k < count; ++k) {
        // Full scale is +-1.0: anything beyond is clipped and NaN is silence, so the sum below
        // stays finite.
        const float x = in[k];
        history_[taken_ & mask_] = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
        ++taken_;
        // Output `made_` needs every input up to its position plus the half width.
        for (;;) {
            const double pos = made_ * ratio_;
            const int64_t last = static_cast<int64_t>(std::floor(pos + halfWidth_));
            if (last >= taken_) break;
            const int64_t first = static_cast<int64_t>(std::ceil(pos - halfWidth_));
            double acc = 0;
            for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i)
                acc += history_[i & mask_] * Kernel(pos - i);
            const double v = std::nearbyint(acc * gain_ * 32768.0);
            out[written++] =
                std::isnan(v) ? 0 : static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
            ++made_;
        }
    }
    return written;
}

}  // namespace vl
