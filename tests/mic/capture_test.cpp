// The capture path below the microphone: rate conversion, the pitch ring's hand-over, the
// stream processor's modes and stopping flag, WAV reading.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include "sound/mic_file_capture.h"
#include "sound/mic_resample.h"
#include "sound/mic_rings.h"
#include "sound/mic_stream.h"
#include "sound/mic_wav.h"
#include "tests/mic/mic_signals.h"

namespace vl {
namespace {

// RMS (full scale 1) and the phase-true amplitude of `hz` in converted output.
std::pair<double, double> Convert(double inRate, double hz, double amplitude) {
    MicRateConverter c(inRate);
    const int n = static_cast<int>(inRate);  // one second
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / inRate));
    std::vector<int16_t> out(c.MaxOutputFor(n));
    int made = 0;
    for (int at = 0; at < n; at += 300)  // in uneven blocks, as a device delivers
        made += c.Convert(in.data() + at, std::min(300, n - at), out.data() + made);
    EXPECT_NEAR(made, 11025 - c.MaxOutputFor(0), 300);
    double sum = 0, re = 0;
    const int from = 500, to = made - 500;  // away from the edges
    for (int j = from; j < to; ++j) {
        const double v = out[j] / 32768.0;
        sum += v * v;
        // output j stands for input position j * ratio: compare with the input's phase there
        const double t = j * c.Ratio() / inRate;
        re += v * std::sin(2 * std::numbers::pi * hz * t);
    }
    const int count = to - from;
    return {std::sqrt(sum / count), 2 * re / count};
}

TEST(RateConversion, PassesTheBandInPhaseAndStopsAliases) {
    for (double rate : {8000.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const double pass = std::min(3000.0, rate * 0.3);
        const auto [rms, inPhase] = Convert(rate, pass, 0.5);
        EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.005);
        EXPECT_NEAR(inPhase, 0.5, 0.005);  // no delay: claps keep their moment
        if (rate > 12000) {
            // above the new Nyquist frequency: would fold back into the band
            EXPECT_LT(Convert(rate, 7000, 0.5).first, 0.5 * 0.001);
        }
    }
}

TEST(RateConversion, RejectsImpossibleRates) {
    EXPECT_THROW(MicRateConverter(0), std::invalid_argument);
    EXPECT_THROW(MicRateConverter(1e6), std::invalid_argument);
}

TEST(PitchRing, ReadsOnlyCompletedUnchangedBuffers) {
    PitchRing ring;
    std::vector<int16_t> dst(PitchRing::kSamples);
    EXPECT_EQ(ring.Read(0, dst.data()), 0u);  // never filled
    ring.BeginFill(0, 1);
    ring.Put(0, 0, 123);
    EXPECT_EQ(ring.Read(0, dst.data()), 0u);  // being filled
    ring.EndFill(0);
    EXPECT_EQ(ring.Read(0, dst.data()), 1u);
    EXPECT_EQ(dst[0], 123);
    EXPECT_EQ(ring.Read(7, dst.data()), 0u);
    ring.Forget();
    EXPECT_EQ(ring.Read(0, dst.data()), 0u);
}

// A writer refills the ring as fast as it can while a reader copies: every copy it accepts is
// one whole fill, never a mixture of two.
TEST(PitchRing, NoTornBuffersUnderConcurrentRefills) {
    PitchRing ring;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (uint32_t fill = 1; !stop; ++fill) {
            const int index = fill % PitchRing::kBuffers;
            ring.BeginFill(index, fill);
            for (int k = 0; k < PitchRing::kSamples; ++k)
                ring.Put(index, k, static_cast<int16_t>(fill & 0x7FFF));
            ring.EndFill(index);
        }
    });
    std::vector<int16_t> dst(PitchRing::kSamples);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const uint32_t fill = ring.Read(i % PitchRing::kBuffers, dst.data());
        if (fill == 0) continue;
        ++accepted;
        for (int k = 0; k < PitchRing::kSamples; ++k)
            ASSERT_EQ(dst[k], static_cast<int16_t>(fill & 0x7FFF)) << "torn at sample " << k;
    }
    stop = true;
    writer.join();
    EXPECT_GT(accepted, 0);
}

TEST(StreamProcessor, ModesAndTheStoppingFlag) {
    RecordingUiPoster log;
    MicStreamProcessor p(log);
    std::vector<float> block(4410, 0.0f);
    p.Process(block.data(), 441, 0);  // not prepared: ignored
    p.Prepare(44100);
    p.Process(block.data(), 4410, 0);  // stopping until a capture starts
    EXPECT_TRUE(log.Take().empty());

    p.StartPitchCapture();
    EXPECT_EQ(p.CaptureMode(), MicCaptureMode::Pitch);
    for (int i = 0; i < 10; ++i)
        p.Process(block.data(), 4410, i * 100'000'000LL);  // 1 s
    auto events = log.Take();
    ASSERT_EQ(events.size(), 5u);  // 11025 / 2048 buffers
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, kEvMicPitch);
        EXPECT_EQ(events[i].param1, static_cast<int64_t>(i % 4));
        EXPECT_EQ(events[i].param2, static_cast<int64_t>(i + 1));
        // the moment of the buffer's last sample
        EXPECT_NEAR(events[i].timeNs / 1e6, ((i + 1) * 2048 - 1) * 1000.0 / 11025, 0.01);
    }

    p.StopCapture();
    EXPECT_TRUE(p.Stopping());
    p.Process(block.data(), 4410, 0);  // buffers returned after a stop are ignored
    EXPECT_TRUE(log.Take().empty());

    p.StartClapCapture();
    for (int i = 0; i < 10; ++i)
        p.Process(block.data(), 4410, 0);
    events = log.Take();
    ASSERT_FALSE(events.empty());
    for (const auto& e : events) {
        EXPECT_EQ(e.type, kEvMicLevel);  // silence: no clap, meter every eighth buffer
        EXPECT_EQ(e.param1, 0);
    }
    EXPECT_EQ(events.size(), static_cast<size_t>((11025 / 128 + 7) / 8));
}

TEST(Wav, ReadsTheFormatsDevicesAndEditorsWrite) {
    MonoSound s{22050, {0.5f, -0.25f, 0.0f, 1.0f}};
    const MonoSound back = ParseWavMono(EncodeWav16(s));
    EXPECT_EQ(back.rate, 22050);
    ASSERT_EQ(back.samples.size(), 4u);
    EXPECT_NEAR(back.samples[0], 0.5, 1e-4);
    EXPECT_NEAR(back.samples[1], -0.25, 1e-4);
    EXPECT_NEAR(back.samples[3], 32767 / 32768.0, 1e-4);  // clipped to the 16-bit range

    // 24-bit stereo, mixed to mono; a truncated data chunk keeps its whole frames
    std::vector<uint8_t> w = {'R', 'I', 'F',  'F', 0, 0,    0, 0,    'W', 'A', 'V',  'E',  'f',
                              'm', 't', ' ',  16,  0, 0,    0, 1,    0,   2,   0,    0x44, 0xAC,
                              0,   0,   0,    0,   0, 0,    6, 0,    24,  0,   'd',  'a',  't',
                              'a', 100, 0,    0,   0, 0,    0, 0x40, 0,   0,   0x40,  // +0.5, +0.5
                              0,   0,   0xC0, 0,   0, 0x40,                           // -0.5, +0.5
                              1,   2};
    const MonoSound st = ParseWavMono(w);
    EXPECT_EQ(st.rate, 44100);
    ASSERT_EQ(st.samples.size(), 2u);
    EXPECT_NEAR(st.samples[0], 0.5, 1e-6);
    EXPECT_NEAR(st.samples[1], 0.0, 1e-6);

    EXPECT_THROW(ParseWavMono({'n', 'o', 'p', 'e'}), WavError);
    w[20] = 2;  // ADPCM
    EXPECT_THROW(ParseWavMono(w), WavError);
    EXPECT_THROW(ReadWavMono("/nonexistent/x.wav"), std::exception);
}

}  // namespace
}  // namespace vl
