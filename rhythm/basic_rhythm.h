// tBasicRhythm: rhythms generated under metric rules.
//
// PrepareRhythm turns the rhythm options of a setup (time signatures, note entries, bars, rests,
// ties, swing) into a list of patterns and the note combinations that say which lengths can
// still be filled; GenerateRhythm picks a time signature and fills the bars with randomly chosen
// patterns that fit the beat groups, then works out bars, beams, metric weights and swung
// durations. Every random choice goes through the random source given to the constructor.
//
// Positions and lengths are in ticks (672 to the quarter note) from the start of the rhythm.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/random.h"
#include "rhythm/rhythm_note.h"
#include "rhythm/rhythm_output.h"
#include "setup/note_values.h"
#include "setup/setup_record.h"

namespace vl {

// The rhythm options as the generator takes them.
struct RhythmOptions {
    TimeSignatureSet signatures;  // none chosen: 4/4
    NoteEntrySet entries;
    int bars = 1;         // 1..12
    bool rests = false;   // rests allowed
    bool ties = false;    // ties allowed
    uint8_t swing = 0;    // bit 0 swing eighths, bit 1 swing sixteenths
    int speed = 90;       // initial tempo 30..300
    int corrections = 1;  // 1..5
    int strictness = 1;   // 0 lenient, 1 normal, 2 strict

    static RhythmOptions FromSetup(const tRhythmExSetup& setup);
};

// A note given by its written form, for rhythms that are not generated (tests, dictation).
struct WrittenNote {
    uint8_t value = kQuarterNote;
    uint8_t modifier = kPlainNote;
    bool rest = false;
    bool tied = false;
};

class tBasicRhythm {
  public:
    static constexpr int kMaxPatterns = 200;
    static constexpr int kMaxCombinations = 13;
    static constexpr int kMaxCandidates = 100;
    // Swing bits.
    static constexpr uint8_t kSwingEighths = 1, kSwingSixteenths = 2;

    explicit tBasicRhythm(RandomSource& random = DefaultRandom());
    virtual ~tBasicRhythm() = default;

    // Builds the time-signature list, the patterns and the note combinations and takes the
    // other options. Bars, tempo, corrections and strictness are brought into their ranges and
    // the entries are completed so that every chosen bar can be filled (see FitNoteValues), so
    // a setup from any file gives a full rhythm of at most 770 notes. Empties both parts.
    void PrepareRhythm(const RhythmOptions& options);
    void PrepareRhythm(const tRhythmExSetup& setup) {
        PrepareRhythm(RhythmOptions::FromSetup(setup));
    }
    // Picks a time signature and fills part 0. Nothing happens without patterns.
    void GenerateRhythm();
    // Sets part `part` to the given notes in time signature 1..14 (throws std::out_of_range for
    // another) and works out bars, weights, beams and swing as a generated rhythm has them.
    void SetRhythm(int timeSignature, std::span<const WrittenNote> notes, int part = 0);

    // Playback goes to this output (none: the playback operations queue nothing).
    void SetOutput(RhythmOutput* output) { output_ = output; }
    RhythmOutput* Output() const { return output_; }
    RhythmPlaySwitches PlaySwitches;

    // One bar of metronome clicks on track 2 in the current time signature (compound metres
    // click on the dotted quarter), then Play. withMetronome: the clicks sound and tell the
    // visual metronome; middleCode (0 = none) comes one click before the end of the bar,
    // endCode (0 = none) at its end; holdTrack1 delays track 1 by the bar.
    void PlayMetronomeBar(int exercise, int endCode, bool withMetronome, bool holdTrack1,
                          int middleCode);
    // `count` bars (negative: all bars) with end code 6 and the clap-with-metronome switch, then
    // code 8.
    void PlayMetronomeBars(int exercise, int count);
    // The lead-in bar (code 1 at its end), the notes of `part` on track 1 and a metronome bar
    // per bar (code 2 at the end of each bar, code 3 one click before the end of the last).
    void PlayRhythm(int exercise, int part, bool leadIn);

    // Beam groups and partial-beam directions of a part.
    void ComputeBeams(int part);
    // PlayDuration of every note of a part: the written duration moved by swing.
    void ApplySwing(int part);

    // Metric functions on a position in ticks from the start of the rhythm.
    int GroupLengthAt(int pos) const;  // length of the beat group holding it
    int RestOfGroup(int pos) const;    // ticks to the end of its group (a full group on a boundary)
    bool IsGroupStart(int pos) const;
    bool IsPulse(int pos) const;  // on a counting pulse of its group
    // Whether a length can still be filled: the bar length, 0, or a multiple of a combination.
    bool IsFillable(int length) const;

    // The current time signature (1..14) and its lengths in ticks.
    int TimeSignatureNumber() const { return signatureNo_; }
    const tTimeSignature& Signature() const { return TimeSignatureNo(signatureNo_); }
    int BarLength() const { return barTicks_; }
    int BeatUnit() const { return beatTicks_; }
    const std::array<int, 4>& GroupLengths() const { return groupTicks_; }
    int Bars() const { return bars_; }
    // The length of the whole rhythm in ticks.
    int TotalLength() const { return bars_ * barTicks_; }

    std::span<const tRhythmNote> Notes(int part = 0) const { return parts_.at(part); }
    int NoteCount(int part = 0) const { return static_cast<int>(parts_.at(part).size()); }
    const tRhythmNote& Note(int index, int part = 0) const { return parts_.at(part).at(index); }

    bool Rests() const { return rests_; }
    bool Ties() const { return ties_; }
    uint8_t Swing() const { return swing_; }
    int Speed() const { return speed_; }
    int Corrections() const { return corrections_; }
    int Strictness() const { return strictness_; }
    // The chosen time signatures in ascending order (4/4 alone when none was chosen).
    const std::vector<int>& TimeSignatures() const { return signatures_; }

    // Patterns built from the note entries, in list order.
    int PatternCount() const { return static_cast<int>(patternTicks_.size()); }
    int PatternLength(int p) const { return patternTicks_.at(p); }
    std::span<const PatternNote> PatternNotes(int p) const;
    const std::vector<int>& NoteCombinations() const { return combinations_; }

    // A lead-in bar is sounding (the rhythm reading exercise sets it).
    bool LeadInPlaying = false;
    // The first note is a rest that fills a whole bar (set with the rhythm).
    bool StartsWithBarRest() const { return startsWithBarRest_; }

  protected:
    std::vector<tRhythmNote>& MutableNotes(int part) { return parts_.at(part); }
    RandomSource& Random() { return random_; }

  private:
    void SelectTimeSignature(int n);
    void AddPattern(int entry);
    void BuildCombinations();
    // Start, length and pulse count of the beat group holding bar position q.
    void GroupAt(int q, int& start, int& length, int& pulses) const;
    int InBar(int pos) const;
    int WeightAt(int pos) const;
    // Appends one note at `pos` (the end of the part) and returns the position after it.
    int AppendNote(std::vector<tRhythmNote>& part, int pos, const PatternNote& item, int place,
                   bool rest, bool tied);
    bool ChooseRest(const std::vector<tRhythmNote>& part);
    bool ChooseTie(const std::vector<tRhythmNote>& part, int pos, int value);
    void FinishPart(int part);

    RandomSource& random_;
    RhythmOutput* output_ = nullptr;

    std::vector<int> signatures_;
    int signatureNo_ = kFourFour;
    int barTicks_ = 0, beatTicks_ = 0;
    std::array<int, 4> groupTicks_{};
    std::array<int, 4> groupPulses_{};
    int groupCount_ = 1;

    std::vector<PatternNote> items_;
    std::vector<int> patternEnd_;  // index after the last item of pattern k
    std::vector<int> patternTicks_;
    std::vector<bool> syncopation_;  // by pattern position: the syncopation pattern
    std::vector<int> combinations_;

    int bars_ = 1;
    bool rests_ = false, ties_ = false;
    uint8_t swing_ = 0;
    int speed_ = 90, corrections_ = 1, strictness_ = 1;

    std::array<std::vector<tRhythmNote>, kRhythmParts> parts_;
    bool startsWithBarRest_ = false;
};

}  // namespace vl
