#include "devices/wav_render.h"

#include <algorithm>
#include <cmath>

#include "base/byte_io.h"
#include "base/files.h"

namespace vl {

WavRender::WavRender(SynthEngine::Options options) : options_(std::move(options)) {}

bool WavRender::Open(std::string& error) {
    // A soundfont named by the caller is used or refused, never silently replaced.
    if (options_.soundfont.empty()) options_.soundfont = FindGmSoundfont();
    return engine_.Load(options_, error);
}

void WavRender::Run(MidiBufferPlayer& player, int64_t tailNs, int64_t limitNs) {
    constexpr int kBlock = SynthEngine::kBlockFrames;
    const int64_t rate = engine_.SampleRate();
    float blockL[kBlock], blockR[kBlock];
    float* out[2] = {blockL, blockR};
    int64_t frame = engine_.FramesRendered();
    for (;;) {
        int64_t t = frame * 1'000'000'000 / rate;
        clock_.SetMonotonicNs(t);
        player.Service(t);
        bool done = !player.Playing() && !player.SyncsPending();
        if ((done && t >= player.LastDueNs() + tailNs) || t >= limitNs) break;
        std::fill(blockL, blockL + kBlock, 0.0f);
        std::fill(blockR, blockR + kBlock, 0.0f);
        engine_.RenderOffline(kBlock, out, 2);
        left_.insert(left_.end(), blockL, blockL + kBlock);
        right_.insert(right_.end(), blockR, blockR + kBlock);
        frame += kBlock;
    }
}

std::vector<uint8_t> EncodeWav16(const std::vector<float>& left, const std::vector<float>& right,
                                 int sampleRate) {
    const size_t frames = std::min(left.size(), right.size());
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 4);
    ByteWriter w(44 + dataBytes);
    auto tag = [&w](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.u8(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    w.u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(2);
    w.u32(static_cast<uint32_t>(sampleRate));
    w.u32(static_cast<uint32_t>(sampleRate) * 4);
    w.u16(4);
    w.u16(16);
    tag("data");
    w.u32(dataBytes);
    auto sample = [](float v) {
        return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    };
    for (size_t i = 0; i < frames; ++i) {
        w.i16(sample(left[i]));
        w.i16(sample(right[i]));
    }
    return w.data();
}

void WavRender::WriteWav(const std::filesystem::path& path) const {
    WriteFileAtomic(path, EncodeWav16(left_, right_, engine_.SampleRate()));
}

}  // namespace vl
