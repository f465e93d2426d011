// Small analyses of rendered sound for the tests: reading a WAV, the power of one
// frequency (Goertzel over a Hann window), RMS levels and onsets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "sound/mic_wav.h"

namespace vltest {

struct Sound {
    int rate = 0;
    std::vector<float> mono;  // left and right averaged
    double Seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0; }
};

// Reads a WAV of the program (16-bit PCM, mono or stereo; any format the microphone reads);
// throws vl::WavError for anything else.
inline Sound ReadWav16(const std::filesystem::path& path) {
    vl::MonoSound wav = vl::ReadWavMono(path);
    Sound s;
    s.rate = static_cast<int>(wav.rate);
    s.mono = std::move(wav.samples);
    return s;
}

// Power of `freq` in [from, to) seconds.
inline double ToneEnergy(const Sound& s, double freq, double from, double to) {
    size_t a = static_cast<size_t>(from * s.rate), e = static_cast<size_t>(to * s.rate);
    e = std::min(e, s.mono.size());
    if (e <= a + 1) return 0;
    double w = 2 * M_PI * freq / s.rate, coeff = 2 * std::cos(w), s1 = 0, s2 = 0;
    double n = static_cast<double>(e - a);
    for (size_t i = a; i < e; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i - a) / (n - 1));
        double s0 = s.mono[i] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (n * n);
}

inline double RmsDb(const Sound& s, double from, double to) {
    size_t a = static_cast<size_t>(from * s.rate),
           e = std::min(s.mono.size(), static_cast<size_t>(to * s.rate));
    double sum = 0;
    for (size_t i = a; i < e; ++i)
        sum += static_cast<double>(s.mono[i]) * s.mono[i];
    return e > a ? 10 * std::log10(sum / static_cast<double>(e - a) + 1e-20) : -200;
}

// Onsets (seconds): moments where the high-frequency energy (of the sample-to-sample
// difference, in frames of 2 ms, that is 88 samples at 44.1 kHz) rises 6 dB above its mean
// over the 20 ms before, out of a level above -75 dB, and stays risen over the next 6 ms as an
// attack does; at most one per 50 ms. Attacks stand out this way even over the tail of a
// released note, which is mostly low in pitch, while the flutter of a decaying sample (frames
// a few dB apart, one at a time) does not count.
inline std::vector<double> Onsets(const Sound& s) {
    const size_t frame = static_cast<size_t>(0.002 * s.rate);
    const double frameSeconds = static_cast<double>(frame) / s.rate;
    std::vector<double> db, power;
    for (size_t a = 1; a + frame <= s.mono.size(); a += frame) {
        double sum = 0;
        for (size_t i = a; i < a + frame; ++i) {
            double d = static_cast<double>(s.mono[i]) - s.mono[i - 1];
            sum += d * d;
        }
        power.push_back(sum / static_cast<double>(frame));
        db.push_back(10 * std::log10(power.back() + 1e-20));
    }
    constexpr size_t kHold = 3;  // frames the rise must last
    std::vector<double> onsets;
    double last = -1;
    for (size_t k = 0; k < db.size(); ++k) {
        double base = -200;
        if (k > 0) {
            size_t from = k >= 10 ? k - 10 : 0;
            base = 0;
            for (size_t j = from; j < k; ++j)
                base += db[j];
            base /= static_cast<double>(k - from);
        }
        double held = 0;
        const size_t end = std::min(db.size(), k + kHold);
        for (size_t j = k; j < end; ++j)
            held += power[j];
        held = 10 * std::log10(held / static_cast<double>(end - k) + 1e-20);
        double t = static_cast<double>(k) * frameSeconds;
        if (db[k] >= base + 6 && held >= base + 6 && db[k] > -75 && (last < 0 || t - last > 0.05)) {
            onsets.push_back(t);
            last = t;
        }
    }
    return onsets;
}

inline double MidiFrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

}  // namespace vltest
