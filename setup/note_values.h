// Note values, time signatures and the note entries of the rhythm options, and the rule that
// keeps a choice of entries playable under a choice of time signatures (FitNoteValues).
// The setup files carry these choices; the rhythm engine builds its rhythms from the same tables.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "base/ticks.h"

namespace vl {

// Time inside a rhythm is counted in ticks (kTicksPerQuarter in base/ticks.h).
// A thirty-second note, the unit of the option rules' lengths.
inline constexpr int kTicksPer32nd = 84;

// Note values 1..6: whole, half, quarter, eighth, sixteenth, thirty-second.
inline constexpr int kWholeNote = 1;
inline constexpr int kHalfNote = 2;
inline constexpr int kQuarterNote = 3;
inline constexpr int kEighthNote = 4;
inline constexpr int kSixteenthNote = 5;
inline constexpr int kThirtySecondNote = 6;

enum NoteModifier : uint8_t { kPlainNote = 0, kDottedNote = 1, kTripletNote = 2 };

// Written durations in ticks, indexed by modifier * 6 + value - 1.
inline constexpr std::array<int, 18> kNoteDurations = {
    2688, 1344, 672,  336, 168, 84,   // plain
    4032, 2016, 1008, 504, 252, 126,  // dotted
    1792, 896,  448,  224, 112, 56,   // triplet
};

// Ticks of note value 1..6 with modifier 0..2; 0 for anything else.
int NoteDurationTicks(int value, int modifier);

// A beat group of a time signature: its length in beat units and its counting pulses.
struct BeatGroup {
    uint8_t units;
    uint8_t pulses;
};

// One of the 14 time signatures the rhythm options number. The groups are laid end to end
// from the start of the bar; the last listed group repeats until the bar ends.
struct tTimeSignature {
    uint8_t numerator;
    uint8_t denominator;
    uint8_t groupCount;  // 1..4
    std::array<BeatGroup, 4> groups;
    bool longBeams;  // the first beam level runs through the pulses of a group
    bool offered;    // the rhythm options dialog has a button for it

    int BeatUnitTicks() const { return 2688 / denominator; }
    int BarTicks() const { return numerator * BeatUnitTicks(); }
    int Bar32nds() const { return numerator * 32 / denominator; }
};

inline constexpr int kTimeSignatureCount = 14;
inline constexpr int kFourFour = 4;  // the signature used when none is chosen

// Time signature 1..14; throws std::out_of_range for other numbers.
const tTimeSignature& TimeSignatureNo(int n);

// A note of a note entry's pattern.
struct PatternNote {
    uint8_t value;     // 1..6
    uint8_t modifier;  // NoteModifier
};

// One of the 23 note entries of the rhythm options: a pattern of one to four notes.
struct NoteValueEntry {
    uint8_t noteCount;
    std::array<PatternNote, 4> notes;
    uint8_t length32nds;  // the pattern's length in thirty-second notes
    bool dottedGroup;     // entries 11-15, 17 and 19: the dotted group of the option rules
    bool hasButton;  // the rhythm options dialog offers it (6, 15, 19, 21, 22 come only from files)
};

inline constexpr int kNoteEntryCount = 23;
inline constexpr int kEighthEntry = 4;
inline constexpr int kQuarterEntry = 3;

// Note entry 1..23; throws std::out_of_range for other numbers.
const NoteValueEntry& NoteEntryNo(int n);

// Sets indexed by number: bit n is entry n (1..23) or time signature n (1..14); bit 0 unused.
using NoteEntrySet = std::bitset<kNoteEntryCount + 1>;
using TimeSignatureSet = std::bitset<kTimeSignatureCount + 1>;

enum class FitMode {
    DropDotted,  // drop dotted-group entries that the bars cannot be filled with
    AddPlain,    // keep them and add the plain value that completes them
};

// Corrects a choice of note entries so that every chosen time signature (4/4 when none is)
// can be filled: entries longer than the shortest bar go, a dotted value that does not divide a
// bar is dropped or completed by its plain third, and the eighth is added when nothing else fills
// a bar. An empty choice becomes the eighth.
void FitNoteValues(NoteEntrySet& entries, const TimeSignatureSet& signatures, FitMode mode);

}  // namespace vl
