/*
 * Decodes WAV bytes into one float channel and encodes float channels as 16-bit PCM. The parser
 * first walks the chunk list, noting the format and where the samples lie, and decodes only after
 * checking both, so the two chunks may come in either order. Bad content raises WavError, to which
 * ReadWavMono adds the path. For output, WriteWav16 and EncodeWav16 both lead to
 * EncodeWavChannels16, which builds the header and interleaves the samples.
 */
#include "sound/mic_wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/byte_io.h"
#include "base/files.h"

namespace vl {

namespace {

uint16_t U16(const uint8_t* p) {
    return LoadLE<uint16_t>(p);
}
uint32_t U32(const uint8_t* p) {
    return LoadLE<uint32_t>(p);
}

}  // namespace

MonoSound ParseWavMono(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw WavError("not a WAV file");
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = U32(&b[pos + 4]);
        const size_t body = pos + 8;
        // The declared size may run past the end of the file, so reads are limited to the bytes
        // really there.
        const size_t avail = std::min<size_t>(size, b.size() - body);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            if (avail < 16) throw WavError("damaged format chunk");
            format = U16(&b[body]);
            channels = U16(&b[body + 2]);
            rate = U32(&b[body + 4]);
            bits = U16(&b[body + 14]);
            // 0xFFFE marks the extensible format, whose real code (1 for PCM, 3 for float) is in
            // the first two bytes of the subformat field, at offset 24.
            if (format == 0xFFFE && avail >= 26) format = U16(&b[body + 24]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            data = &b[body];
            dataSize = avail;  // a truncated file keeps what it has
        }
        // Chunks are padded to even length: a 5-byte chunk at 12 puts the next one at 12 + 8 + 5 +
        // 1 = 26. Using the declared size ends the loop after a truncated chunk.
        pos = body + size + (size & 1);
    }
    if (!format || !data) throw WavError("no format or no data chunk");
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && (bits == 32 || bits == 64);
    if (!pcm && !flt)
        throw WavError("unsupported sample format (format " + std::to_string(format) + ", " +
                       std::to_string(bits) + " bits)");
    if (channels < 1 || rate < 1000 || rate > 384000)
        throw WavError("unsupported channel count or sample rate");
    const size_t bytes = bits / 8;
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2
    // frames.
    const size_t frames = dataSize / (bytes * channels);
    MonoSound out;
    out.rate = rate;
    out.samples.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const uint8_t* p = data + (f * channels + c) * bytes;
            double v = 0;
            if (flt && bits == 32) {
                float x;
                std::memcpy(&x, p, 4);
                v = x;
            } else if (flt) {
                double x;
                std::memcpy(&x, p, 8);
                v = x;
            } else if (bits == 8) {
                // 8-bit samples are unsigned around 128, so 0 becomes -1.0 and 255 about 0.992;
                // the wider PCM sizes are signed.
                v = (p[0] - 128) / 128.0;
            } else if (bits == 16) {
                v = static_cast<int16_t>(U16(p)) / 32768.0;
            } else if (bits == 24) {
                int32_t x = p[0] | p[1] << 8 | p[2] << 16;
                // Extends the sign from bit 23: 0xFFFFFF is 16777215, less 16777216 gives -1.
                if (x & 0x800000) x -= 0x1000000;
                v = x / 8388608.0;
            } else {
                v = static_cast<int32_t>(U32(p)) / 2147483648.0;
            }
            // Float files can hold anything: beyond full scale is clipped, NaN is silence.
            sum += std::isnan(v) ? 0.0 : std::clamp(v, -1.0, 1.0);
        }
        // The mean, not the sum, keeps the mix within full scale: 1.0 on one stereo channel and 0
        // on the other give 0.5.
        out.samples[f] = static_cast<float>(sum / channels);
    }
    return out;
}

MonoSound ReadWavMono(const std::filesystem::path& path) {
    try {
        return ParseWavMono(ReadWholeFile(path));
    } catch (const WavError& e) {
        // Only parse errors get the path added; other exceptions from reading pass through
        // unchanged.
        throw WavError(path.string() + ": " + e.what());
    }
}

std::vector<uint8_t> EncodeWavChannels16(const std::vector<std::span<const float>>& channels,
                                         uint32_t rate) {
    // The shortest channel sets the length, so the loop below stays inside every span; with no
    // channels there are 0 frames.
    size_t frames = channels.empty() ? 0 : channels.front().size();
    for (const auto& c : channels)
        frames = std::min(frames, c.size());
    const uint16_t count = static_cast<uint16_t>(channels.size());
    const uint32_t dataBytes = static_cast<uint32_t>(frames * count * 2);
    ByteWriter w(44 + dataBytes);
    auto tag = [&w](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.u8(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8, plus the samples.
    // Two-byte samples make the data even, so no padding byte is needed.
    w.u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(count);
    w.u32(rate);
    w.u32(rate * count * 2);
    w.u16(static_cast<uint16_t>(count * 2));
    w.u16(16);
    tag("data");
    w.u32(dataBytes);
    // Frames are the outer loop because WAV interleaves channels. The clamp matters at the top:
    // +1.0 scales to 32768, one more than int16_t holds, and becomes 32767.
    for (size_t i = 0; i < frames; ++i)
        for (const auto& c : channels)
            w.i16(static_cast<int16_t>(
                std::clamp(std::nearbyint(c[i] * 32768.0), -32768.0, 32767.0)));
    return w.release();
}

std::vector<uint8_t> EncodeWav16(const MonoSound& sound) {
    // The header holds a whole number of hertz, so a fractional rate is rounded.
    return EncodeWavChannels16({sound.samples}, static_cast<uint32_t>(std::lround(sound.rate)));
}

void WriteWav16(const std::filesystem::path& path, const MonoSound& sound) {
    const auto bytes = EncodeWav16(sound);
    WriteFileAtomic(path, bytes);
}

}  // namespace vl
