// One note (or rest) of a generated rhythm, with what the staff needs to draw it, what playback
// needs to sound it, and what the evaluation of a clapped attempt writes into it.
#pragma once

#include <cstdint>

namespace vl {

// A part holds at most this many notes: 12 bars of 4/2 in thirty-seconds are 768.
inline constexpr int kMaxRhythmNotes = 770;
inline constexpr int kRhythmParts = 2;  // part 0: the generated rhythm; part 1 stays empty

// BarEnd values.
enum : uint8_t { kNotBarEnd = 0, kBarEnd = 1, kRhythmEnd = 2 };

// Evaluation marks of a note.
enum NoteMark : uint8_t {
    kMarkLate = 0,
    kMarkEarly = 1,
    kMarkMissed = 2,  // no clap, or outside the tolerance
    kMarkInTime = 3,
    kMarkNotCounted = 4,  // a rest or a tied continuation
};

// Length marks of a note (scored only when the hold time of taps is evaluated).
enum LengthMark : uint8_t {
    kLengthTooLong = 0,
    kLengthTooEarly = 1,   // released too early
    kLengthNotJudged = 2,  // not scored: no matched clap, or lengths not evaluated
    kLengthRight = 3,
};

// Deviation of a note that no clap was matched to.
inline constexpr int32_t kNoDeviation = 32767;

struct tRhythmNote {
    int32_t Duration = 0;   // written duration in ticks
    uint8_t NoteValue = 0;  // 1..6 whole .. thirty-second
    uint8_t Modifier = 0;   // NoteModifier: plain, dotted, triplet
    bool IsRest = false;
    bool Tied = false;       // tied to the previous note: its sound continues
    int32_t Onset = 0;       // start in milliseconds at the evaluation tempo
    uint8_t TripletPos = 0;  // 1..3 inside a triplet group, else 0
    uint8_t Bar = 0;         // from 1
    uint8_t BarEnd = kNotBarEnd;
    uint8_t BeamGroup = 0;   // 0 = not beamed
    bool PulseEnd = false;   // ends on a counting pulse (triplets: ends the triplet group)
    bool StubRight = false;  // a partial beam points to the right
    int32_t X = 0;           // drawing position (written by the rhythm drawing)
    int32_t Y = 0;
    int32_t Row = 0;
    int32_t PlayDuration = 0;  // sounding duration in ticks after swing
    uint8_t Weight = 0;        // metric weight 0..3
    uint8_t Mark = kMarkNotCounted;
    // Written by the evaluation of a clapped attempt.
    int32_t Deviation = kNoDeviation;  // clap time minus onset, ms
    int32_t MatchedClap = 0;           // clap number 1..count, 0 = none
    uint8_t LengthMark = kLengthNotJudged;

    // A tied continuation sounds on from the note before it and is not clapped.
    bool IsTiedContinuation(int index) const { return Tied && index > 0; }
    // Whether a clap is expected on this note.
    bool IsPlayable(int index) const { return !IsRest && !IsTiedContinuation(index); }
};

}  // namespace vl
