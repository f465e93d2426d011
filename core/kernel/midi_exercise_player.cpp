#include "core/kernel/midi_exercise_player.h"

#include <algorithm>

namespace vl {

void MidiExercisePlayer::QueueTones(std::span<const tToneRec> tones, int style, bool guitarSound) {
    if (tones.empty()) return;
    out_.PlayTones(tones, 0, static_cast<int>(tones.size()) - 1, style, guitarSound);
}

// The instrument transposition sounds every note the exercises play as PlayTones does: a
// transposing instrument's player hears the question, its tonic and the tones clicked on the
// screen in the pitch the instrument would sound.
int MidiExercisePlayer::Sounding(int note) const {
    return std::clamp(note + out_.Config().transposition, 1, 127);
}

void MidiExercisePlayer::QueueMidi(uint32_t message) {
    if (!out_.Opened()) return;
    const uint32_t status = message & 0xF0;
    if (status == 0x80 || status == 0x90)
        message = (message & ~0xFF00u) | (static_cast<uint32_t>(Sounding(MidiData1(message))) << 8);
    out_.Player().PutEvent(1, static_cast<int32_t>(message), 0, pkMidi);
}

void MidiExercisePlayer::QueueDelay(int ticks) {
    if (out_.Opened()) out_.Player().PutEvent(1, std::max(ticks, 0), 0, pkDelay);
}

void MidiExercisePlayer::QueueSync(int exercise, int code) {
    if (out_.Opened()) out_.Player().PutEvent(1, exercise, static_cast<uint16_t>(code), pkSync);
}

void MidiExercisePlayer::NoteOnNow(int note, bool guitarSound) {
    tMidiSound s = Sound(guitarSound);
    s.Tone = static_cast<uint16_t>(Sounding(note));
    out_.NoteOnNow(s);
}

void MidiExercisePlayer::NoteOffNow(int note) {
    out_.NoteOffNow(Sounding(note));
}

}  // namespace vl
