/*
 * Presents the built-in synthesizer and the ALSA sequencer's ports as one set of MIDI devices and
 * passes each open request to the side that owns the port. Every use of the sequencer goes through
 * one helper that opens it on demand, so a machine without it still offers the synthesizer.
 */
#include "devices/midi_devices.h"

namespace vl {

DeviceMidiSystem::DeviceMidiSystem(Options options, UiEventPoster* events)
    : options_(options), synth_(options.synth, events), sequencer_(events) {}

DeviceMidiSystem::~DeviceMidiSystem() = default;

// Null means switched off or failed to open. The reason for a failure is dropped here and callers
// use their own text; the next call tries again.
AlsaSequencer* DeviceMidiSystem::Sequencer() {
    if (!options_.useSequencer) return nullptr;
    std::string error;
    return sequencer_.Open(error) ? &sequencer_ : nullptr;
}

std::vector<MidiPortInfo> DeviceMidiSystem::ListOutputs() {
    std::vector<MidiPortInfo> list;
    // Added before the sequencer's ports so that it stays the first entry.
    if (synth_.Available())
        list.push_back(MidiPortInfo{kBuiltinSynthName, kBuiltinId, true, false});
    if (AlsaSequencer* seq = Sequencer()) {
        auto ports = seq->ListOutputs();
        list.insert(list.end(), ports.begin(), ports.end());
    }
    return list;
}

std::unique_ptr<MidiOutPort> DeviceMidiSystem::OpenOutput(const MidiPortInfo& info,
                                                          MidiOpenError& error) {
    // Id and name must both match; anything else is treated as a sequencer port.
    if (info.id == kBuiltinId && info.name == kBuiltinSynthName) {
        if (!synth_.Available()) {
            error.text = "no General MIDI soundfont is installed";
            return nullptr;
        }
        // Returns a port even while the soundfont is loading, and may itself start that loading.
        return synth_.OpenPort();
    }
    AlsaSequencer* seq = Sequencer();
    if (!seq) {
        error.text = "no ALSA sequencer";
        return nullptr;
    }
    return seq->OpenOutput(info, error);
}

std::vector<MidiPortInfo> DeviceMidiSystem::ListInputs() {
    AlsaSequencer* seq = Sequencer();
    return seq ? seq->ListInputs() : std::vector<MidiPortInfo>{};
}

std::unique_ptr<MidiInPort> DeviceMidiSystem::OpenInput(const MidiPortInfo& info,
                                                        UiEventPoster& poster,
                                                        MidiOpenError& error) {
    AlsaSequencer* seq = Sequencer();
    if (!seq) {
        error.text = "no ALSA sequencer";
        return nullptr;
    }
    return seq->OpenInput(info, poster, error);
}

}  // namespace vl
