// The capture buffers: the pitch ring (4 x 2048 samples, handed to the UI thread) and the
// clap ring (16 x 128 samples, analysed inside the capture callback).
//
// The pitch ring is a sequence lock without locks: the capture thread marks a buffer busy
// (odd sequence) while it fills it and complete (even) when done; the UI thread copies a
// buffer and keeps the copy only when the sequence did not move meanwhile. A slow UI thread
// therefore loses a late buffer (no tone) but never analyses a half-overwritten one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vl {

class PitchRing {
  public:
    static constexpr int kBuffers = 4;
    static constexpr int kSamples = 2048;

    PitchRing();

    // Capture thread: fills buffer `index` sample by sample, then completes it. Each fill gets
    // a running number (1, 2, ...) so that readers can tell consecutive buffers.
    void BeginFill(int index, uint32_t fillNumber);
    void Put(int index, int position, int16_t sample) {
        data_[index][position].store(sample, std::memory_order_relaxed);
    }
    void EndFill(int index);
    // Capture thread, before a new capture: every buffer counts as never filled.
    void Forget();

    // UI thread: copies buffer `index` to dst. Returns its fill number, or 0 when it was never
    // filled, is being filled, or was overwritten during the copy.
    uint32_t Read(int index, int16_t* dst) const;

  private:
    struct Slot {
        std::atomic<uint32_t> sequence{0};
        std::atomic<uint32_t> fillNumber{0};
    };
    std::array<Slot, kBuffers> slots_;
    std::array<std::array<std::atomic<int16_t>, kSamples>, kBuffers> data_;
};

// Touched only by the capture thread.
struct ClapRing {
    static constexpr int kBuffers = 16;
    static constexpr int kSamples = 128;
    std::array<std::array<int16_t, kSamples>, kBuffers> data{};
    int index = 0;     // the buffer being filled
    int position = 0;  // samples in it so far
};

}  // namespace vl
