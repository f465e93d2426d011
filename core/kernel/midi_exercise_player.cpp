#include "core/kernel/midi_exercise_player.h"

#include <algorithm>

namespace vl {

void MidiExercisePlayer::QueueTones(std::span<const tToneRec> tones, int style, bool guitarSound) {
    if (tones.empty()) return;
    out_.PlayTones(tones, 0, static_cast<int>(tones.size()) - 1, style, guitarSound);
}

void MidiExercisePlayer::QueueMidi(uint32_t message) {
    if (out_.Opened()) out_.Player().PutEvent(1, static_cast<int32_t>(message), 0, pkMidi);
}

void MidiExercisePlayer::QueueDelay(int ticks) {
    if (out_.Opened()) out_.Player().PutEvent(1, std::max(ticks, 0), 0, pkDelay);
}

void MidiExercisePlayer::QueueSync(int exercise, int code) {
    if (out_.Opened()) out_.Player().PutEvent(1, exercise, static_cast<uint16_t>(code), pkSync);
}

void MidiExercisePlayer::NoteOnNow(int note, bool guitarSound) {
    tMidiSound s = Sound(guitarSound);
    s.Tone = static_cast<uint16_t>(std::clamp(note, 0, 127));
    out_.NoteOnNow(s);
}

}  // namespace vl
