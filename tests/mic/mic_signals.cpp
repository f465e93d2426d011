/*
 * Builds test sounds as mono float buffers and plays a sound through a Microphone fed by a file
 * capture. The generators first write a waveform of arbitrary size and then scale it: tones and
 * noise by RMS, claps and ticks by peak. Mix adds one sound into another without converting rates,
 * so both must share one rate. PlayToMicrophone empties the event log after each block, so that a
 * pitch buffer is analysed before later blocks can refill it.
 */
#include "tests/mic/mic_signals.h"

#include <cmath>
#include <numbers>

#include "base/random.h"
#include "sound/mic_file_capture.h"

namespace vltest {
using namespace vl;

namespace {

double Rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x)
        sum += double(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / x.size());
}

// Level 0 is an RMS of 1.0, so a sine at -12 has an RMS of 0.251 and peaks near 0.355. Nothing is
// clipped here: loud noise can pass 1.0.
void ScaleToDbfs(std::vector<float>& x, double dbfs) {
    const double rms = Rms(x);
    // Silent and empty sounds stay as they are, since no gain could bring them to a level.
    if (rms <= 0) return;
    const double g = std::pow(10.0, dbfs / 20) / rms;
    for (float& v : x)
        v = static_cast<float>(v * g);
}

// Box-Muller: two uniform draws give one normal value of mean 0 and variance 1.
double Gauss(SeededRandom& r) {
    // The added 1 keeps u1 above zero, so the logarithm is finite. The draws happen in the order
    // written, which keeps the sequence repeatable for a seed.
    const double u1 = (r.NextBits() + 1.0) / 4294967297.0, u2 = r.NextBits() / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

}  // namespace

MonoSound Tone(double hz, const std::vector<double>& amps, double rate, double seconds,
               double dbfs) {
    MonoSound s{rate, std::vector<float>(static_cast<size_t>(rate * seconds))};
    for (size_t i = 0; i < s.samples.size(); ++i) {
        double v = 0;
        // A zero amplitude leaves its harmonic out. The phase step of 0.3 radians keeps the
        // harmonics from all crossing zero together at the first sample.
        for (size_t k = 0; k < amps.size(); ++k)
            v += amps[k] * std::sin(2 * std::numbers::pi * hz * (k + 1) * i / rate + 0.3 * k);
        s.samples[i] = static_cast<float>(v);
    }
    // Only the ratios in amps matter: {1, 0.5} and {2, 1} end up as the same sound.
    ScaleToDbfs(s.samples, dbfs);
    return s;
}

MonoSound Sine(double hz, double rate, double seconds, double dbfs) {
    return Tone(hz, {1.0}, rate, seconds, dbfs);
}

MonoSound Silence(double rate, double seconds) {
    return {rate, std::vector<float>(static_cast<size_t>(rate * seconds))};
}

MonoSound Noise(double rate, double seconds, double dbfs, uint64_t seed) {
    SeededRandom r(seed);
    MonoSound s{rate, std::vector<float>(static_cast<size_t>(rate * seconds))};
    for (float& v : s.samples)
        v = static_cast<float>(Gauss(r));
    ScaleToDbfs(s.samples, dbfs);
    return s;
}

void Mix(MonoSound& a, const MonoSound& b, double atSeconds) {
    // Rounds to the nearest sample: 0.05 s at 44100 Hz is sample 2205. The offset becomes
    // unsigned, so atSeconds must not be negative.
    const size_t at = static_cast<size_t>(std::llround(atSeconds * a.rate));
    if (a.samples.size() < at + b.samples.size()) a.samples.resize(at + b.samples.size());
    for (size_t i = 0; i < b.samples.size(); ++i)
        a.samples[at + i] += b.samples[i];
}

MonoSound Beep(double hz, double rate, double seconds, double dbfs) {
    // dbfs is the level of the steady sine; the envelope below makes the finished beep quieter
    // than that.
    MonoSound s = Sine(hz, rate, seconds, dbfs);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const double t = i / rate;
        // When the 2 ms rise ends, the decay already stands at exp(-2/15) = 0.875; after 50 ms
        // about 0.036 is left.
        s.samples[i] *= static_cast<float>(std::min(1.0, t / 0.002) * std::exp(-t / 0.015));
    }
    return s;
}

MonoSound Clap(double rate, double peakDbfs, uint64_t seed, double hz, double bandwidthHz) {
    SeededRandom r(seed);
    MonoSound s{rate, std::vector<float>(static_cast<size_t>(rate * 0.08))};
    // a two-pole band pass
    const double f = std::min(hz, 0.3 * rate), bw = std::min(bandwidthHz, 0.4 * rate);
    // The bandwidth sets the pole radius: 3000 Hz at a rate of 44100 gives exp(-0.214) = 0.808. A
    // positive bandwidth keeps it below 1, so the ringing dies out.
    const double rr = std::exp(-std::numbers::pi * bw / rate);
    const double a1 = 2 * rr * std::cos(2 * std::numbers::pi * f / rate), a2 = -rr * rr;
    double y1 = 0, y2 = 0, x1 = 0, peak = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const double t = i / rate;
        const double env = std::min(1.0, t / 0.0004) * std::exp(-t / 0.006);
        const double x = env * Gauss(r);
        // The difference x - x1 removes any constant offset, while the two feedback terms ring
        // around f.
        const double y = (x - x1) + a1 * y1 + a2 * y2;
        // y2 must take the old y1 before y1 is overwritten.
        x1 = x, y2 = y1, y1 = y;
        s.samples[i] = static_cast<float>(y);
        peak = std::max(peak, std::abs(y));
    }
    const double g = std::pow(10.0, peakDbfs / 20) / peak;
    for (float& v : s.samples)
        v = static_cast<float>(v * g);
    return s;
}

MonoSound Tick(double rate, double peakDbfs) {
    MonoSound s{rate, std::vector<float>(static_cast<size_t>(rate * 0.03))};
    // At low rates the ringing moves down to stay below half the rate: at 8000 Hz it is 2400 Hz.
    const double f = std::min(3000.0, 0.3 * rate), tau = 0.0008;
    double peak = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const double t = i / rate;
        s.samples[i] =
            static_cast<float>(std::sin(2 * std::numbers::pi * f * t) * std::exp(-t / tau));
        peak = std::max(peak, std::abs(double(s.samples[i])));
    }
    for (float& v : s.samples)
        v = static_cast<float>(v * std::pow(10.0, peakDbfs / 20) / peak);
    return s;
}

MonoSound WithEcho(const MonoSound& dry, double delay, double gain) {
    MonoSound echo = dry;
    for (float& v : echo.samples)
        v *= static_cast<float>(gain);
    MonoSound s = dry;
    Mix(s, echo, delay);
    return s;
}

MonoSound InRoom(const MonoSound& dry, double rt60, uint64_t seed) {
    const double rate = dry.rate;
    MonoSound s = dry;
    // The extra length holds the decay down to -72 dB. It must also hold the latest echo, 23 ms
    // after the dry sound, so rt60 has to be about 0.02 s or more.
    s.samples.resize(dry.samples.size() + static_cast<size_t>(rate * rt60 * 1.2));
    // The echoes are taken from dry, not from s, so no echo is echoed again.
    for (double delay : {0.007, 0.013, 0.023})
        for (size_t i = 0; i < dry.samples.size(); ++i)
            s.samples[i + static_cast<size_t>(delay * rate)] += dry.samples[i] / 3;
    double energy = 0, tailEnergy = 0;
    for (float v : dry.samples)
        energy += double(v) * v;
    SeededRandom r(seed);
    std::vector<double> tail(s.samples.size());
    const size_t pre = static_cast<size_t>(0.005 * rate);
    for (size_t i = pre; i < tail.size(); ++i) {
        const double t = (i - pre) / rate;
        // exp(-6.91) is about 0.001, which is the 60 dB drop at t = rt60.
        tail[i] = Gauss(r) * std::exp(-6.91 * t / rt60) * std::min(1.0, t / 0.004);
        tailEnergy += tail[i] * tail[i];
    }
    // Energy grows with the square of the gain, hence the root. The three echoes are not counted
    // in energy.
    const double g = std::sqrt(energy / tailEnergy);
    for (size_t i = 0; i < tail.size(); ++i)
        s.samples[i] += static_cast<float>(g * tail[i]);
    return s;
}

std::vector<PitchFrame> PlayToMicrophone(const MonoSound& sound, int owner, const MicConfig& config,
                                         std::vector<UiEvent>* others, int blockFrames,
                                         int64_t startNs) {
    // log and capture are declared before mic, which uses both, so they are destroyed after it.
    RecordingUiPoster log;
    SoundFileCapture capture(sound, blockFrames, startNs);
    Microphone mic(capture, log);
    mic.SetCpuSpeedProbe(nullptr);
    mic.ApplyConfig(config);
    std::vector<PitchFrame> frames;
    if (!mic.StartMicrophone(owner)) return frames;
    auto handle = [&] {
        for (const UiEvent& e : log.Take()) {
            if (e.type == kEvMicPitch)
                frames.push_back(
                    {e.timeNs, mic.AnalyzePitchBuffer(static_cast<int>(e.param1),
                                                      static_cast<uint32_t>(e.param2))});
            else if (others)
                others->push_back(e);
        }
    };
    while (capture.PushBlock())
        handle();
    mic.StopMicrophone();
    // Takes what the last PushBlock, the one that ended the loop, and the stop itself may have
    // logged.
    handle();
    return frames;
}

}  // namespace vltest
