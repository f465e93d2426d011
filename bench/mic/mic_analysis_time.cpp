// Analysis time of the microphone: one pitch window (2048 and 4096 samples; a steady tone, a
// tone with vibrato that needs the stretch analysis, noise), one clap buffer (done inside the
// capture callback; in noise, and with a clap every 16 buffers) and the rate conversion of one
// 256-frame device block at 48 kHz.
//
//   build/bench/mic_analysis_time [--benchmark_repetitions=5]
//
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "sound/clap_detect.h"
#include "sound/mic_resample.h"
#include "sound/pitch_detect.h"

namespace {

// The values are passed as benchmark arguments and spelled out in the ArgNames text, so the order
// must match that text.
enum Kind { kSteady, kVibrato, kNoise };

// Builds n samples at 11025 Hz. The vibrato swings half a semitone to either side of 98 Hz five
// times a second; the fixed seed gives the same noise in every run.
std::vector<int16_t> Window(int n, Kind kind) {
    std::vector<int16_t> x(n);
    std::mt19937 rng(3);
    std::normal_distribution<double> gauss(0, 3000);
    double phase = 0;
    for (int k = 0; k < n; ++k) {
        const double t = k / 11025.0;
        const double hz = kind == kVibrato
                              ? 98 * std::pow(2, 0.5 / 12 * std::sin(2 * std::numbers::pi * 5 * t))
                              : 196;
        // Summing the phase step by step keeps the wave continuous while the frequency changes.
        phase += hz / 11025.0;
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(2 * std::numbers::pi * h * phase) / h;
        x[k] = static_cast<int16_t>(kind == kNoise ? gauss(rng) : 6000 * v);
    }
    return x;
}

// Detector and window are made before the loop, so only Analyze is timed, repeatedly on the same
// samples.
void PitchWindow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto kind = static_cast<Kind>(state.range(1));
    vl::PitchDetector d;
    d.SetWindowSize(n);
    d.SetSensitivity(3);
    const auto x = Window(n, kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.Analyze(x.data()));
    // 2048 samples / 11025 Hz = 185.8 ms, the yardstick for the measured time.
    state.SetLabel("a window is analysed every 185.8 ms of sound");
}
BENCHMARK(PitchWindow)
    ->ArgsProduct({{2048, 4096}, {kSteady, kVibrato, kNoise}})
    ->ArgNames({"n", "kind(0 steady,1 vibrato,2 noise)"})
    ->Unit(benchmark::kMicrosecond);

void ClapBuffer(benchmark::State& state) {
    struct Sink : vl::ClapListener {
        void OnClap(int64_t) override {}
        void OnClapLevel(int) override {}
    } sink;
    vl::ClapDetector d;
    d.SetSensitivity(2);
    // Sixteen buffers of 128 samples, which the loop cycles through by i % 16, so consecutive
    // calls see different noise. The 1e9 / 11025 passed below is one sample's length in
    // nanoseconds, about 90703.
    const auto x = Window(128 * 16, kNoise);
    int i = 0;
    for (auto _ : state) {
        d.FindClap(x.data() + 128 * (i % 16), i % 16, 0, 1e9 / 11025, sink);
        ++i;
    }
    state.SetLabel("one clap buffer holds 11.6 ms of sound");
}
BENCHMARK(ClapBuffer)->Unit(benchmark::kNanosecond);

// Claps every 16 buffers in quiet noise: the buffers of each clap are the dearest (its
// colour, ticks, periodicity and metronome checks), the others cost as above.
void ClapBufferWithClaps(benchmark::State& state) {
    struct Sink : vl::ClapListener {
        int claps = 0;
        void OnClap(int64_t) override { ++claps; }
        void OnClapLevel(int) override {}
    } sink;
    vl::ClapDetector d;
    d.SetSensitivity(2);
    std::vector<int16_t> x(128 * 16);
    std::mt19937 rng(5);
    std::normal_distribution<double> gauss(0, 1);
    for (size_t k = 0; k < x.size(); ++k) {
        const double t = k / 11025.0;
        const double clap = k >= 640 ? 12000 * std::exp(-(t - 640 / 11025.0) / 0.006) : 0;
        x[k] = static_cast<int16_t>((30 + clap) * gauss(rng));
    }
    int i = 0;
    for (auto _ : state) {
        d.FindClap(x.data() + 128 * (i % 16), i % 16, int64_t(i) * 11'609'977, 1e9 / 11025, sink);
        ++i;
    }
    state.counters["claps"] = sink.claps;
    state.SetLabel("per buffer, a clap every 186 ms");
}
BENCHMARK(ClapBufferWithClaps)->Unit(benchmark::kNanosecond);

void ConvertBlock(benchmark::State& state) {
    vl::MicRateConverter c(48000);
    std::vector<float> in(256);
    for (int k = 0; k < 256; ++k)
        in[k] = static_cast<float>(0.3 * std::sin(k * 0.1));
    // Sized once by the converter's own bound for 256 input frames, so the timed loop allocates
    // nothing here.
    std::vector<int16_t> out(c.MaxOutputFor(256));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Convert(in.data(), 256, out.data()));
    state.SetLabel("256 frames at 48 kHz: 5.3 ms of sound");
}
BENCHMARK(ConvertBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
