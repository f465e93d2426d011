// The hand-over of events from device threads to the UI thread.
//
// Threads post into a UiEventQueue: a bounded ring that neither locks nor allocates (a claim by
// compare-and-swap, then a write to an eventfd to wake the UI thread), so the player thread
// and audio callbacks may post from their time-critical loops. The UI thread takes the events
// out in the order they were posted: in the program through the UiEventPump of ui/, which
// watches the queue's descriptor in the Qt event loop; in the tool and tests by calling Drain
// or Wait.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "sound/ui_events.h"

namespace vl {

class UiEventQueue : public UiEventPoster {
  public:
    // capacity: rounded up to a power of two; allocated here once.
    explicit UiEventQueue(size_t capacity = 4096);
    ~UiEventQueue() override;
    UiEventQueue(const UiEventQueue&) = delete;
    UiEventQueue& operator=(const UiEventQueue&) = delete;

    // Any thread. When the queue is full the event is dropped and counted.
    void Post(const UiEvent& event) override {
        if (!TryPost(event)) dropped_.fetch_add(1, std::memory_order_relaxed);
    }
    // Any thread. False when the queue is full: the event was not stored.
    bool TryPost(const UiEvent& event);

    // UI thread: hands every waiting event to `handler` in order; returns how many. Events
    // posted while the handler runs are handed over in the same call.
    size_t Drain(const std::function<void(const UiEvent&)>& handler);
    // UI thread: waits up to timeoutMs (-1: no limit) until an event waits; true when one does.
    bool Wait(int timeoutMs) const;
    // Readable while events wait (for an event loop to watch).
    int WakeDescriptor() const { return wakeFd_; }

    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

  private:
    struct Cell {
        std::atomic<size_t> sequence;
        UiEvent event;
    };
    bool TakeOne(UiEvent& out);

    std::unique_ptr<Cell[]> cells_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> enqueuePos_{0};
    alignas(64) size_t dequeuePos_ = 0;
    std::atomic<uint64_t> dropped_{0};
    int wakeFd_ = -1;
};

}  // namespace vl
