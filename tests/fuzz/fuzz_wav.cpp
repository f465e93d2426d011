// WAV files as the microphone reads them, then converted to the analysis rate.
#include <cmath>

#include "sound/mic_resample.h"
#include "sound/mic_wav.h"
#include "tests/fuzz/fuzz_support.h"

// Parses the input as a WAV file, then converts its samples and holds the converter to the buffer
// size it asked for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    vl::MonoSound s;
    try {
        s = vl::ParseWavMono(std::vector<uint8_t>(data, data + size));
    } catch (const vl::WavError&) {
        // A WavError is an accepted answer to bad input.
        return 0;
    }
    // A NaN fails both comparisons and so stops the run too.
    for (float x : s.samples)
        VL_FUZZ_CHECK(x >= -1.0f && x <= 1.0f);
    vl::MicRateConverter c(s.rate);
    const int n = static_cast<int>(std::min<size_t>(s.samples.size(), 1 << 16));
    std::vector<int16_t> out(c.MaxOutputFor(n));
    const int made = c.Convert(s.samples.data(), n, out.data());
    VL_FUZZ_CHECK(made >= 0 && made <= static_cast<int>(out.size()));
    return 0;
}
