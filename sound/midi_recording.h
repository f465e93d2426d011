// Recording doubles of the output port and the UI-event receiver, for tests and the tool's
// dry runs. They allocate as they record, so they stand in for a device only where timing
// does not matter.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "sound/midi_port.h"
#include "sound/ui_events.h"

namespace vl {

class RecordingMidiPort : public MidiOutPort {
  public:
    struct Sent {
        uint32_t message;
        int64_t dueNs;     // the moment it was scheduled for; -1 for SendNow
        int64_t handedNs;  // the clock's time when it was handed over (0 without a clock)
    };
    explicit RecordingMidiPort(const Clock* clock = nullptr) : clock_(clock) {}

    bool SendNow(uint32_t message) override;
    void SendAt(uint32_t message, int64_t dueNs) override;
    void CancelPending() override;
    std::string ErrorText() const override { return errorText; }

    std::vector<Sent> Take();
    std::vector<Sent> Snapshot() const;
    int Cancels() const;

    // SendNow answers false with this text while failSendNow is set.
    bool failSendNow = false;
    std::string errorText = "the device refused the message";

  private:
    const Clock* clock_;
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    int cancels_ = 0;
};

class RecordingUiPoster : public UiEventPoster {
  public:
    void Post(const UiEvent& event) override;
    std::vector<UiEvent> Take();
    // Waits until an event is held (timeoutMs at most), then takes what is held.
    std::vector<UiEvent> TakeWhenPosted(int timeoutMs);
    size_t Count() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<UiEvent> events_;
};

}  // namespace vl
