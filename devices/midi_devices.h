// The program's MIDI devices: the built-in synthesizer first, then the ALSA sequencer's ports.
// TMidiOut and TMidiIn take this as their device system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devices/alsa_seq.h"
#include "devices/builtin_synth.h"
#include "sound/midi_port.h"

namespace vl {

class DeviceMidiSystem : public MidiOutSystem, public MidiInSystem {
  public:
    struct Options {
        BuiltinSynth::Options synth;
        bool useSequencer = true;
    };
    // `events` receives the synthesizer's status and the disappearance of open devices.
    DeviceMidiSystem(Options options, UiEventPoster* events);
    ~DeviceMidiSystem() override;

    std::vector<MidiPortInfo> ListOutputs() override;
    MidiOutOpen OpenOutput(const MidiPortInfo& info) override;
    std::vector<MidiPortInfo> ListInputs() override;
    MidiInOpen OpenInput(const MidiPortInfo& info, UiEventPoster& poster) override;

    BuiltinSynth& Synth() { return synth_; }
    // The sequencer, opened on first use; null on a machine without one.
    AlsaSequencer* Sequencer();

  private:
    static constexpr int32_t kBuiltinId = 0;
    Options options_;
    BuiltinSynth synth_;
    AlsaSequencer sequencer_;
};

}  // namespace vl
