// A radix-2 complex FFT of a fixed power-of-two size, with its tables made once so that the
// transform itself neither allocates nor locks (it runs inside the capture callback).
#pragma once

#include <complex>
#include <vector>

namespace vl {

class MicFft {
  public:
    // n must be a power of two, at least 2.
    explicit MicFft(int n);

    int size() const { return n_; }
    // The bit-reversed position of index i (log2(n) bits).
    int Reversed(int i) const { return rev_[i]; }
    // Forward transform in place; data holds n values in natural order.
    void Forward(std::complex<double>* data) const;
    // Forward transform of data already placed in bit-reversed order.
    void ForwardFromReversed(std::complex<double>* data) const;
    // Inverse transform in place, scaled by 1/n.
    void Inverse(std::complex<double>* data) const;

  private:
    void Butterflies(std::complex<double>* data, bool inverse) const;

    int n_;
    std::vector<int> rev_;
    std::vector<std::complex<double>> twiddle_;  // e^{-2 pi i k / n}, k < n/2
};

}  // namespace vl
