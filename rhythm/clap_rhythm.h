// tClapRhythm: a rhythm that the user claps, with the record of the claps of an attempt, their
// drawing positions as numbers, and the scoring of the attempt.
//
// Times. Every tap is stamped on the monotonic clock (base/clock.h) by its source: the MIDI
// input's time of arrival, the microphone buffer's time, a key or mouse event's own time stamp
// mapped with SourceClockMap (rhythm/tap_time.h). RecordClap and RecordRelease take that
// moment, so a tap keeps its time however late the UI thread handles it; 0 means "now" on the
// clock given to the constructor. The record keeps every tap's moment and gives its time in
// milliseconds from the start reference, so a new reference moves the taps already recorded.
//
// An attempt: ResetClaps, RecordClap(start), taps (RecordClap, RecordRelease), Evaluate. The
// claps stay until the next ResetClaps, for PlayClaps and the marks.
//
// Numbering as the record stores it: claps are 1..ClapCount(); the note references of a clap
// (Note, ReleaseNote, MatchedNote) and tRhythmNote::MatchedClap count from 1, so 0 can say
// "none" (an extra clap, no clap).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/clock.h"
#include "rhythm/basic_rhythm.h"
#include "rhythm/rhythm_layout.h"

namespace vl {

struct tClap {
    int32_t Time = 0;          // ms from the start reference
    int32_t Release = 0;       // ms from the start reference (valid when ReleaseNote >= 0)
    int32_t X = 0;             // offset of the clap mark from its note's drawing position, px
    int32_t ReleaseX = 0;      // the same for the release mark
    int32_t Note = 0;          // note (from 1) under which the clap is drawn
    int32_t ReleaseNote = -1;  // note under which the release is drawn; -1 while held
    int32_t MatchedNote = -1;  // note the evaluation matched it to; 0 extra; -1 not evaluated
};

// What an evaluation found, beyond the marks of the notes.
struct ClapEvaluation {
    int score = 0;  // 0..100
    std::string verdict;
    int verdictText = 0;  // the number of the verdict's interface text
    bool passed = false;  // score reached the pass percentage
    int counted = 0;      // notes that expect a clap
    int missed = 0;
    int extraClaps = 0;
    int lengthErrors = 0;
    int timingError = 0;  // E, 0..10000 and beyond
    int lengthError = 0;  // L
    int totalError = 0;   // F
};

class tClapRhythm : public tBasicRhythm {
  public:
    static constexpr int kMaxClaps = 770;
    static constexpr int kRowHeight = 74;  // pixels between rhythm rows
    static constexpr int kClapSentinel = 16777215;

    explicit tClapRhythm(Clock& clock = DefaultClock(), RandomSource& random = DefaultRandom());

    // The exercise speed; the kernel writes it whenever the speed of the exercise changes.
    void SetTempo(int tempo) { tempo_ = tempo; }
    int Tempo() const { return tempo_; }
    // The tempo frozen for the current attempt (at the start reference and at the first clap).
    int EvalTempo() const { return evalTempo_; }

    bool ClapsBegun = false;      // the first clap of the attempt has come
    bool EvaluateLength = false;  // the hold time of each tap is scored too
    // The rhythm notation spacing setting (0, 1, 2; others give a fixed width).
    void SetNotationSpacing(int spacing) { spacing_ = spacing; }

    // A new attempt: no claps.
    void ResetClaps();
    // With isStart: sets the start reference at `timeNs` (a bar earlier when the rhythm starts
    // with a whole-bar rest), freezes the tempo and computes the onsets. Otherwise records a
    // clap; returns false when the record is full (770 claps) and the tap is not recorded.
    bool RecordClap(bool isStart, int64_t timeNs = 0);
    // Records the release of the last clap, unless it has one.
    void RecordRelease(int64_t timeNs = 0);

    // Matches the claps to the notes, sets the marks of the notes and of the claps and returns
    // the score 0..100; `verdict` gets the verdict text. A failure shows "Error calculating
    // result", gives 0 and interface text 5005.
    int Evaluate(int passPercent, std::string& verdict);
    const ClapEvaluation& LastEvaluation() const { return evaluation_; }

    // Plays the recorded taps back with the rhythm sound, each held as long as it was, after the
    // lead-in bar (code 1 at its end) or with code 1 at once, and a metronome bar per bar of the
    // rhythm (code 2 at the end of each). Returns false, queueing nothing, when there is no tap
    // (or no output): the caller then has no playback to wait for.
    bool PlayClaps(int exercise);

    int ClapCount() const { return count_; }
    // Clap 1..ClapCount(); throws std::out_of_range for another number.
    const tClap& Clap(int k) const;
    bool HasRelease(int k) const { return Clap(k).ReleaseNote >= 0; }
    // The moment of the start reference on the monotonic clock.
    int64_t StartReferenceNs() const { return referenceNs_; }
    // The onset after the last note: the end of the rhythm, ms.
    int RhythmEndMs() const { return endMs_; }

    // Onsets of part 0 at a tempo (which becomes the evaluation tempo).
    void ComputeOnsets(int tempo);
    // Milliseconds of `ticks` at the evaluation tempo, and the reverse.
    int TicksToMs(int64_t ticks) const;
    int MsToTicks(int64_t ms) const;

    // Where the mark of moment `ms` is drawn: under note `note` (from 1), `x` pixels right of
    // its drawing position. The search starts at note `fromNote`.
    struct DrawPosition {
        int note = 1;
        int x = 0;
    };
    DrawPosition PositionAt(int ms, int fromNote = 1) const;
    // Width in pixels of a note of `durationTicks` by the notation spacing setting.
    int NoteWidth(int durationTicks) const;
    int NotationSpacing() const { return spacing_; }
    // Where the drawing put each note of part 0 (X, Y, Row), by note index.
    void SetNotePlaces(std::span<const NotePlace> places);

    // The tolerance and the exact zone of a strictness, ms.
    static int ToleranceMs(int strictness);
    static int ExactZoneMs(int strictness) { return ToleranceMs(strictness) / 6; }

  private:
    static int SafeTempo(int tempo);
    void SetReference();
    void UpdateClap(int k);
    int RelativeMs(int64_t ns) const;
    int64_t Now(int64_t timeNs) const { return timeNs != 0 ? timeNs : clock_.MonotonicNs(); }
    int EvaluateGuarded(int passPercent);

    Clock& clock_;
    int tempo_ = 90;
    int evalTempo_ = 90;
    int spacing_ = 1;
    int endMs_ = 0;
    int64_t startNs_ = 0;      // the moment given for the start, before the bar-rest shift
    int64_t referenceNs_ = 0;  // the start reference
    int count_ = 0;
    std::array<tClap, kMaxClaps + 1> claps_{};  // entry 0 unused: claps count from 1
    std::array<int64_t, kMaxClaps + 1> clapNs_{};
    std::array<int64_t, kMaxClaps + 1> releaseNs_{};
    ClapEvaluation evaluation_;
};

}  // namespace vl
