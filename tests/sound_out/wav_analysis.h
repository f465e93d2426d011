// Small analyses of rendered sound for the tests: reading a 16-bit WAV, the power of one
// frequency (Goertzel over a Hann window), RMS levels and onsets.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vltest {

struct Sound {
    int rate = 0;
    std::vector<float> mono;  // left and right averaged
    double Seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0; }
};

// Reads a 16-bit PCM WAV (mono or stereo) with a plain 44-byte header.
inline Sound ReadWav16(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, &b[at], 2);
        return v;
    };
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &b[at], 4);
        return v;
    };
    if (b.size() < 44 || std::string(b.data(), 4) != "RIFF" || std::string(&b[8], 4) != "WAVE" ||
        u16(20) != 1 || u16(34) != 16 || std::string(&b[36], 4) != "data")
        throw std::runtime_error("not a 16-bit PCM WAV: " + path.string());
    Sound s;
    int channels = u16(22);
    s.rate = static_cast<int>(u32(24));
    size_t frames = std::min<size_t>(u32(40), b.size() - 44) / (2 * channels);
    s.mono.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            int16_t v;
            std::memcpy(&v, &b[44 + (i * channels + c) * 2], 2);
            sum += v / 32768.0f;
        }
        s.mono[i] = sum / channels;
    }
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
// difference, in 2 ms frames) rises 6 dB above its mean over the 20 ms before, out of a level
// above -75 dB; at most one per 100 ms. Attacks stand out this way even over the tail of a
// released note, which is mostly low in pitch.
inline std::vector<double> Onsets(const Sound& s) {
    const size_t frame = static_cast<size_t>(0.002 * s.rate);
    std::vector<double> db;
    for (size_t a = 1; a + frame <= s.mono.size(); a += frame) {
        double sum = 0;
        for (size_t i = a; i < a + frame; ++i) {
            double d = static_cast<double>(s.mono[i]) - s.mono[i - 1];
            sum += d * d;
        }
        db.push_back(10 * std::log10(sum / static_cast<double>(frame) + 1e-20));
    }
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
        double t = static_cast<double>(k) * 0.002;
        if (db[k] >= base + 6 && db[k] > -75 && (last < 0 || t - last > 0.1)) {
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
