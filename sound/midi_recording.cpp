/*
 * Both recorders append under a mutex, in the order calls get the lock; Take empties the list,
 * while Snapshot and the counts leave it untouched.
 */
#include "sound/midi_recording.h"

#include <utility>

namespace vl {

bool RecordingMidiPort::SendNow(uint32_t message) {
    // A refused message leaves no entry in sent_.
    if (failSendNow) return false;
    std::lock_guard lock(mutex_);
    sent_.push_back({message, -1, clock_ ? clock_->MonotonicNs() : 0});
    return true;
}

// Entries stand in the order of handover, not sorted by dueNs.
void RecordingMidiPort::SendAt(uint32_t message, int64_t dueNs) {
    std::lock_guard lock(mutex_);
    sent_.push_back({message, dueNs, clock_ ? clock_->MonotonicNs() : 0});
}

// Only counts the call: messages already recorded stay in sent_, even those not yet due.
void RecordingMidiPort::CancelPending() {
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::vector<UiEvent> RecordingUiPoster::Take() {
    std::lock_guard lock(mutex_);
    // Copy and clearing share one lock, so no event is lost or returned twice.
    return std::exchange(events_, {});
}

size_t RecordingUiPoster::Count() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

}  // namespace vl
