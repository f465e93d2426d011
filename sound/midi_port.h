// The small interfaces between the MIDI objects (TMidiOut, TMidiIn, the player) and the
// device back-ends: the built-in synthesizer, ALSA sequencer ports, the WAV render sink and the
// recording doubles of the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sound/ui_events.h"

namespace vl {

// An open MIDI output. Messages are packed short messages (see PackMidi).
class MidiOutPort {
  public:
    virtual ~MidiOutPort() = default;
    // Sends at once. UI thread only. False when the device refused it; ErrorText says why.
    virtual bool SendNow(uint32_t message) = 0;
    virtual std::string ErrorText() const { return {}; }
    // Schedules a message for its moment `dueNs` on the monotonic clock (see base/clock.h); the
    // port makes it sound then on its own clock, whenever the call comes before that moment.
    // Called from the player thread only: it must neither block, allocate nor lock.
    virtual void SendAt(uint32_t message, int64_t dueNs) = 0;
    // Drops every message scheduled with SendAt that has not sounded yet. Called on the UI
    // thread while the player hands nothing to the port.
    virtual void CancelPending() = 0;
};

// An open MIDI input: posts kEvMidiInData events while started.
class MidiInPort {
  public:
    virtual ~MidiInPort() = default;
    // Whether incoming messages are posted; an input that is not started drops them.
    virtual void SetStarted(bool started) = 0;
};

// One device a back-end offers. `id` is the back-end's own key for it and changes between
// boots (ALSA client numbers); the name is what the settings store.
struct MidiPortInfo {
    std::string name;
    int32_t id = 0;
    bool supportsVolume = false;
    bool supportsLRVolume = false;
};

// param1 of kEvSynthStatus: how loading the built-in synthesizer ended.
enum SynthStatus : int {
    kSynthReady = 0,        // loaded and sounding
    kSynthNoAudio = 1,      // loaded, but no audio output could be opened: silent
    kSynthNoSoundfont = 2,  // no usable General MIDI soundfont: silent
};

// param1 of kEvMidiDeviceGone.
enum MidiDirection : int { kMidiOutput = 0, kMidiInput = 1 };

// What opening a device gives: the open port, or none and why not (for the message the user
// sees).
template <class Port>
struct [[nodiscard]] MidiOpenResult {
    std::unique_ptr<Port> port;
    std::string error;

    static MidiOpenResult Failed(std::string why) { return {nullptr, std::move(why)}; }
};
using MidiOutOpen = MidiOpenResult<MidiOutPort>;
using MidiInOpen = MidiOpenResult<MidiInPort>;

class MidiOutSystem {
  public:
    virtual ~MidiOutSystem() = default;
    // The output devices in the order they are offered (the built-in synthesizer first).
    virtual std::vector<MidiPortInfo> ListOutputs() = 0;
    // Opens one; no port, and the reason, when it cannot be opened.
    virtual MidiOutOpen OpenOutput(const MidiPortInfo& info) = 0;
};

class MidiInSystem {
  public:
    virtual ~MidiInSystem() = default;
    virtual std::vector<MidiPortInfo> ListInputs() = 0;
    // Opens one; incoming messages go to `poster` as kEvMidiInData while the port is started.
    virtual MidiInOpen OpenInput(const MidiPortInfo& info, UiEventPoster& poster) = 0;
};

}  // namespace vl
