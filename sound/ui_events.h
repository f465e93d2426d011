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
    // Reports of the sound output and MIDI devices (sound/midi_out.h, sound/midi_in.h):
    kEvPlayerProblem = 0x0510,   // the player dropped something; param1: PlayerProblem
    kEvMidiDeviceGone = 0x0511,  // an open MIDI device disappeared; param1: 0 out, 1 in
    kEvSynthStatus = 0x0512,     // the built-in synthesizer is ready or failed; param1: status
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
// delivers them, in the order posted, on the UI thread. UiEventQueue (sound/ui_event_queue.h)
// is the poster the program uses: it neither locks nor allocates, so the player thread and
// audio callbacks may post through it.
class UiEventPoster {
  public:
    virtual ~UiEventPoster() = default;
    virtual void Post(const UiEvent& event) = 0;
};

}  // namespace vl
