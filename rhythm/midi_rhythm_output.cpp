// This file sees the sound headers and not the setup's note values (both name the ticks of a
// quarter note); the rest of the rhythm engine reaches the player only through RhythmOutput.
#include "rhythm/midi_rhythm_output.h"

#include <algorithm>

#include "sound/midi_out.h"

namespace vl {

void MidiRhythmOutput::PutMidi(int track, int status, int data1, int data2) {
    if (!out_.Opened()) return;
    out_.Player().PutEvent(track, static_cast<int32_t>(PackMidi(status, data1, data2)), 0, pkMidi);
}

void MidiRhythmOutput::PutDelay(int track, int ticks) {
    if (!out_.Opened() || ticks <= 0) return;
    out_.Player().PutEvent(track, ticks, 0, pkDelay);
}

void MidiRhythmOutput::PutSync(int track, int exercise, int code) {
    if (!out_.Opened()) return;
    out_.Player().PutEvent(track, exercise, static_cast<uint16_t>(code), pkSync);
}

void MidiRhythmOutput::AddClick(int durationTicks, int accentDrop, bool silent, bool accent,
                                int syncCode) {
    const MidiOutConfig& c = out_.Config();
    out_.AddClick(static_cast<uint16_t>(std::clamp(durationTicks, 0, 65535)),
                  static_cast<uint8_t>(accentDrop), silent,
                  accent ? c.metronomeAccent : c.metronome, static_cast<uint16_t>(syncCode));
}

RhythmVoice MidiRhythmOutput::RhythmSound() const {
    const MidiOutConfig& c = out_.Config();
    const size_t n = c.rhythmSounds.size();
    const tMidiSound& s = c.rhythmSounds[static_cast<size_t>(
        std::clamp<int>(c.rhythmSound, 0, static_cast<int>(n) - 1))];
    return RhythmVoice{s.Channel, s.Attack, s.Tone};
}

void MidiRhythmOutput::Play() {
    out_.Play();
}

void MidiRhythmOutput::TapOnNow(const RhythmVoice& voice) {
    tapByWave_ = out_.Player().SyncDelay() > 0 && tapWave && tapWave();
    if (tapByWave_) return;
    tMidiSound s;
    s.Channel = static_cast<uint16_t>(std::clamp(voice.Channel, 0, 15));
    s.Attack = static_cast<uint16_t>(std::clamp(voice.Attack, 1, 127));
    s.Tone = static_cast<uint16_t>(std::clamp(voice.Tone, 0, 127));
    out_.NoteOnNow(s);
}

void MidiRhythmOutput::TapOffNow(const RhythmVoice& voice) {
    if (tapByWave_) return;  // a sound file plays out by itself
    out_.NoteOffNow(std::clamp(voice.Tone, 0, 127));
}

}  // namespace vl
