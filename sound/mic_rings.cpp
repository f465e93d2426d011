/*
 * Implements the writer and reader sides of the pitch ring's sequence lock. The writer makes a
 * slot's sequence odd, stores samples, then makes it even again; the reader accepts a copy only if
 * it saw the same even sequence before and after.
 */
#include "sound/mic_rings.h"

namespace vl {

PitchRing::PitchRing() {
    for (auto& buffer : data_)
        for (auto& s : buffer)
            s.store(0, std::memory_order_relaxed);
}

void PitchRing::BeginFill(int index, uint32_t fillNumber) {
    Slot& slot = slots_[index];
    const uint32_t seq = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(seq | 1u, std::memory_order_relaxed);
    slot.fillNumber.store(fillNumber, std::memory_order_relaxed);
    // Keeps the odd sequence ahead of the sample stores that follow: a reader that picks up one of
    // the new samples then also sees the changed sequence in its second load.
    std::atomic_thread_fence(std::memory_order_release);
}

void PitchRing::EndFill(int index) {
    Slot& slot = slots_[index];
    const uint32_t seq = slot.sequence.load(std::memory_order_relaxed);
    // Moves to the next even number, for example 4 to 5 in BeginFill and 5 to 6 here; the release
    // store publishes the samples with it.
    slot.sequence.store((seq | 1u) + 1, std::memory_order_release);
}

void PitchRing::Forget() {
    for (auto& slot : slots_) {
        // The slot may be odd already if a capture ended in mid-fill; seq | 1u accepts both cases,
        // and the slot ends up even with fill number 0.
        const uint32_t seq = slot.sequence.load(std::memory_order_relaxed);
        slot.sequence.store(seq | 1u, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        slot.fillNumber.store(0, std::memory_order_relaxed);
        slot.sequence.store((seq | 1u) + 1, std::memory_order_release);
    }
}

uint32_t PitchRing::Read(int index, int16_t* dst) const {
    if (index < 0 || index >= kBuffers) return 0;
    const Slot& slot = slots_[index];
    const uint32_t before = slot.sequence.load(std::memory_order_acquire);
    if (before & 1u) return 0;
    const uint32_t fill = slot.fillNumber.load(std::memory_order_relaxed);
    for (int k = 0; k < kSamples; ++k)
        dst[k] = data_[index][k].load(std::memory_order_relaxed);
    // Keeps the sample loads before the second sequence load, which could otherwise miss an
    // overwrite during the copy.
    std::atomic_thread_fence(std::memory_order_acquire);
    const uint32_t after = slot.sequence.load(std::memory_order_relaxed);
    return before == after ? fill : 0;
}

}  // namespace vl
