// A bounded single-producer single-consumer ring without locks, for handing timed items from
// one thread to another (player thread to synthesizer, UI thread to synthesizer). Its storage
// is part of the object, so nothing is allocated once it exists.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <new>

namespace vl {

template <typename T, size_t N>
class SpscRing {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the capacity must be a power of two");

  public:
    // Producer side. False when full: the item is not stored.
    bool Push(const T& item) {
        size_t head = head_.load(std::memory_order_relaxed);
        if (head - tailCache_ == N) {
            tailCache_ = tail_.load(std::memory_order_acquire);
            if (head - tailCache_ == N) return false;
        }
        items_[head & (N - 1)] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: the oldest item, or nullptr when empty. Stays valid until Pop.
    const T* Peek() {
        size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == headCache_) {
            headCache_ = head_.load(std::memory_order_acquire);
            if (tail == headCache_) return nullptr;
        }
        return &items_[tail & (N - 1)];
    }
    void Pop() {
        tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    bool Pop(T& out) {
        const T* p = Peek();
        if (!p) return false;
        out = *p;
        Pop();
        return true;
    }

    // Either side, approximate while the other side runs.
    size_t Size() const {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }
    static constexpr size_t Capacity() { return N; }

  private:
    static constexpr size_t kLine = 64;
    alignas(kLine) std::atomic<size_t> head_{0};
    size_t tailCache_ = 0;  // producer's last view of tail_
    alignas(kLine) std::atomic<size_t> tail_{0};
    size_t headCache_ = 0;  // consumer's last view of head_
    alignas(kLine) std::array<T, N> items_{};
};

}  // namespace vl
