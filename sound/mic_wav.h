// WAV files as the microphone sees them: read at any rate and sample format, channels mixed
// to mono; written as 16-bit mono (recordings, test material).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace vl {

struct MonoSound {
    double rate = 0;
    std::vector<float> samples;  // full scale +-1.0
};

class WavError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// PCM 8/16/24/32-bit and IEEE float 32/64-bit, plain or extensible; throws WavError (naming
// the file) for anything else or a damaged file. Float samples beyond full scale are clipped
// to +-1.0 and NaN reads as 0, so every sample is within +-1.0.
MonoSound ReadWavMono(const std::filesystem::path& path);
MonoSound ParseWavMono(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> EncodeWav16(const MonoSound& sound);
// 16-bit PCM with the channels interleaved (the shortest channel decides the length); samples
// at full scale +-1.0.
std::vector<uint8_t> EncodeWavChannels16(const std::vector<std::span<const float>>& channels,
                                         uint32_t rate);
void WriteWav16(const std::filesystem::path& path, const MonoSound& sound);

}  // namespace vl
