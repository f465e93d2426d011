// What the exercises play through: the kernel's MIDI output and its player, seen as a queue of
// tones, MIDI messages, delays and synchronisation marks that is started and stopped.
//
// A playback always follows the same order: Stop (which empties the queue and silences the
// output), queue, Start. Synchronisation marks come back to the exercise through the kernel
// (HandleExerciseCallback) when the player reaches them.
#pragma once

#include <cstdint>
#include <span>

#include "music/tones.h"
#include "sound/midi_out.h"

namespace vl {

class ExercisePlayer {
  public:
    virtual ~ExercisePlayer() = default;

    // Ends any playback, empties the queue and silences the output (all notes off).
    virtual void Stop() = 0;
    // Starts what was queued since the last Stop.
    virtual void Start() = 0;
    virtual bool Playing() const = 0;

    // The tones as a chord or arpeggio (PlayStyleKind) on the piano or the guitar sound.
    virtual void QueueTones(std::span<const tToneRec> tones, int style, bool guitarSound) = 0;
    // A MIDI short message (PackMidi) at the current place of the queue.
    virtual void QueueMidi(uint32_t message) = 0;
    virtual void QueueDelay(int ticks) = 0;
    // A synchronisation mark with `code` for exercise `exercise`.
    virtual void QueueSync(int exercise, int code) = 0;

    // Immediate notes for the input echo.
    virtual void NoteOnNow(int note, bool guitarSound) = 0;
    virtual void NoteOffNow(int note) = 0;
    virtual void ProgramChangeNow(int program, int channel) = 0;
    // The piano or guitar sound of the settings (channel, program, velocity).
    virtual tMidiSound Sound(bool guitarSound) const = 0;
};

}  // namespace vl
