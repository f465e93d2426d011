/*
 * Records messages and events in vectors under a mutex, so one thread can hand them over while
 * another reads. Both Take functions swap the list for an empty one, so an entry is returned once;
 * Snapshot copies it and leaves the record as it is.
 */
#include "sound/midi_recording.h"

#include <chrono>
#include <utility>

namespace vl {

bool RecordingMidiPort::SendNow(uint32_t message) {
    // A refused message leaves no entry in sent_.
    if (failSendNow) return false;
    std::lock_guard lock(mutex_);
    sent_.push_back({message, -1, clock_ ? clock_->MonotonicNs() : 0});
    return true;
}

void RecordingMidiPort::SendAt(uint32_t message, int64_t dueNs) {
    std::lock_guard lock(mutex_);
    sent_.push_back({message, dueNs, clock_ ? clock_->MonotonicNs() : 0});
}

void RecordingMidiPort::CancelPending() {
    std::lock_guard lock(mutex_);
    // Cancelling is merely counted: messages recorded by SendAt stay in the list.
    ++cancels_;
}

std::vector<RecordingMidiPort::Sent> RecordingMidiPort::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
}

std::vector<RecordingMidiPort::Sent> RecordingMidiPort::Snapshot() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

int RecordingMidiPort::Cancels() const {
    std::lock_guard lock(mutex_);
    return cancels_;
}

void RecordingUiPoster::Post(const UiEvent& event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    // Notified after the lock is released, so a woken waiter need not block on it.
    posted_.notify_all();
}

std::vector<UiEvent> RecordingUiPoster::TakeWhenPosted(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // The predicate ends the wait at once when events are already held and ignores spurious
    // wake-ups; after a timeout the result is empty.
    posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                     [this] { return !events_.empty(); });
    return std::exchange(events_, {});
}

std::vector<UiEvent> RecordingUiPoster::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

size_t RecordingUiPoster::Count() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

}  // namespace vl
