// What the rhythm engine queues its playbacks on: the player's two tracks and the sounds of the
// settings. The program gives it over TMidiOut (rhythm/midi_rhythm_output.h); tests record it.
// Track 1 carries the rhythm's notes, track 2 the metronome and the synchronisation codes.
#pragma once

#include <cstdint>

namespace vl {

// A General MIDI sound: channel 0-15, note-on velocity, note number.
struct RhythmVoice {
    int Channel = 9;
    int Attack = 100;
    int Tone = 39;
};

class RhythmOutput {
  public:
    virtual ~RhythmOutput() = default;
    // A MIDI short message on a track.
    virtual void PutMidi(int track, int status, int data1, int data2) = 0;
    virtual void PutDelay(int track, int ticks) = 0;
    // A synchronisation code for an exercise; the exercise receives it when the track reaches it.
    virtual void PutSync(int track, int exercise, int code) = 0;
    // One metronome click on track 2, `durationTicks` long, with the sound of the accented first
    // beat or of the other beats, `accentDrop` × 10 softer; silent clicks only take their time.
    // A syncCode above 0 goes to the visual metronome (beat in bits 0-3, beats in bits 8-15).
    virtual void AddClick(int durationTicks, int accentDrop, bool silent, bool accent,
                          int syncCode) = 0;
    // The selected rhythm sound: what the rhythm and the user's taps sound with.
    virtual RhythmVoice RhythmSound() const = 0;
    // Starts playback; ignored while it plays, so bars can be queued one after the other.
    virtual void Play() = 0;
    // A tap's own sound, at once and outside the tracks, and its end. An output that cannot
    // sound at once (a recording of the tracks) leaves them out.
    virtual void TapOnNow(const RhythmVoice& voice) { (void)voice; }
    virtual void TapOffNow(const RhythmVoice& voice) { (void)voice; }
};

// The exercise window's rhythm switches, as the program settings keep them.
struct RhythmPlaySwitches {
    bool playWithMetronome = false;  // the metronome sounds while the rhythm is played
    bool clapWithMetronome = true;   // the metronome sounds (and waits) while the user claps
    bool leadIn = true;              // a bar of clicks before a playback
};

}  // namespace vl
