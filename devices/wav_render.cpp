/*
 * Plays MIDI offline into two growing sample vectors and saves them as a stereo WAV. Open comes
 * first, since it loads the synthesizer. Run then moves the manual clock, services the player and
 * renders, block after block, and WriteWav encodes what has been gathered.
 */
#include "devices/wav_render.h"

#include <algorithm>

#include "base/files.h"
#include "sound/mic_wav.h"

namespace vl {

WavRender::WavRender(SynthEngine::Options options) : options_(std::move(options)) {}

std::optional<std::string> WavRender::Open() {
    // A soundfont named by the caller is used or refused, never silently replaced.
    if (options_.soundfont.empty()) options_.soundfont = FindGmSoundfont();
    return engine_.Load(options_);
}

void WavRender::Run(MidiBufferPlayer& player, int64_t tailNs, int64_t limitNs) {
    constexpr int kBlock = SynthEngine::kBlockFrames;
    const int64_t rate = engine_.SampleRate();
    float blockL[kBlock], blockR[kBlock];
    float* out[2] = {blockL, blockR};
    int64_t frame = engine_.FramesRendered();
    for (;;) {
        // Computed afresh from the frame count so that rounding never adds up: at 44100 Hz frame
        // 64 falls at 1451247 ns.
        int64_t t = frame * 1'000'000'000 / rate;
        clock_.SetMonotonicNs(t);
        player.Service(t);
        bool done = !player.Playing() && !player.SyncsPending();
        if ((done && t >= player.LastDueNs() + tailNs) || t >= limitNs) break;
        // Rendering mixes into these buffers, so without clearing them each block would also carry
        // the one before.
        std::fill(blockL, blockL + kBlock, 0.0f);
        std::fill(blockR, blockR + kBlock, 0.0f);
        engine_.RenderOffline(kBlock, out, 2);
        left_.insert(left_.end(), blockL, blockL + kBlock);
        right_.insert(right_.end(), blockR, blockR + kBlock);
        frame += kBlock;
    }
}

void WavRender::WriteWav(const std::filesystem::path& path) const {
    WriteFileAtomic(
        path, EncodeWavChannels16({left_, right_}, static_cast<uint32_t>(engine_.SampleRate())));
}

}  // namespace vl
