// The rhythm output over the program's MIDI output: the player's tracks, AddClick with the
// metronome sounds, and the selected rhythm sound of its settings.
#pragma once

#include <functional>

#include "rhythm/rhythm_output.h"

namespace vl {

class TMidiOut;

class MidiRhythmOutput : public RhythmOutput {
  public:
    explicit MidiRhythmOutput(TMidiOut& out) : out_(out) {}

    void PutMidi(int track, int status, int data1, int data2) override;
    void PutDelay(int track, int ticks) override;
    void PutSync(int track, int exercise, int code) override;
    void AddClick(int durationTicks, int accentDrop, bool silent, bool accent,
                  int syncCode) override;
    RhythmVoice RhythmSound() const override;
    void Play() override;
    void TapOnNow(const RhythmVoice& voice) override;
    void TapOffNow(const RhythmVoice& voice) override;

    // Plays the tap's sound file at once; false when there is none. With a synchronisation
    // delay set, the MIDI output sounds that much later than it is sent, so a tap sounds by
    // its sound file instead, and the note only when there is no file.
    std::function<bool()> tapWave;

  private:
    TMidiOut& out_;
    bool tapByWave_ = false;
};

}  // namespace vl
