/*
 * Passes events through a ring of cells whose sequence numbers say whose turn it is. A poster
 * claims a position, fills the cell and publishes it by raising the sequence; the UI thread takes
 * cells at its own position and frees them for the next lap. The eventfd carries only the wake-up,
 * so the number read from it is ignored.
 */
#include "sound/ui_event_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <stdexcept>

#include "base/files.h"
#include "base/thread_check.h"

namespace vl {

UiEventQueue::UiEventQueue(size_t capacity) {
    size_t n = std::bit_ceil(capacity < 2 ? size_t{2} : capacity);
    cells_ = std::make_unique<Cell[]>(n);
    for (size_t i = 0; i < n; ++i)
        cells_[i].sequence.store(i, std::memory_order_relaxed);
    mask_ = n - 1;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        throw std::runtime_error("cannot create the event descriptor: " + SystemErrorText(errno));
}

UiEventQueue::~UiEventQueue() {
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool UiEventQueue::TryPost(const UiEvent& event) {
    size_t pos = enqueuePos_.load(std::memory_order_relaxed);
    Cell* cell;
    for (;;) {
        cell = &cells_[pos & mask_];
        size_t seq = cell->sequence.load(std::memory_order_acquire);
        // Zero: the cell is free for this position. Negative: it still holds an event of the
        // previous lap, so the ring is full. Positive: another poster was faster. With 4 cells,
        // position 4 meets cell 0, whose sequence stays 1 until TakeOne sets it to 4.
        auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
        if (diff == 0) {
            if (enqueuePos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
        } else if (diff < 0) {
            return false;
        } else {
            pos = enqueuePos_.load(std::memory_order_relaxed);
        }
    }
    cell->event = event;
    cell->sequence.store(pos + 1, std::memory_order_release);
    uint64_t one = 1;
    // A full counter (EAGAIN) still leaves the descriptor readable, which is all that counts.
    [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof one);
    return true;
}

bool UiEventQueue::TakeOne(UiEvent& out) {
    Cell* cell = &cells_[dequeuePos_ & mask_];
    size_t seq = cell->sequence.load(std::memory_order_acquire);
    if (seq != dequeuePos_ + 1) return false;  // empty, or the next one is not complete yet
    out = cell->event;
    cell->sequence.store(dequeuePos_ + mask_ + 1, std::memory_order_release);
    ++dequeuePos_;
    return true;
}

size_t UiEventQueue::Drain(const std::function<void(const UiEvent&)>& handler) {
    VL_ASSERT_UI_THREAD();
    uint64_t count;
    // Reset before taking: an event posted later makes the descriptor readable again, whereas a
    // reset after the loop could swallow its wake-up.
    [[maybe_unused]] ssize_t r = read(wakeFd_, &count, sizeof count);
    size_t n = 0;
    UiEvent ev;
    while (TakeOne(ev)) {
        ++n;
        if (handler) handler(ev);
    }
    return n;
}

bool UiEventQueue::Wait(int timeoutMs) const {
    pollfd p{wakeFd_, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace vl
