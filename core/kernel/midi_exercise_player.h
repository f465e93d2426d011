// The exercises' player on the kernel's MIDI output: tones, messages, delays and marks go on
// track 1 of the player in the order queued.
#pragma once

#include "exercises/base/exercise_player.h"
#include "sound/midi_out.h"

namespace vl {

class MidiExercisePlayer : public ExercisePlayer {
  public:
    explicit MidiExercisePlayer(TMidiOut& out) : out_(out) {}

    void Stop() override { out_.Stop(); }
    void Start() override { out_.Play(); }
    bool Playing() const override { return out_.Player().Playing(); }
    void QueueTones(std::span<const tToneRec> tones, int style, bool guitarSound) override;
    void QueueMidi(uint32_t message) override;
    void QueueDelay(int ticks) override;
    void QueueSync(int exercise, int code) override;
    void NoteOnNow(int note, bool guitarSound) override;
    void NoteOffNow(int note) override;
    void ProgramChangeNow(int program, int channel) override {
        out_.ProgramChangeNow(program, channel);
    }
    tMidiSound Sound(bool guitarSound) const override {
        return guitarSound ? out_.Config().guitar : out_.Config().piano;
    }

  private:
    // A note as it sounds: with the instrument transposition, within 1..127.
    int Sounding(int note) const;

    TMidiOut& out_;
};

}  // namespace vl
