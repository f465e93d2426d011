// Events that device threads hand to the UI thread. They keep their historic numbers and are
// handled in order on the UI thread, never inside the sender's callback.
#pragma once

#include <cstdint>

namespace vl {

enum UiEventType : int {
    kEvMidiInData = 0x03C3,  // a MIDI input message (packed), with its time of arrival
    kEvPlayerSync = 0x0500,  // a synchronisation mark of the player reached its moment
    kEvMicPitch = 0x0501,    // a microphone buffer is ready for pitch analysis
    kEvMicClap = 0x0502,     // a clap was detected in the microphone signal
    kEvMicLevel = 0x0503,    // a new microphone level for the meter
};

// One posted event: its type, two parameters whose meaning depends on the type, and the
// moment it stands for on the monotonic clock (see base/clock.h), 0 when it has none.
struct UiEvent {
    int type = 0;
    int64_t param1 = 0;
    int64_t param2 = 0;
    int64_t timeNs = 0;
};

// Receives events from any thread. Post must not block the caller for long; the receiver
// delivers them, in the order posted, on the UI thread.
class UiEventPoster {
  public:
    virtual ~UiEventPoster() = default;
    virtual void Post(const UiEvent& event) = 0;
};

}  // namespace vl
