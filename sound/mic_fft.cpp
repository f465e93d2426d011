/*
 * Computes in-place complex transforms by decimation in time: values are put into bit-reversed
 * order, then log2(n) butterfly passes combine them. The constructor builds the permutation and
 * root tables, which the const transforms only read. A caller that has placed its input through
 * Reversed() skips the swaps by using ForwardFromReversed.
 */
#include "sound/mic_fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace vl {

MicFft::MicFft(int n) : n_(n) {
    if (n < 2 || (n & (n - 1)) != 0) throw std::invalid_argument("FFT size must be a power of two");
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    rev_.resize(n);
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b)) r |= 1 << (bits - 1 - b);
        rev_[i] = r;
    }
    twiddle_.resize(n / 2);
    for (int k = 0; k < n / 2; ++k)
        twiddle_[k] = std::polar(1.0, -2.0 * std::numbers::pi * k / n);
}

void MicFft::Forward(std::complex<double>* data) const {
    // Bit reversal is its own inverse, so the i < rev_[i] test swaps each pair once; without it
    // the second visit would undo the first.
    for (int i = 0; i < n_; ++i)
        if (i < rev_[i]) std::swap(data[i], data[rev_[i]]);
    Butterflies(data, false);
}

void MicFft::ForwardFromReversed(std::complex<double>* data) const {
    Butterflies(data, false);
}

void MicFft::Inverse(std::complex<double>* data) const {
    for (int i = 0; i < n_; ++i)
        if (i < rev_[i]) std::swap(data[i], data[rev_[i]]);
    Butterflies(data, true);
    const double scale = 1.0 / n_;
    for (int i = 0; i < n_; ++i)
        data[i] *= scale;
}

void MicFft::Butterflies(std::complex<double>* data, bool inverse) const {
    for (int len = 2; len <= n_; len <<= 1) {
        const int half = len / 2;
        // The table holds the roots for the full size, so shorter passes stride through it: with
        // n_ = 64 and len = 8, step is 8 and k = 1 reads twiddle_[8], e^{-2 pi i / 8}.
        const int step = n_ / len;
        for (int start = 0; start < n_; start += len) {
            for (int k = 0; k < half; ++k) {
                std::complex<double> w = twiddle_[k * step];
                if (inverse) w = std::conj(w);
                const std::complex<double> a = data[start + k];
                const std::complex<double> b = data[start + k + half] * w;
                data[start + k] = a + b;
                data[start + k + half] = a - b;
            }
        }
    }
}

}  // namespace vl
