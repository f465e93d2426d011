// Events that device threads hand to the UI thread. They keep their historic numbers and are
// handled in order on the UI thread, never inside the sender's callback.
//
// Each type has a maker that fills the two parameters and the moment, and a reader that takes
// them out under their names; posters and handlers use these instead of param1 and param2.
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

// kEvMidiInData: a short message packed as by PackMidi, and when it arrived.
struct MidiInEvent {
    uint32_t message = 0;
    int64_t timeNs = 0;
};
inline UiEvent MakeMidiInEvent(uint32_t message, int64_t timeNs) {
    return {kEvMidiInData, static_cast<int64_t>(message), 0, timeNs};
}
inline MidiInEvent AsMidiIn(const UiEvent& e) {
    return {static_cast<uint32_t>(e.param1), e.timeNs};
}

// kEvPlayerSync: the code of a synchronisation mark for its addressee (an exercise number,
// 255 the visual metronome), at the moment it was due.
struct PlayerSyncEvent {
    int32_t code = 0;
    int addressee = 0;
    int64_t dueNs = 0;
};
inline UiEvent MakePlayerSyncEvent(int32_t code, int addressee, int64_t dueNs) {
    return {kEvPlayerSync, code, addressee, dueNs};
}
inline PlayerSyncEvent AsPlayerSync(const UiEvent& e) {
    return {static_cast<int32_t>(e.param1), static_cast<int>(e.param2), e.timeNs};
}

// kEvMicPitch: pitch buffer `buffer` (0..3) holds its fill number `fill`; timeNs is the
// capture moment of its last sample.
struct MicPitchEvent {
    int buffer = 0;
    uint32_t fill = 0;
    int64_t timeNs = 0;
};
inline UiEvent MakeMicPitchEvent(int buffer, uint32_t fill, int64_t timeNs) {
    return {kEvMicPitch, buffer, fill, timeNs};
}
inline MicPitchEvent AsMicPitch(const UiEvent& e) {
    return {static_cast<int>(e.param1), static_cast<uint32_t>(e.param2), e.timeNs};
}

// kEvMicClap: a clap at its moment, in ms and in ns on the monotonic clock (the clock of tap
// times). param1 stays 1000, as it always was.
struct MicClapEvent {
    int64_t timeMs = 0;
    int64_t timeNs = 0;
};
inline UiEvent MakeMicClapEvent(int64_t timeNs) {
    return {kEvMicClap, 1000, timeNs / 1000000, timeNs};
}
inline MicClapEvent AsMicClap(const UiEvent& e) {
    return {e.param2, e.timeNs};
}

// kEvMicLevel: a meter value, from the clap analysis or from a pitch analysis.
struct MicLevelEvent {
    bool pitchMode = false;
    int level = 0;
};
inline UiEvent MakeMicLevelEvent(bool pitchMode, int level) {
    return {kEvMicLevel, pitchMode ? 1 : 0, level, 0};
}
inline MicLevelEvent AsMicLevel(const UiEvent& e) {
    return {e.param1 != 0, static_cast<int>(e.param2)};
}

// kEvPlayerProblem: what the player dropped (PlayerProblem, sound/player.h).
struct PlayerProblemEvent {
    int problem = 0;
    int64_t timeNs = 0;
};
inline UiEvent MakePlayerProblemEvent(int problem, int64_t timeNs) {
    return {kEvPlayerProblem, problem, 0, timeNs};
}
inline PlayerProblemEvent AsPlayerProblem(const UiEvent& e) {
    return {static_cast<int>(e.param1), e.timeNs};
}

// kEvMidiDeviceGone: the direction (MidiDirection, sound/midi_port.h) and the id of the open
// device that disappeared.
struct MidiDeviceGoneEvent {
    int direction = 0;
    int64_t deviceId = 0;
    int64_t timeNs = 0;
};
inline UiEvent MakeMidiDeviceGoneEvent(int direction, int64_t deviceId, int64_t timeNs) {
    return {kEvMidiDeviceGone, direction, deviceId, timeNs};
}
inline MidiDeviceGoneEvent AsMidiDeviceGone(const UiEvent& e) {
    return {static_cast<int>(e.param1), e.param2, e.timeNs};
}

// kEvSynthStatus: how loading the built-in synthesizer ended (SynthStatus, sound/midi_port.h).
struct SynthStatusEvent {
    int status = 0;
};
inline UiEvent MakeSynthStatusEvent(int status) {
    return {kEvSynthStatus, status, 0, 0};
}
inline SynthStatusEvent AsSynthStatus(const UiEvent& e) {
    return {static_cast<int>(e.param1)};
}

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
