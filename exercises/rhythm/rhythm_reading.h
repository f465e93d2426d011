// Rhythm reading (exercise 5): a generated rhythm is shown, the user claps or taps it in time
// (a key, the clap pad, a MIDI pad or the microphone) and the attempt is scored by the timing of
// every tap. The metronome either waits for the user's first clap (clapping with metronome) or
// the first clap itself starts the clock; the bars are counted by the player's marks.
#pragma once

#include <cstdint>
#include <string>

#include "exercises/base/exercise_base.h"
#include "rhythm/clap_rhythm.h"
#include "rhythm/tap_calibration.h"

namespace vl {

// Codes of the rhythm playback marks.
enum RhythmPlaybackCode : int {
    kCodeLeadInEnd = 1,         // the lead-in of a playback ended (or the playback began)
    kCodePlayedBar = 2,         // a bar of a playback ended
    kCodeBeforeRhythmEnd = 3,   // one click before the end of a played rhythm
    kCodeClapLeadInEnd = 4,     // the plain lead-in bar before clapping ended
    kCodeClappedBar = 6,        // a counted bar of the clapping ended
    kCodeWaitingBarEnd = 7,     // the waiting bar of the clapping metronome ended
    kCodeLastClappedBar = 8,    // the last counted bar of the clapping ended
    kCodeBeforeWaitingEnd = 9,  // one click before the end of the waiting bar
};

class TRhythmReading : public tClapExercise {
  public:
    // `output` is where the rhythm, the metronome and the marks are queued (null: nowhere);
    // `clock` is the monotonic clock the player and the tap stamps run on.
    TRhythmReading(ExerciseHost& host, RhythmOutput* output, Clock& clock);

    bool PlayingBack = false;    // the rhythm or the user's claps are being played back
    bool PlayingAnswer = false;  // the playback is of the user's claps

    tClapRhythm& ClapRhythm() { return rhythm_; }
    const tClapRhythm& ClapRhythm() const { return rhythm_; }

    void ApplyTexts() override;
    void AutoNewQuestion() override { NewQuestion(); }
    void AutoReplayStep() override {}
    void ApplySetup() override;
    void Reset(bool clearStatistics) override;
    void MidiIn(uint32_t message) override;
    void PlaybackEvent(int code) override;
    void NewQuestion() override;
    // Starts a clapping attempt.
    void PlayQuestion() override;
    // Plays the user's claps.
    void Button3() override;
    // Plays the rhythm.
    void Button4() override;
    // byUser: the user stopped; atPlaybackEnd: a playback (or the attempt) came to its end.
    void Stop(bool byUser, bool atPlaybackEnd) override;
    // A clap at `value` ns on the monotonic clock (0: now) with velocity `spare` (0: the
    // rhythm sound's own).
    void Clap(bool fromMicrophone, int64_t value, int spare) override;
    void StopClapSound() override;
    // A tap of a key or the mouse pressed or released at `timeNs` on the monotonic clock (0:
    // now); the input's latency is taken off first.
    void Tap(TapSource source, bool pressed, int64_t timeNs);
    // The measured latency of each input (MIDI and the microphone are corrected here too).
    TapLatencies Latency;
    // Ends the attempt and scores it.
    void EvaluateAttempt();
    // The answer time ran out before the first clap: the attempt is judged as it stands.
    void TimeOut() override;

    // A new rhythm, shown and waiting to be clapped.
    void NewRhythm();
    // The sustain pedal is held (a controller 64 value of 64 or more).
    bool PedalDown() const { return pedalDown_; }

  private:
    // The base records claps through this: presses and releases go to the clap rhythm.
    class Recorder : public ClapRecorder {
      public:
        explicit Recorder(tClapRhythm& r) : r_(r) {}
        void RecordClap(int64_t value) override { r_.RecordClap(false, value); }
        void RecordClapEnd(int64_t value) override { r_.RecordRelease(value); }

      private:
        tClapRhythm& r_;
    };

    bool On(Field<uint8_t> f) const { return host_.Settings().On(f); }
    bool ClapWithMetronome() const;
    bool LeadIn() const;
    int64_t SyncDelayNs() const;
    // The rhythm's first note is a rest shorter than a bar: its length in ticks, else 0.
    int LeadingRestTicks() const;
    void QueueWaitingBar();
    void SetPlaySwitches();
    void RepaintMetronome();
    void MarkBar(int bar);
    void ShowRhythm();

    RhythmOutput* output_;
    Clock& clock_;
    tClapRhythm rhythm_;
    Recorder recorder_;
    bool pedalDown_ = false;
    RhythmVoice tapVoice_;
    bool tapSounding_ = false;
    std::string clappingText_;  // the clapping instruction: empty, so showing it clears the line
};

}  // namespace vl
