/*
 * Joins the built-in synthesizer and the ALSA sequencer into one device system. Sequencer ports
 * are reached through Sequencer(), so where it gives null the synthesizer can still be listed and
 * opened. OpenOutput() tells the two kinds apart by the id and name that ListOutputs() gave out.
 */
#include "devices/midi_devices.h"

namespace vl {

DeviceMidiSystem::DeviceMidiSystem(Options options, UiEventPoster* events)
    : options_(options), synth_(options.synth, events), sequencer_(events) {}

DeviceMidiSystem::~DeviceMidiSystem() = default;

AlsaSequencer* DeviceMidiSystem::Sequencer() {
    if (!options_.useSequencer) return nullptr;
    // A result that tests true means the opening failed. Open() is called each time, so a later
    // call can still succeed.
    return sequencer_.Open() ? nullptr : &sequencer_;
}

std::vector<MidiPortInfo> DeviceMidiSystem::ListOutputs() {
    std::vector<MidiPortInfo> list;
    if (synth_.Available())
        list.push_back(MidiPortInfo{kBuiltinSynthName, kBuiltinId, true, false});
    if (AlsaSequencer* seq = Sequencer()) {
        auto ports = seq->ListOutputs();
        list.insert(list.end(), ports.begin(), ports.end());
    }
    return list;
}

MidiOutOpen DeviceMidiSystem::OpenOutput(const MidiPortInfo& info) {
    // Both must match, so a sequencer port with id 0 and another name still goes to the sequencer.
    if (info.id == kBuiltinId && info.name == kBuiltinSynthName) {
        if (!synth_.Available())
            return MidiOutOpen::Failed("no General MIDI soundfont is installed");
        return {synth_.OpenPort(), {}};
    }
    AlsaSequencer* seq = Sequencer();
    if (!seq) return MidiOutOpen::Failed("no ALSA sequencer");
    return seq->OpenOutput(info);
}

std::vector<MidiPortInfo> DeviceMidiSystem::ListInputs() {
    AlsaSequencer* seq = Sequencer();
    return seq ? seq->ListInputs() : std::vector<MidiPortInfo>{};
}

MidiInOpen DeviceMidiSystem::OpenInput(const MidiPortInfo& info, UiEventPoster& poster) {
    AlsaSequencer* seq = Sequencer();
    if (!seq) return MidiInOpen::Failed("no ALSA sequencer");
    return seq->OpenInput(info, poster);
}

}  // namespace vl
